#include "form1.h"

#include "colorframe.h"
#include "colorvisionview.h"
#include "comparecommands.h"
#include "interchangecommands.h"
#include "contrastlabel.h"
#include "contrastreport.h"
#include "readback.h"
#include "screenpicker.h"
#include "colorwriter.h"
#include "diskfile.h"
#include "drops.h"
#include "filekind.h"
#include "form7.h"
#include "headerframe.h"
#include "palettepicture.h"
#include "pictures.h"
#include "placement.h"
#include "showncolours.h"
#include "statuspanels.h"
#include "treecommands.h"
#include "treeframe.h"
#include "visionmenus.h"
#include "waitcursor.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>

namespace {

const QString iniFilter = QStringLiteral("Ini Configuration (*.ini)");
const QString filePrefix = QStringLiteral("Fichier: ");
// How long a note stays in the status bar.
constexpr int noteMilliseconds = 5000;
// After the path of a file that a save would only lay out in this program's way.
const QString layoutRedoneNote = QStringLiteral(" (mise en page refaite à l'enregistrement)");

// The window's outer size in twips, as its controls' positions were laid out
// for: border, caption and menu bar included.
constexpr int outerWidth = 6420;
constexpr int outerHeight = 8250;

QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// A name typed without an extension names a colour file.
QString withIniSuffix(const QString &path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1String(".ini") : path;
}

// A save of the file cut short by a kill or a power cut left its old content
// in a journal: the user puts it back or keeps the file as it is. False when
// the user chose neither: the file and its journal stay, and nothing opens.
bool recoverInterruptedSave(FileMessages &messages, const QString &path)
{
    if (!DiskFile::hasJournal(path))
        return true;
    const auto choice = messages.askAboutInterruptedSave(path);
    if (!choice)
        return false;
    const QString error = *choice == FileMessages::InterruptedSave::PutBackOldContent ? DiskFile::putBackJournal(path)
                                                                                      : DiskFile::dropJournal(path);
    if (!error.isEmpty())
        messages.interruptedSaveFailed(path, error);
    return true;
}

// The bytes of the file just read, read again through the same checks, as
// long as it is still the file that was read; nothing otherwise.
QByteArray bytesOfFileRead(const QString &path, const DiskFile::Stamp &stamp)
{
    DiskFile::InputFile file(path);
    if (!file.isOpen() || file.stamp() != stamp)
        return {};
    QByteArray bytes(qsizetype(stamp.size), Qt::Uninitialized);
    for (qsizetype got = 0; got < bytes.size();) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            return {};
        got += qsizetype(n);
    }
    return file.changedSinceOpened() ? QByteArray() : bytes;
}

}  // namespace

Form1::Form1(CommonDialog &dialogs, QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowCloseButtonHint)
    , m_dialogs(dialogs)
    , m_messages(dialogs, this)
{
    initPictures();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" Kelvra Color[*]"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/kelvracolor.png")));
    takeDropsOn(this, {[this](const QString &path) { openDropped(path); }, nullptr});
    m_document = new ColorDocument(this);
    connect(m_document, &ColorDocument::modifiedChanged, this, &QWidget::setWindowModified);
    connect(m_document, &ColorDocument::pathChanged, this, &Form1::pathChanged);
    connect(m_document, &ColorDocument::modifiedChanged, this, &Form1::pathChanged);

    buildClientArea();
    buildMenus();
    m_fileStatus = addStatusPanels(statusBar());
    connectVisionView();
    fitOuterSize(this, outerWidth, outerHeight);
    setTabOrderByLayout();

    pathChanged();
}

// Children are deleted only once this class's part of the window has gone:
// the frames (a value field that loses the focus checks its text against the
// document) go first, then the document they observe.
Form1::~Form1()
{
    delete takeCentralWidget();
    delete m_document;
}

