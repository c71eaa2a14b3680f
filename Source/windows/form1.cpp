#include "form1.h"

#include "colorreader.h"
#include "colortablemodel.h"
#include "colorvalues.h"
#include "colorwriter.h"
#include "form7.h"
#include "module1.h"
#include "palettepicture.h"
#include "pictures.h"
#include "placement.h"
#include "statuspanels.h"
#include "swatchdelegate.h"
#include "tra.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTreeView>

namespace {

const QString programName = QStringLiteral("Kelvra Color");
const QString iniFilter = QStringLiteral("Ini Configuration (*.ini)");
const QString filePrefix = QStringLiteral("Fichier: ");

// Files up to this many nodes open with their sections expanded; larger ones
// open folded, since expanding lays out a row for every entry up front.
constexpr int expandedNodeLimit = 10000;

// The window's design size, in twips, including its border, caption and menu bar.
constexpr int designWidth = 6420;
constexpr int designHeight = 8250;

QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// A status bar panel at least as wide as the design wants and as its text needs;
// a panel that stretches takes the width the others leave.
template<typename Panel>
Panel *addPanel(QStatusBar *bar, Panel *panel, const char *name, int widthTwips, int stretch)
{
    panel->setObjectName(QLatin1String(name));
    const int width = qMax(px(widthTwips), panel->sizeHint().width());
    if (stretch)
        panel->setMinimumWidth(width);
    else
        panel->setFixedWidth(width);
    bar->addWidget(panel, stretch);
    return panel;
}

ValueList valueListOf(int channel)
{
    static constexpr ValueList lists[] = {ValueList::Rouge, ValueList::Vert, ValueList::Bleu, ValueList::Alpha};
    return lists[channel];
}

// The header box shows lines ending in LF; the table holds them with CR LF.
QString shownHeader(QString header)
{
    return header.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// From the box's raw text, which keeps no-break spaces that plain text would turn into spaces.
QString storedHeader(QString raw)
{
    return raw.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"))
        .replace(QChar::LineSeparator, QLatin1String("\r\n"));
}

QString localFileOf(const QMimeData *mime)
{
    const QList<QUrl> urls = mime->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

enum class DropKind { None, ColorFile, Picture };

// What a dropped file is to the window: a colour file anywhere, a picture on Picture1.
DropKind dropKindOf(const QString &path, bool onPicture1)
{
    if (path.isEmpty())
        return DropKind::None;
    if (QFileInfo(path).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
        return DropKind::ColorFile;
    if (onPicture1 && !QImageReader::imageFormat(path).isEmpty())
        return DropKind::Picture;
    return DropKind::None;
}

// The wait cursor for as long as the guard lives, whichever way the scope is left.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

}  // namespace

Form1::Form1(CommonDialog &dialogs, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowCloseButtonHint)
    , m_dialogs(dialogs)
{
    initPictures();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" Kelvra Color[*]"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/kelvracolor.png")));
    setAcceptDrops(true);
    m_model = new ColorTableModel(m_table, this);

    buildMenus();
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    buildTreeFrame(client);
    buildCommentFrame(client);
    buildColorFrame(client);
    buildPaletteFrame(client);
    // The frames keep the same margin on the right and at the bottom as on the left and top.
    const QRect frames = client->childrenRect();
    client->setFixedSize(frames.right() + 1 + frames.left(), frames.bottom() + 1 + frames.top());
    setCentralWidget(client);
    buildStatusBar();
    fitWindowSize();

    // The preview starts black, at the opacity of the alpha field.
    Module1::SetTranslucency(m_tra, 0, ColorValues::component(m_texts[Alpha]->text()), true);
    pathChanged();
}

Form1::~Form1() = default;

void Form1::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("file"));
    QAction *open = addItem(file, "open", QStringLiteral("&Ouvrir"));
    m_save = addItem(file, "save", QStringLiteral("&Enregistrer"));
    m_saveas = addItem(file, "saveas", QStringLiteral("E&nregistrer sous.."));
    file->addSeparator()->setObjectName(QStringLiteral("f"));
    QAction *quit = addItem(file, "quit", QStringLiteral("&Quitter"));
    connect(open, &QAction::triggered, this, &Form1::openCommand);
    connect(m_save, &QAction::triggered, this, &Form1::saveCommand);
    connect(m_saveas, &QAction::triggered, this, &Form1::saveasCommand);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *palette = menuBar()->addMenu(QStringLiteral("&Palette"));
    palette->setObjectName(QStringLiteral("palette"));
    QAction *win = addItem(palette, "win", QStringLiteral("&Windows"));
    connect(win, &QAction::triggered, this, &Form1::winCommand);

    QMenu *aide = menuBar()->addMenu(QStringLiteral("&?"));
    aide->setObjectName(QStringLiteral("aide"));
    QAction *about = addItem(aide, "about", QStringLiteral("&A propos"));
    connect(about, &QAction::triggered, this, &Form1::aboutCommand);
}

void Form1::buildTreeFrame(QWidget *client)
{
    auto *frame = place(new QGroupBox(QStringLiteral("Categorie && Sous categorie:"), client), "Frame1",
                        twips(90, 90, 3480, 4380));
    m_treeView = place(new QTreeView(frame), "TreeView1", twips(135, 270, 3210, 3975));
    m_treeView->setHeaderHidden(true);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setModel(m_model);
    m_treeView->setItemDelegate(new SwatchDelegate(m_treeView));
    // A click loads an entry again even when it is already the current one.
    connect(m_treeView, &QTreeView::clicked, this, &Form1::SelectEntry);
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &Form1::SelectEntry);
}

