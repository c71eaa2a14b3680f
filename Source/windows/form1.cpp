#include "form1.h"

#include "colordocument.h"
#include "colorframe.h"
#include "colorvisionview.h"
#include "comparecommands.h"
#include "contrastlabel.h"
#include "drops.h"
#include "filecommands.h"
#include "form7.h"
#include "headerframe.h"
#include "interchangecommands.h"
#include "palettepicture.h"
#include "pictures.h"
#include "placement.h"
#include "referencecommands.h"
#include "screenpicker.h"
#include "showncolours.h"
#include "statuspanels.h"
#include "treecommands.h"
#include "treeframe.h"
#include "visionmenus.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QUndoStack>

namespace {

// How long a note stays in the status bar.
constexpr int noteMilliseconds = 5000;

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

QMenu *addMenu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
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
    m_document = new ColorDocument(this);
    connect(m_document, &ColorDocument::modifiedChanged, this, &QWidget::setWindowModified);
    m_files = new FileCommands(*m_document, m_dialogs, this, this);
    m_vision = new ColorVisionView(*m_document, this);
    takeDropsOn(this, {[this](const QString &path) { m_files->openDropped(path); }, nullptr});

    buildClientArea();
    buildMenus();
    buildStatusBar();
    fitOuterSize(this, outerWidth, outerHeight);
    setTabOrderByLayout();
}

// Children are deleted only once this class's part of the window has gone:
// the frames (a value field that loses the focus checks its text against the
// document) go first, then the document they observe.
Form1::~Form1()
{
    delete takeCentralWidget();
    delete m_document;
}

bool Form1::openFile(const QString &path)
{
    return m_files->openFile(path);
}

void Form1::buildMenus()
{
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    buildPaletteMenu();
    QMenu *aide = addMenu(menuBar(), "aide", QStringLiteral("&?"));
    connect(addItem(aide, "about", QStringLiteral("&A propos")), &QAction::triggered, this, &Form1::aboutCommand);
}

void Form1::buildFileMenu()
{
    QMenu *file = addMenu(menuBar(), "file", QStringLiteral("&Fichier"));
    file->addActions(m_files->menuActions());
    file->addSeparator();
    auto *interchange = new InterchangeCommands(*m_document, m_dialogs, this, [this] { return m_files->mayDropChanges(); },
                                                [this](const QString &note) { showNote(note); });
    file->addActions(interchange->menuActions());
    file->addSeparator()->setObjectName(QStringLiteral("f"));
    connect(addItem(file, "quit", QStringLiteral("&Quitter")), &QAction::triggered, this, &QWidget::close);
}

void Form1::buildEditMenu()
{
    QMenu *edit = addMenu(menuBar(), "edit", QStringLiteral("&Édition"));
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

void Form1::buildViewMenu()
{
    QMenu *view = addMenu(menuBar(), "view", QStringLiteral("&Affichage"));
    auto *reference = new ReferenceCommands(*m_document, *m_vision, this);
    view->addActions(reference->menuActions());
    view->addSeparator();
    auto *comparisons = new CompareCommands(*m_document, m_dialogs, this);
    view->addActions(comparisons->menuActions());
    view->addSeparator();
    addVisionMenu(*view, *m_vision);
    connect(reference, &ReferenceCommands::entryChosen, m_tree, &TreeFrame::selectEntry);
    connect(comparisons, &CompareCommands::entryChosen, m_tree, &TreeFrame::selectEntry);
}

void Form1::buildPaletteMenu()
{
    QMenu *palette = addMenu(menuBar(), "palette", QStringLiteral("&Palette"));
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
        showNote(QStringLiteral("La couleur n'a pas pu être prise : ") + reason);
    });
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
    m_tree->setVisionView(m_vision);
    connect(m_tree, &TreeFrame::entrySelected, this, &Form1::SelectEntry);
    connect(m_document, &ColorDocument::replaced, this, &Form1::showCurrentEntry);
    connect(m_tree, &TreeFrame::nameRefused, this, [this](const QString &problem) { m_messages.nameRefused(problem); });
    m_treeCommands = new TreeCommands(*m_document, *m_tree, [this](const QString &note) { showNote(note); }, this);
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
                {[this](const QString &path) { m_files->openDropped(path); },
                 [this](const QImage &picture) { m_colorFrame->setSamplePicture(picture); }});
    connect(m_colorFrame, &ColorFrame::valuesEdited, m_document, &ColorDocument::storeValues);
    m_colorFrame->setStorableCheck(
        [this](ValueList list, QStringView text) { return m_document->isStorableValue(list, text); });
    m_colorFrame->followVision(*m_vision);
}

void Form1::buildPaletteFrame(QWidget *client)
{
    m_palettes = place(new PaletteFrame(client), "Frame4", twips(90, 6255, 6225, 1635));
    connect(m_palettes, &PaletteFrame::colorPicked, m_colorFrame, &ColorFrame::applyColor);
    m_palettes->setEnabled(m_colorFrame->showsEntry());
    connect(m_colorFrame, &ColorFrame::showsEntryChanged, m_palettes, &QWidget::setEnabled);
    connect(m_vision, &ColorVisionView::visionChanged, m_palettes, &PaletteFrame::setVision);
}

// The file's path, then the vision the swatches, preview and palettes follow.
void Form1::buildStatusBar()
{
    m_fileStatus = addStatusPanels(statusBar());
    connect(m_files, &FileCommands::fileShown, m_fileStatus, &ElidedPanel::setWholeText);
    auto *vision = new VisionPanel(statusBar());
    statusBar()->insertWidget(2, vision);
    connect(m_vision, &ColorVisionView::visionChanged, vision, &VisionPanel::showVision);
    // The window keeps its size: a note cut at its edge is read whole in the tooltip and by screen readers.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &note) {
        statusBar()->setToolTip(note);
        statusBar()->setAccessibleDescription(note);
    });
}

// Tab follows the layout: the tree, the comment, each channel's field and
// slider, then the palettes.
void Form1::setTabOrderByLayout()
{
    const QList<QWidget *> order = QList<QWidget *>{m_tree->treeView(), m_header->textBox()}
        + m_colorFrame->controlsInTabOrder() + m_palettes->controlsInTabOrder();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Form1::showNote(const QString &note)
{
    statusBar()->showMessage(note, noteMilliseconds);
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
    event->setAccepted(m_files->mayDropChanges());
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
    if (m_document->hasCurrentEntry())
        m_tree->selectEntry(m_document->currentEntry());
    else
        m_colorFrame->showNoEntry();
}

// The dialog starts on the colour the preview shows; a cancel changes nothing.
void Form1::winCommand()
{
    if (const std::optional<QColor> chosen = m_dialogs.color(this, m_colorFrame->previewColor()))
        m_colorFrame->applyColor(colorNumberOf(*chosen));
}

// The box disables this window while it is open and deletes itself when closed.
void Form1::aboutCommand()
{
    m_about = new Form7(this);
    m_about->show();
}