void Form1::buildMenus()
{
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    QMenu *palette = menuBar()->addMenu(QStringLiteral("&Palette"));
    palette->setObjectName(QStringLiteral("palette"));
    QAction *win = addItem(palette, "win", QStringLiteral("&Windows"));
    connect(win, &QAction::triggered, this, &Form1::winCommand);
    win->setEnabled(m_colorFrame->showsEntry());
    connect(m_colorFrame, &ColorFrame::showsEntryChanged, win, &QAction::setEnabled);
    auto *screenPicker = new DesktopScreenPicker(this);
    addScreenPickItem(*palette, *screenPicker, *this);
    connect(screenPicker, &ScreenPicker::picked, this, [this](const QColor &colour) {
        if (m_document->hasCurrentEntry())
            m_colorFrame->applyColor(colorNumberOf(colour));
    });
    connect(screenPicker, &ScreenPicker::failed, this, [this](const QString &reason) {
        statusBar()->showMessage(QStringLiteral("La couleur n'a pas pu être prise : ") + reason, noteMilliseconds);
    });

    QMenu *aide = menuBar()->addMenu(QStringLiteral("&?"));
    aide->setObjectName(QStringLiteral("aide"));
    QAction *about = addItem(aide, "about", QStringLiteral("&A propos"));
    connect(about, &QAction::triggered, this, &Form1::aboutCommand);
}

void Form1::buildFileMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("file"));
    QAction *newFile = addItem(file, "new", QStringLiteral("Nou&veau"));
    QAction *open = addItem(file, "open", QStringLiteral("&Ouvrir"));
    m_save = addItem(file, "save", QStringLiteral("&Enregistrer"));
    m_saveas = addItem(file, "saveas", QStringLiteral("E&nregistrer sous.."));
    file->addSeparator();
    auto *interchange = new InterchangeCommands(*m_document, m_dialogs, this, [this] { return maybeSave(); },
                                                [this](const QString &note) { statusBar()->showMessage(note, noteMilliseconds); });
    file->addActions(interchange->menuActions());
    file->addSeparator()->setObjectName(QStringLiteral("f"));
    QAction *quit = addItem(file, "quit", QStringLiteral("&Quitter"));
    connect(newFile, &QAction::triggered, this, &Form1::newCommand);
    connect(open, &QAction::triggered, this, &Form1::openCommand);
    connect(m_save, &QAction::triggered, this, &Form1::saveCommand);
    connect(m_saveas, &QAction::triggered, this, &Form1::saveasCommand);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void Form1::buildEditMenu()
{
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Édition"));
    edit->setObjectName(QStringLiteral("edit"));
    QAction *undo = m_document->history()->createUndoAction(edit, QStringLiteral("&Annuler"));
    QAction *redo = m_document->history()->createRedoAction(edit, QStringLiteral("&Rétablir"));
    undo->setObjectName(QStringLiteral("undo"));
    redo->setObjectName(QStringLiteral("redo"));
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcut(QKeySequence::Redo);
    edit->addActions({undo, redo});
    edit->addSeparator();
    edit->addActions(m_treeCommands->menuActions());
}

// Nothing here changes the document: the reference, the vision and the
// preview's backdrop are the window's own.
void Form1::buildViewMenu()
{
    m_vision = new ColorVisionView(*m_document, this);
    QMenu *view = menuBar()->addMenu(QStringLiteral("&Affichage"));
    view->setObjectName(QStringLiteral("view"));
    QAction *compare = addItem(view, "compare", QStringLiteral("&Comparer avec l'entrée courante"));
    compare->setShortcut(compareKey());
    QAction *stop = addItem(view, "stopComparing", QStringLiteral("&Ne plus comparer"));
    QAction *check = addItem(view, "checkContrasts", QStringLiteral("Vérifier les con&trastes…"));
    QAction *over = addItem(view, "previewOverReference", QStringLiteral("&Aperçu sur la référence"));
    over->setCheckable(true);
    view->addSeparator();
    auto *comparisons = new CompareCommands(*m_document, m_dialogs, this);
    view->addActions(comparisons->menuActions());
    connect(comparisons, &CompareCommands::entryChosen, m_tree, &TreeFrame::selectEntry);
    view->addSeparator();
    addVisionMenu(*view, *m_vision);
    connect(compare, &QAction::triggered, this, [this] {
        if (m_document->hasCurrentEntry())
            m_vision->setReferenceEntry(m_document->currentEntry());
    });
    connect(stop, &QAction::triggered, m_vision, &ColorVisionView::clearReference);
    connect(check, &QAction::triggered, this, &Form1::checkContrastsCommand);
    connect(over, &QAction::toggled, m_vision, &ColorVisionView::setPreviewOverReference);
    const auto enableItems = [this, stop, check, over] {
        for (QAction *needsReference : {stop, check, over})
            needsReference->setEnabled(m_vision->hasReference());
    };
    connect(m_vision, &ColorVisionView::referenceChanged, this, enableItems);
    enableItems();
}