void Form1::buildCommentFrame(QWidget *client)
{
    auto *frame = place(new QGroupBox(QStringLiteral("Commentaire:"), client), "Frame3", twips(3645, 90, 2670, 4380));
    m_header = place(new QPlainTextEdit(frame), "Text5", twips(135, 225, 2400, 3885));
    m_header->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_header->setPlainText(shownHeader(m_table.header));
    connect(m_header, &QPlainTextEdit::textChanged, this, &Form1::headerChange);
}

void Form1::buildColorFrame(QWidget *client)
{
    m_colorFrame = place(new QGroupBox(QStringLiteral("Couleur && Alpha:"), client), "Frame2",
                         twips(90, 4545, 6225, 1635));
    m_picture1 = place(new QLabel(m_colorFrame), "Picture1", twips(135, 315, 2250, 1200));
    m_picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture1->setAcceptDrops(true);
    m_picture1->installEventFilter(this);
    setSamplePicture(QImage(QStringLiteral(":/pictures/sample.png")));
    m_tra = new tra(m_colorFrame);
    m_tra->setGeometry(m_picture1->geometry());
    m_tra->raise();

    // The labels stand left of the value fields; a font wider than the design's
    // moves a label left rather than under its field.
    const int fieldsLeft = px(3015) - 2;
    for (QLabel *label : {addLabel(m_colorFrame, "Label1", QStringLiteral("Rouge"), 2475, 270),
                          addLabel(m_colorFrame, "Label2", QStringLiteral("Vert"), 2655, 585),
                          addLabel(m_colorFrame, "Label3", QStringLiteral("Bleu"), 2655, 900),
                          addLabel(m_colorFrame, "Label4", QStringLiteral("Alpha"), 2565, 1260)})
        label->move(qMin(label->x(), fieldsLeft - label->width()), label->y());

    static constexpr int tops[ChannelCount] = {225, 540, 855, 1215};
    static constexpr int sliderHeights[ChannelCount] = {285, 300, 285, 285};
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const QByteArray number = QByteArray::number(channel + 1);
        auto *text = place(new QLineEdit(channel == Alpha ? QStringLiteral("255") : QStringLiteral("0"), m_colorFrame),
                           ("Text" + number).constData(), twips(3015, tops[channel], 960, 285));
        text->setAlignment(Qt::AlignCenter);
        connect(text, &QLineEdit::textChanged, this, [this, channel] { textChange(channel); });
        m_texts[size_t(channel)] = text;

        auto *slider = place(new QSlider(Qt::Horizontal, m_colorFrame), ("Slider" + number).constData(),
                             twips(4050, tops[channel], 2040, sliderHeights[channel]));
        slider->setRange(0, 255);
        slider->setSingleStep(1);
        slider->setPageStep(5);
        slider->setValue(channel == Alpha ? 255 : 0);
        // Only the user's moves raise an action; positions the program sets do not.
        connect(slider, &QAbstractSlider::actionTriggered, this, [this, channel] { sliderScroll(channel); });
        m_sliders[size_t(channel)] = slider;
    }
}