void Form1::buildClientArea()
{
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
}

void Form1::buildTreeFrame(QWidget *client)
{
    m_tree = place(new TreeFrame(*m_document, client), "Frame1", twips(90, 90, 3480, 4380));
    connect(m_tree, &TreeFrame::entrySelected, this, &Form1::SelectEntry);
    connect(m_document, &ColorDocument::replaced, this, &Form1::showCurrentEntry);
    connect(m_tree, &TreeFrame::nameRefused, this, [this](const QString &problem) { m_messages.nameRefused(problem); });
    // The window keeps its size: a note cut at its edge is read whole in the tooltip and by screen readers.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &note) {
        statusBar()->setToolTip(note);
        statusBar()->setAccessibleDescription(note);
    });
    m_treeCommands = new TreeCommands(*m_document, *m_tree, [this](const QString &note) {
        statusBar()->showMessage(note, noteMilliseconds);
    }, this);
}

void Form1::buildCommentFrame(QWidget *client)
{
    m_header = place(new HeaderFrame(*m_document, client), "Frame3", twips(3645, 90, 2670, 4380));
    connect(m_header, &HeaderFrame::headerEdited, this, [this] { m_document->storeHeader(m_header->header()); });
}

void Form1::buildColorFrame(QWidget *client)
{
    m_colorFrame = place(new ColorFrame(*m_document, client), "Frame2", twips(90, 4545, 6225, 1635));
    takeDropsOn(m_colorFrame->picture1(),
                {[this](const QString &path) { openDropped(path); },
                 [this](const QImage &picture) { m_colorFrame->setSamplePicture(picture); }});
    connect(m_colorFrame, &ColorFrame::valuesEdited, m_document, &ColorDocument::storeValues);
    m_colorFrame->setStorableCheck(
        [this](ValueList list, QStringView text) { return m_document->isStorableValue(list, text); });
}

void Form1::buildPaletteFrame(QWidget *client)
{
    auto *frame = place(new PaletteFrame(client), "Frame4", twips(90, 6255, 6225, 1635));
    connect(frame, &PaletteFrame::colorPicked, m_colorFrame, &ColorFrame::applyColor);
    frame->setEnabled(m_colorFrame->showsEntry());
    connect(m_colorFrame, &ColorFrame::showsEntryChanged, frame, &QWidget::setEnabled);
}

// Tab follows the layout: the tree, the comment, each channel's field and
// slider, then the palettes.
void Form1::setTabOrderByLayout()
{
    QList<QWidget *> order{findChild<QWidget *>(QStringLiteral("TreeView1")),
                           findChild<QWidget *>(QStringLiteral("Text5"))};
    order << m_colorFrame->controlsInTabOrder();
    order << findChild<QWidget *>(QStringLiteral("Picture2")) << findChild<QWidget *>(QStringLiteral("Picture3"));
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The swatches, preview and palettes follow the vision, which the status bar
// tells; the colour frame tells the contrast of what the preview shows against
// the reference.
void Form1::connectVisionView()
{
    m_tree->setVisionView(m_vision);
    auto *palettes = findChild<PaletteFrame *>(QStringLiteral("Frame4"));
    auto *contrast = new ContrastLabel(m_colorFrame);
    auto *vision = new VisionPanel(statusBar());
    statusBar()->insertWidget(2, vision);
    connect(m_vision, &ColorVisionView::visionChanged, m_colorFrame, &ColorFrame::setVision);
    connect(m_vision, &ColorVisionView::visionChanged, palettes, &PaletteFrame::setVision);
    connect(m_vision, &ColorVisionView::visionChanged, vision, &VisionPanel::showVision);
    const auto showContrast = [this, contrast] {
        if (!m_vision->hasReference())
            return contrast->showNothing();
        contrast->showContrast(m_colorFrame->previewColor(), m_colorFrame->previewOpacity(),
                               m_vision->referenceColor());
    };
    const auto showBackdrop = [this] {
        m_colorFrame->setBackdrop(m_vision->previewOverReference() ? std::optional(m_vision->referenceColor())
                                                                   : std::nullopt);
    };
    connect(m_colorFrame, &ColorFrame::previewChanged, this, showContrast);
    connect(m_vision, &ColorVisionView::referenceChanged, this, showContrast);
    connect(m_vision, &ColorVisionView::referenceChanged, this, showBackdrop);
    connect(m_vision, &ColorVisionView::previewOverReferenceChanged, this, showBackdrop);
}

void Form1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitOuterSize(this, outerWidth, outerHeight);
    if (m_centred || !screen())
        return;
    m_centred = true;
    centreOnScreen(this);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The About box holds the window while it is open; closing it would leave the box alone.
    if (m_about) {
        event->ignore();
        m_about->activateWindow();
        return;
    }
    event->setAccepted(maybeSave());
}