void Form1::buildPaletteFrame(QWidget *client)
{
    auto *frame = place(new QGroupBox(QStringLiteral("Palette:"), client), "Frame4", twips(90, 6255, 6225, 1635));
    auto *picture2 = place(new PalettePicture(picture2Blend, frame), "Picture2",
                           QRect(QPoint(px(135), px(270)), picture2Blend.size));
    auto *picture3 = place(new PalettePicture(picture3Blend, frame), "Picture3",
                           QRect(QPoint(px(3150), px(270)), picture3Blend.size));
    connect(picture2, &PalettePicture::colorPicked, this, &Form1::applyColor);
    connect(picture3, &PalettePicture::colorPicked, this, &Form1::applyColor);
}

void Form1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("Bar"));
    bar->setSizeGripEnabled(false);
    addPanel(bar, new QLabel(QStringLiteral("Kelvra Color V1.0"), bar), "BarPanel1", 1200, 0);
    m_fileStatus = addPanel(bar, new ElidedPanel(QStringLiteral("Prêt"), bar), "BarPanel2", 1440, 1);
    addPanel(bar, new DatePanel(bar), "BarPanel3", 960, 0);
}

// The design size includes a caption and borders of a particular desktop; the
// window keeps that outer size where this desktop's decorations leave room for
// the client area, and grows just enough where they do not.
void Form1::fitWindowSize()
{
    const QSize decorations = frameGeometry().size() - geometry().size();
    const QSize needed = layout()->totalSizeHint();
    setFixedSize(needed.expandedTo(QSize(px(designWidth), px(designHeight)) - decorations));
}

void Form1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitWindowSize();
    if (m_centred || !screen())
        return;
    m_centred = true;
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The About box holds the window while it is open; closing it would leave the box alone.
    if (m_about) {
        event->ignore();
        m_about->activateWindow();
        return;
    }
    if (keepUnsavedChanges())
        event->accept();
    else
        event->ignore();
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (dropKindOf(localFileOf(event->mimeData()), false) != DropKind::None)
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    takeDrop(event, false);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_picture1)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter) {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (dropKindOf(localFileOf(enter->mimeData()), true) != DropKind::None)
            enter->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        takeDrop(static_cast<QDropEvent *>(event), true);
        return true;
    }
    return false;
}

void Form1::takeDrop(QDropEvent *event, bool onPicture1)
{
    const QString path = localFileOf(event->mimeData());
    switch (dropKindOf(path, onPicture1)) {
    case DropKind::ColorFile:
        event->acceptProposedAction();
        // Questions and messages wait until the drag has ended.
        QMetaObject::invokeMethod(
            this, [this, path] {
                if (keepUnsavedChanges())
                    openFile(path);
            },
            Qt::QueuedConnection);
        break;
    case DropKind::Picture:
        if (const QImage picture(path); !picture.isNull()) {
            setSamplePicture(picture);
            event->acceptProposedAction();
        }
        break;
    case DropKind::None:
        break;
    }
}

void Form1::setSamplePicture(const QImage &picture)
{
    const QSize size = m_picture1->size();
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QRect shown(QPoint(), size);
    shown.moveCenter(scaled.rect().center());
    m_picture1->setPixmap(QPixmap::fromImage(scaled.copy(shown)));
}

// ---- File commands -------------------------------------------------------

void Form1::openCommand()
{
    if (!keepUnsavedChanges())
        return;
    const QString path = m_dialogs.openFile(this, iniFilter);
    if (!path.isEmpty())
        openFile(path);
}

bool Form1::openFile(const QString &path)
{
    // Read into a fresh table, so that a file that cannot be read leaves the
    // document as it was and a later save cannot overwrite that file with it.
    ColorTable fresh;
    fresh.currentEntry = m_table.currentEntry;
    ReadResult result;
    {
        WaitCursor wait;
        result = readColorFile(path, fresh);
        if (result.ok) {
            m_model->beginReplaceTable();
            m_table = std::move(fresh);
            m_model->endReplaceTable();
            if (m_table.nodeCount() <= expandedNodeLimit)
                m_treeView->expandAll();
            m_header->setPlainText(shownHeader(m_table.header));
        }
    }
    if (!result.ok) {
        showMessage(CommonDialog::MessageKind::Critical,
                    QStringLiteral("Impossible d'ouvrir le fichier « %1 » :\r\n%2").arg(path, result.error));
        return false;
    }
    setWindowModified(false);
    showFileInStatusBar();
    pathChanged();
    if (!result.duplicates.isEmpty())
        showMessage(CommonDialog::MessageKind::Information,
                    QStringLiteral("Les entrées suivantes ont été trouvé en doubles:\r\n") + result.duplicates);
    return true;
}

bool Form1::saveCommand()
{
    if (m_table.path.isEmpty())
        return saveasCommand();
    return writeTable();
}

bool Form1::saveasCommand()
{
    QString path = m_dialogs.saveFile(this, iniFilter, m_table.path);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(".ini");
    const QString previous = m_table.path;
    m_table.path = path;
    if (!writeTable()) {
        m_table.path = previous;
        return false;
    }
    pathChanged();
    return true;
}

// Writes the table to its path; on failure the file and the document stay as they were.
bool Form1::writeTable()
{
    const QString lost = unencodableCharacters(m_table);
    if (!lost.isEmpty()
        && !m_dialogs.askGoOn(this, programName,
                              QStringLiteral("Le fichier « %1 » est écrit en Windows-1252, qui ne peut pas contenir "
                                             "ces caractères : %2\r\nIls seront remplacés par « ? ». Continuer ?")
                                  .arg(m_table.path, lost)))
        return false;
    WriteResult result;
    {
        WaitCursor wait;
        result = writeColorFile(m_table, lost.isEmpty() ? Unencodable::Refuse : Unencodable::Replace);
    }
    if (!result.ok) {
        showMessage(CommonDialog::MessageKind::Critical,
                    QStringLiteral("Impossible d'enregistrer le fichier « %1 » :\r\n%2").arg(m_table.path, result.error));
        return false;
    }
    setWindowModified(false);
    showFileInStatusBar();
    return true;
}

// True when the action that would drop unsaved changes may go on: there are
// none, the user saved them, or chose to discard them.
bool Form1::keepUnsavedChanges()
{
    if (!isWindowModified())
        return true;
    const auto choice = m_dialogs.askSave(
        this, programName,
        QStringLiteral("Les modifications de « %1 » n'ont pas été enregistrées.\r\nVoulez-vous les enregistrer ?")
            .arg(documentName()));
    if (choice == CommonDialog::SaveChoice::Save)
        return saveCommand();
    return choice == CommonDialog::SaveChoice::Discard;
}

QString Form1::documentName() const
{
    return m_table.path.isEmpty() ? QStringLiteral("sans titre") : m_table.path;
}

void Form1::showFileInStatusBar()
{
    m_fileStatus->setWholeText(filePrefix + m_table.path);
}