// ---- File commands -------------------------------------------------------

// Questions and messages wait until the drag has ended.
void Form1::openDropped(const QString &path)
{
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            if (maybeSave())
                openFile(path);
        },
        Qt::QueuedConnection);
}

// A new file holding only the default header is stored where the user chooses, then opened.
void Form1::newCommand()
{
    if (!maybeSave())
        return;
    const QString path = chooseSavePath(QStringLiteral("Nouveau fichier de couleurs"), folderOfLastFile());
    if (path.isEmpty() || !m_messages.maySaveOver(path, nullptr))
        return;
    ColorTable empty;
    empty.path = path;
    // The file as it was when chosen: one put there since is not written over.
    const DiskFile::Stamp chosen = DiskFile::stampOf(path);
    const auto result = writeColorFile(empty, Unencodable::Refuse, &chosen);
    if (!result.ok) {
        m_messages.saveFailed(path, result.error);
        return;
    }
    openFile(path);
}

void Form1::openCommand()
{
    if (!maybeSave())
        return;
    const QString path = m_dialogs.openFile(this, iniFilter);
    if (!path.isEmpty())
        openFile(path);
}

// A file that cannot be read leaves the document as it was, so that a later
// save cannot overwrite that file with it.
bool Form1::openFile(const QString &path)
{
    if (!recoverInterruptedSave(m_messages, path))
        return false;
    ReadResult result;
    {
        WaitCursor wait;
        result = readColorFile(path);
    }
    if (!result.ok) {
        m_messages.openFailed(path, result.error);
        return false;
    }
    const std::optional<bool> readAsUtf8 = readAsUtf8IfChosen(result);
    if (!readAsUtf8)
        return false;
    {
        WaitCursor wait;
        m_document->replace(std::move(result.table), result.stamp);
    }
    // The text now stands in the code page, unlike the file's: a save writes it so.
    if (*readAsUtf8)
        m_document->history()->resetClean();
    tellAboutReadFile(result);
    return true;
}

// A file whose text looks like UTF-8 is read again as UTF-8 when the user
// chooses so; nothing when the user cancelled the opening. Only a file holding
// text beyond ASCII, or one whose bytes a save would not give back (a
// byte-order mark among them), is looked at again.
std::optional<bool> Form1::readAsUtf8IfChosen(ReadResult &result)
{
    if (!result.changes.rewritten && !FileKind::holdsBeyondAscii(result.table))
        return false;
    const QByteArray bytes = bytesOfFileRead(result.table.path, result.stamp);
    if (!FileKind::looksUtf8(bytes))
        return false;
    const FileKind::CodePageText text = FileKind::fromUtf8(bytes);
    const std::optional<bool> asUtf8 = m_messages.readAsUtf8(result.table.path, text.unencodable);
    if (asUtf8.value_or(false))
        result.duplicates = readColorText(text.bytes, result.table, result.changes);
    return asUtf8;
}

// What the user should know of a file just opened, before editing it.
void Form1::tellAboutReadFile(const ReadResult &result)
{
    const FileKind::EntryCounts counts = FileKind::countEntries(m_document->table());
    const qint64 ignored = result.changes.linesLosingText;
    if (!FileKind::looksLikeColourFile(counts, ignored))
        m_messages.warnNotColourFile(m_document->path(), counts.entries, counts.colourEntries, ignored);
    if (!result.duplicates.isEmpty())
        m_messages.showDuplicates(result.duplicates);
    if (ignored > 0)
        m_messages.tellLostText(result.changes);
    else if (result.changes.rewritten)
        m_fileStatus->setWholeText(m_fileStatus->text() + layoutRedoneNote);
}

bool Form1::saveCommand()
{
    if (m_document->path().isEmpty())
        return saveasCommand();
    return writeTable(m_document->path());
}

bool Form1::saveasCommand()
{
    const QString path = chooseSavePath(QStringLiteral("Enregistrer sous"), m_document->path());
    return !path.isEmpty() && writeTable(path);
}