// The save items need a path to write to.
void Form1::pathChanged()
{
    const bool hasPath = !m_table.path.isEmpty();
    m_save->setEnabled(hasPath);
    m_saveas->setEnabled(hasPath);
}

void Form1::showMessage(CommonDialog::MessageKind kind, const QString &text)
{
    m_dialogs.message(this, kind, programName, text);
}

// ---- Colour editing --------------------------------------------------------

void Form1::SelectEntry(const QModelIndex &index)
{
    const int n = m_model->entryNumber(index);
    if (n < 0)
        return;
    m_table.currentEntry = n;
    setSliderFromValue(Red, n);
    setSliderFromValue(Green, n);
    setSliderFromValue(Blue, n);
    loadAlpha(n);
    for (int channel = Red; channel < ChannelCount; ++channel)
        sliderScroll(channel);
}

void Form1::setSliderFromValue(Channel channel, int entryNumber)
{
    m_sliders[channel]->setValue(ColorValues::component(m_table.valueView(valueListOf(channel), entryNumber)));
}

// An entry whose alpha is not above 0 has none: its alpha controls are
// disabled, show an opaque 255 and never store into it.
void Form1::loadAlpha(int entryNumber)
{
    const QString alpha = m_table.value(ValueList::Alpha, entryNumber);
    const bool hasAlpha = ColorValues::numericValue(alpha) > 0;
    m_texts[Alpha]->setEnabled(hasAlpha);
    m_sliders[Alpha]->setEnabled(hasAlpha);
    m_sliders[Alpha]->setValue(hasAlpha ? ColorValues::component(alpha) : 255);
}

void Form1::sliderScroll(int channel)
{
    m_texts[size_t(channel)]->setText(ColorValues::valueText(m_sliders[size_t(channel)]->sliderPosition()));
}

void Form1::textChange(int channel)
{
    const QString text = m_texts[size_t(channel)]->text();
    if (channel != Alpha) {
        storeValue(Channel(channel), text);
        Module1::UpdateColor(*m_tra, m_texts[Red]->text(), m_texts[Green]->text(), m_texts[Blue]->text());
        return;
    }
    if (m_texts[Alpha]->isEnabled())
        storeValue(Alpha, text);
    Module1::SetTranslucency(m_tra, 0, ColorValues::component(text), true);
}

// Stores a text at the current entry; when there is no such entry the text
// only drives the preview.
void Form1::storeValue(Channel channel, const QString &text)
{
    const int n = m_table.currentEntry;
    const ValueList list = valueListOf(channel);
    if (m_table.valueView(list, n) == text || !m_table.setValue(list, n, text))
        return;
    setWindowModified(true);
    m_model->entryValuesChanged(n);
}

void Form1::headerChange()
{
    const QString header = storedHeader(m_header->document()->toRawText());
    if (header == m_table.header)
        return;
    m_table.header = header;
    setWindowModified(true);
}

void Form1::applyColor(qint64 colorNumber)
{
    int components[3] = {};
    ColorValues::SplitColor(colorNumber, components[Red], components[Green], components[Blue]);
    for (int channel = Red; channel <= Blue; ++channel) {
        // A component the slider cannot take is skipped; its field keeps its value.
        if (components[channel] >= 0 && components[channel] <= 255)
            m_sliders[size_t(channel)]->setValue(components[channel]);
    }
    for (int channel = Blue; channel >= Red; --channel)
        sliderScroll(channel);
}

// The dialog starts on the colour the preview shows; a cancel changes nothing.
void Form1::winCommand()
{
    if (const std::optional<QColor> chosen = m_dialogs.color(this, m_tra->backgroundColor()))
        applyColor(ColorValues::packColor(chosen->red(), chosen->green(), chosen->blue()));
}

// The box disables this window while it is open and deletes itself when closed.
void Form1::aboutCommand()
{
    m_about = new Form7(this);
    m_about->show();
}