// Where the file dialog starts: the open file's folder, or the dialog's own choice.
QString Form1::folderOfLastFile() const
{
    const QString path = m_document->path();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

// The file the save dialog chose, with ".ini" when typed without a suffix; empty when cancelled.
QString Form1::chooseSavePath(const QString &title, const QString &presetName)
{
    const QString chosen = m_dialogs.saveFile(this, title, iniFilter, presetName);
    if (chosen.isEmpty())
        return {};
    // The dialog asked about the name it was given; one that the suffix changed is asked about here.
    const QString path = withIniSuffix(chosen);
    if (path != chosen && QFileInfo::exists(path) && !m_messages.mayReplaceExisting(path))
        return {};
    return path;
}

// Writes the document to path; on failure the file and the document stay as they were.
bool Form1::writeTable(const QString &path)
{
    // The file as the user agrees to save over it: checked again right before writing.
    DiskFile::Stamp agreed = DiskFile::stampOf(path);
    if (!m_messages.maySaveOver(path, m_document->knownStamp(path)) || !headerReadsBack())
        return false;
    const QString unencodable = unencodableCharacters(m_document->table());
    if (!unencodable.isEmpty() && !m_messages.mayReplaceUnencodable(path, unencodable))
        return false;
    DiskFile::StoreResult result;
    do {
        WaitCursor wait;
        // The user agreed to "?" for what the code page cannot hold, if there was any.
        result = m_document->save(path, Unencodable::Replace, &agreed);
        agreed = result.stamp;
    } while (result.changedOnDisk && m_messages.mayOverwriteChanges(path));
    if (!result.ok) {
        if (!result.changedOnDisk)
            m_messages.saveFailed(path, result.error);
        return false;
    }
    showFileInStatusBar();
    return true;
}

// Header lines that a save would not give back as they are: the user puts
// "#" in front of them or cancels the save.
bool Form1::headerReadsBack()
{
    const QString header = m_document->table().header;
    const QStringList lines = headerLinesNotReadBack(header);
    if (lines.isEmpty())
        return true;
    if (!m_messages.mayMarkHeaderLines(lines))
        return false;
    m_document->storeHeader(headerReadingBack(header));
    return true;
}

// True when the action that would drop unsaved changes may go on: there are
// none, the user saved them, or chose to discard them.
bool Form1::maybeSave()
{
    if (!m_document->isModified())
        return true;
    const auto choice = m_messages.askSaveChanges(m_document->path());
    if (choice == CommonDialog::SaveChoice::Save)
        return saveCommand();
    return choice == CommonDialog::SaveChoice::Discard;
}

void Form1::showFileInStatusBar()
{
    m_fileStatus->setWholeText(filePrefix + m_document->path());
}

// The save items need a path to write to, or a new document to ask one for.
void Form1::pathChanged()
{
    const bool hasPath = !m_document->path().isEmpty() || m_document->isModified();
    m_save->setEnabled(hasPath);
    m_saveas->setEnabled(hasPath);
}

// ---- Colour editing --------------------------------------------------------

// Selecting shows the entry's values and stores nothing.
void Form1::SelectEntry(int n)
{
    m_document->setCurrentEntry(n);
    m_colorFrame->showEntry(m_document->table(), n);
}

// After opening, the entry that keeps the current number is selected as a
// click selects it.
void Form1::showCurrentEntry()
{
    showFileInStatusBar();
    if (m_document->hasCurrentEntry())
        m_tree->selectEntry(m_document->currentEntry());
}

// The dialog starts on the colour the preview shows; a cancel changes nothing.
void Form1::winCommand()
{
    if (const std::optional<QColor> chosen = m_dialogs.color(this, m_colorFrame->previewColor()))
        m_colorFrame->applyColor(colorNumberOf(*chosen));
}

// One report at a time; asked again, it comes to the front.
void Form1::checkContrastsCommand()
{
    if (!m_vision->hasReference())
        return;
    auto *report = findChild<ContrastReport *>();
    if (!report) {
        report = new ContrastReport(*m_document, *m_vision, this);
        connect(report, &ContrastReport::entryChosen, m_tree, &TreeFrame::selectEntry);
    }
    report->show();
    report->raise();
    report->activateWindow();
}

// The box disables this window while it is open and deletes itself when closed.
void Form1::aboutCommand()
{
    m_about = new Form7(this);
    m_about->show();
}
