// Figures for the editor, offscreen: opening a large file until the tree shows
// it, next to reading it with the library alone and to a bare tree view shown
// with as many sections; one slider move with a large file open, next to the
// same with a small one; adding, deleting and moving an entry and each
// keystroke of the tree's filter with the large file open; and the processor
// time of the idle editor. Prints a table, then the figures as its last line.

#include "benchsupport.h"
#include "colortablemodel.h"
#include "windowdocument.h"
#include "french.h"
#include "scripteddialogs.h"

#include <QAction>
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Bench;

namespace {

constexpr int LargeEntries = 100'000;
constexpr int SmallEntries = 10;
constexpr int OpenRuns = 15;
constexpr int Moves = 200;
constexpr int MoveRuns = 25;
constexpr int IdleMilliseconds = 10'000;
constexpr int CommandRuns = 15;
constexpr int PaintPatienceMilliseconds = 10'000;
// The file of the section edits: few sections, each of many entries.
constexpr int WideSections = 10;
constexpr int WideSectionEntries = LargeEntries / WideSections;
constexpr int SectionRuns = 3;
constexpr int PastedEntries = 1'000;
// Waiting for a section edit may take a while before the change that makes it quick.
constexpr int SectionPatienceMilliseconds = 120'000;

// Counts the paint events a widget receives, so that a measurement can end
// when the screen shows its result.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

void waitForPaint(const PaintCounter &painted, int paintsBefore, int patienceMilliseconds = PaintPatienceMilliseconds)
{
    QElapsedTimer patience;
    patience.start();
    while (painted.count() <= paintsBefore) {
        if (patience.elapsed() > patienceMilliseconds)
            fail(QStringLiteral("the tree was not repainted"));
        QCoreApplication::processEvents();
    }
}

template<typename Widget>
Widget *childOf(const QWidget &window, const char *name)
{
    auto *child = window.findChild<Widget *>(QLatin1String(name));
    if (!child)
        fail(QStringLiteral("the window has no %1").arg(QLatin1String(name)));
    return child;
}

// The least a tree view can be given: sections of EntriesPerSection entries,
// each row a short name, nothing looked up. What Qt takes to lay out and paint
// these is the floor under the editor's own part of an opening.
class BareTreeModel : public QAbstractItemModel
{
public:
    explicit BareTreeModel(int sections) : m_sections(sections) {}

    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        const int rows = rowCount(parent);
        if (row < 0 || row >= rows || column != 0)
            return {};
        // The id of a section is 0, of an entry its section's row plus one.
        return createIndex(row, 0, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        return child.internalId() == 0 ? QModelIndex() : createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent) const override
    {
        if (!parent.isValid())
            return m_sections;
        return parent.internalId() == 0 ? EntriesPerSection : 0;
    }
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const int s = index.internalId() == 0 ? index.row() : int(index.internalId() - 1);
        return index.internalId() == 0 ? sectionName(s) : entryName(s, index.row());
    }

private:
    int m_sections;
};

// A fresh tree view of the editor tree's size, shown offscreen: from setting
// the model and its first entry as current until the view has painted.
double timeBareTree(int sections, const QSize &size)
{
    QTreeView view;
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.resize(size);
    PaintCounter painted(view.viewport());
    view.show();
    BareTreeModel model(sections);
    waitForPaint(painted, 0);
    const int paints = painted.count();
    QElapsedTimer timer;
    timer.start();
    view.setModel(&model);
    view.setCurrentIndex(model.index(0, 0, model.index(0, 0, {})));
    waitForPaint(painted, paints);
    return secondsSince(timer);
}

// The main window, shown offscreen, with a script in place of its dialogs
// (an empty script cancels every question, so nothing waits for a user).
class Editor
{
public:
    Editor()
        : m_window(m_dialogs)
        , m_tree(childOf<QTreeView>(m_window, "TreeView1"))
        , m_slider(childOf<QSlider>(m_window, "Slider1"))
        , m_painted(m_tree->viewport())
    {
        m_window.show();
        waitForTreePaint(0);
    }

    // From openFile until the tree has painted the file, of so many sections.
    double timeOpen(const QString &path, int entries, int sections = 0)
    {
        if (sections == 0)
            sections = entries / EntriesPerSection;
        const int paints = m_painted.count();
        QElapsedTimer timer;
        timer.start();
        if (!m_window.openFile(path))
            fail(QStringLiteral("the editor could not open %1").arg(path));
        waitForTreePaint(paints);
        const double seconds = secondsSince(timer);
        if (!m_dialogs.messages.isEmpty() || m_tree->model()->rowCount() != sections)
            fail(QStringLiteral("the editor did not show %1 as it should").arg(path));
        return seconds;
    }

    // As the arrow keys would: the entry becomes current, visible, and is loaded.
    void selectEntry(int entryNumber)
    {
        const QModelIndex entry = qobject_cast<ColorTableModel *>(m_tree->model())->indexOfEntry(entryNumber);
        const int paints = m_painted.count();
        m_tree->expand(entry.parent());
        m_tree->scrollTo(entry);
        m_tree->setCurrentIndex(entry);
        waitForTreePaint(paints);
        if (documentOf(m_window).currentEntry() != entryNumber)
            fail(QStringLiteral("entry %1 was not loaded").arg(entryNumber));
    }

    // Mean time of a user's slider step, back and forth, each until the tree
    // has repainted the entry's swatch.
    double timeSliderMoves(int moves)
    {
        const bool roomAbove = m_slider->value() < m_slider->maximum();
        const auto forth = roomAbove ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
        const auto back = roomAbove ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
        QElapsedTimer timer;
        timer.start();
        for (int move = 0; move < moves; ++move) {
            const int paints = m_painted.count();
            m_slider->triggerAction(move % 2 == 0 ? forth : back);
            waitForTreePaint(paints);
        }
        const double seconds = secondsSince(timer);
        const ColorTable &table = documentOf(m_window).table();
        if (table.value(ValueList::Rouge, documentOf(m_window).currentEntry()) != QString::number(m_slider->value()))
            fail(QStringLiteral("the slider moves were not stored"));
        return seconds / moves;
    }

    // Mean time of an "Édition" command on the current entry until the tree
    // has repainted; each is undone after, untimed.
    double timeCommand(const char *name)
    {
        auto *command = m_window.findChild<QAction *>(QLatin1String(name));
        auto *undo = m_window.findChild<QAction *>(QStringLiteral("undo"));
        if (!command || !undo)
            fail(QStringLiteral("the window has no command %1").arg(QLatin1String(name)));
        progress(QStringLiteral("  %1").arg(QLatin1String(name)));
        double seconds = 0;
        for (int run = 0; run < CommandRuns; ++run) {
            int paints = m_painted.count();
            QElapsedTimer timer;
            timer.start();
            command->trigger();
            waitForTreePaint(paints);
            seconds += secondsSince(timer);
            m_tree->setFocus();  // closes the name editor a new entry opens
            paints = m_painted.count();
            undo->trigger();
            waitForTreePaint(paints);
        }
        if (undo->isEnabled())
            fail(QStringLiteral("the command %1 was not undone").arg(QLatin1String(name)));
        return seconds / CommandRuns;
    }

    // From triggering an action until the tree has repainted.
    double timeAction(const char *name)
    {
        auto *action = m_window.findChild<QAction *>(QLatin1String(name));
        if (!action || !action->isEnabled())
            fail(QStringLiteral("the command %1 cannot be triggered").arg(QLatin1String(name)));
        const int paints = m_painted.count();
        QElapsedTimer timer;
        timer.start();
        action->trigger();
        waitForTreePaint(paints, SectionPatienceMilliseconds);
        return secondsSince(timer);
    }

    // The first section of the tree as shown, unfolded, selected and current.
    void selectFirstSection()
    {
        const QModelIndex section = m_tree->model()->index(0, 0);
        if (!section.isValid())
            fail(QStringLiteral("the tree shows no section"));
        const int paints = m_painted.count();
        m_tree->expand(section);
        m_tree->scrollTo(section);
        m_tree->setCurrentIndex(section);
        waitForTreePaint(paints);
    }

    // The first count entries of the first section selected, as a shift-click would.
    void selectEntriesOfFirstSection(int count)
    {
        const QModelIndex section = m_tree->model()->index(0, 0);
        const QModelIndex first = m_tree->model()->index(0, 0, section);
        const QModelIndex last = m_tree->model()->index(count - 1, 0, section);
        if (!last.isValid())
            fail(QStringLiteral("the first section has fewer than %1 entries").arg(count));
        const int paints = m_painted.count();
        m_tree->expand(section);
        m_tree->setCurrentIndex(first);
        m_tree->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
        waitForTreePaint(paints);
    }

    int shownRoots() const { return m_tree->model()->rowCount(); }
    QSize treeSize() const { return m_tree->size(); }

    void setFilter(const QString &text)
    {
        auto *field = childOf<QLineEdit>(m_window, "Filtre");
        const int paints = m_painted.count();
        field->setText(text);
        waitForTreePaint(paints, SectionPatienceMilliseconds);
    }

    // Mean time of one keystroke in the tree's filter until the tree has repainted.
    double timeFilterKeys(const QString &typed)
    {
        auto *field = childOf<QLineEdit>(m_window, "Filtre");
        QElapsedTimer timer;
        timer.start();
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const int paints = m_painted.count();
            field->setText(typed.first(length));
            waitForTreePaint(paints);
        }
        const double seconds = secondsSince(timer);
        field->clear();
        return seconds / double(typed.size());
    }

private:
    void waitForTreePaint(int paintsBefore, int patienceMilliseconds = PaintPatienceMilliseconds)
    {
        waitForPaint(m_painted, paintsBefore, patienceMilliseconds);
    }

    ScriptedDialogs m_dialogs;
    Form1 m_window;
    QTreeView *m_tree;
    QSlider *m_slider;
    PaintCounter m_painted;
};

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time while the event loop runs with nothing to do but wait for
// the one timer that ends it. The loop is left with exit(), not quit(): quit()
// would first close the window, which asks about the unsaved slider moves.
double idleProcessorSeconds()
{
    const double before = processorSeconds();
    QTimer::singleShot(IdleMilliseconds, qApp, [] { QCoreApplication::exit(); });
    QApplication::exec();
    return processorSeconds() - before;
}

QString writeColourFile(const QTemporaryDir &dir, int entries)
{
    const QString path = dir.filePath(QStringLiteral("colours-%1.ini").arg(entries));
    writeBytes(path, colourFileBytes(entries));
    return path;
}

struct Turns
{
    double first = std::numeric_limits<double>::max();
    double second = std::numeric_limits<double>::max();
};

// Best of several runs of two measurements that take turns, so that both meet
// the allocator, the caches and the machine's other load in the same state
// (reads back to back, for one, reuse the memory the previous read just freed).
template<typename First, typename Second>
Turns bestOfTurns(int runs, First first, Second second)
{
    Turns best;
    for (int run = 0; run < runs; ++run) {
        best.first = std::min(best.first, first());
        best.second = std::min(best.second, second());
    }
    return best;
}

// As a user leaves the editor after a click: a file open, the entry in its middle selected.
void openAndSelect(Editor &editor, const QString &path, int entries)
{
    editor.timeOpen(path, entries);
    editor.selectEntry(entries / 2);
}

struct OpenFigures
{
    double read = std::numeric_limits<double>::max();
    double open = std::numeric_limits<double>::max();
    double bareTree = std::numeric_limits<double>::max();
};

// The library read, the editor's open and a bare tree of as many sections, in turns.
OpenFigures measureOpen(const QString &path, int entries)
{
    const QSize treeSize = Editor().treeSize();
    OpenFigures best;
    for (int run = 0; run < OpenRuns; ++run) {
        best.read = std::min(best.read, timeLibraryRead(path, entries));
        best.open = std::min(best.open, Editor().timeOpen(path, entries));
        best.bareTree = std::min(best.bareTree, timeBareTree(entries / EntriesPerSection, treeSize));
    }
    return best;
}

// A slider move with the small file open, then with the large one.
Turns measureMoves(const QString &smallPath, const QString &largePath)
{
    Editor small;
    Editor large;
    openAndSelect(small, smallPath, SmallEntries);
    openAndSelect(large, largePath, LargeEntries);
    return bestOfTurns(
        MoveRuns, [&] { return small.timeSliderMoves(Moves); }, [&] { return large.timeSliderMoves(Moves); });
}

double milliseconds(double seconds)
{
    return seconds * 1e3;
}

struct StructureFigures
{
    double add = 0;
    double remove = 0;
    double move = 0;
    double filterKey = 0;
};

// With the large file open and an entry in its middle selected.
StructureFigures measureStructure(const QString &largePath)
{
    Editor editor;
    openAndSelect(editor, largePath, LargeEntries);
    StructureFigures figures;
    figures.add = editor.timeCommand("newEntry");
    figures.remove = editor.timeCommand("delete");
    figures.move = editor.timeCommand("moveDown");
    // A name's start that many entries share, then one that narrows it to few.
    figures.filterKey = editor.timeFilterKeys(entryName(7, 2) + QStringLiteral("x"));
    return figures;
}

// Ten sections of ten thousand entries; an entry's name tells its section and row.
QString writeWideColourFile(const QTemporaryDir &dir)
{
    QByteArray text = ColorTable::defaultHeader().toLatin1() + "\r\n";
    for (int s = 0; s < WideSections; ++s) {
        text += "\r\n[" + sectionName(s).toLatin1() + "]\r\n";
        for (int j = 0; j < WideSectionEntries; ++j)
            text += QStringLiteral("%1-%2=").arg(sectionName(s)).arg(j).toLatin1()
                + valueTexts(s * WideSectionEntries + j).join(QLatin1String(", ")).toLatin1() + "\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("wide.ini"));
    writeBytes(path, text);
    return path;
}

struct SectionFigures
{
    double remove = std::numeric_limits<double>::max();
    double undo = std::numeric_limits<double>::max();
    double redo = std::numeric_limits<double>::max();
};

// Deleting the first section shown, its undo and its redo, best of a few
// runs; the deletion is undone after each, untimed.
SectionFigures timeSectionEdits(Editor &editor)
{
    SectionFigures best;
    const int roots = editor.shownRoots();
    for (int run = 0; run < SectionRuns; ++run) {
        editor.selectFirstSection();
        best.remove = std::min(best.remove, editor.timeAction("delete"));
        if (editor.shownRoots() != roots - 1)
            fail(QStringLiteral("the section was not deleted"));
        best.undo = std::min(best.undo, editor.timeAction("undo"));
        best.redo = std::min(best.redo, editor.timeAction("redo"));
        editor.timeAction("undo");
        if (editor.shownRoots() != roots)
            fail(QStringLiteral("the section did not come back"));
    }
    return best;
}

struct WideFigures
{
    SectionFigures plain;
    SectionFigures filtered;
    double paste = std::numeric_limits<double>::max();
};

WideFigures measureSections(const QString &widePath)
{
    Editor editor;
    editor.timeOpen(widePath, LargeEntries, WideSections);
    WideFigures figures;
    progress(QStringLiteral("  a section deleted, undone, redone"));
    figures.plain = timeSectionEdits(editor);
    progress(QStringLiteral("  %1 entries given a colour").arg(PastedEntries));
    QGuiApplication::clipboard()->setText(QStringLiteral("#123456"));
    for (int run = 0; run < SectionRuns; ++run) {
        editor.selectEntriesOfFirstSection(PastedEntries);
        figures.paste = std::min(figures.paste, editor.timeAction("pasteColor"));
        editor.timeAction("undo");
    }
    progress(QStringLiteral("  the same with a filter that shows a few entries of the section"));
    // Entries 999 and 9990 to 9999 of the first section.
    editor.setFilter(sectionName(0) + QStringLiteral("-999"));
    figures.filtered = timeSectionEdits(editor);
    return figures;
}

int runBenchmark()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder: %1").arg(dir.errorString()));
    const QString largePath = writeColourFile(dir, LargeEntries);
    const QString smallPath = writeColourFile(dir, SmallEntries);
    const QString widePath = writeWideColourFile(dir);

    progress(QStringLiteral("%1 entries: reading and opening, best of %2 runs").arg(LargeEntries).arg(OpenRuns));
    const OpenFigures open = measureOpen(largePath, LargeEntries);

    progress(QStringLiteral("slider moves, best of %1 runs of %2").arg(MoveRuns).arg(Moves));
    const Turns move = measureMoves(smallPath, largePath);

    progress(QStringLiteral("structural edits and the filter, mean of %1 runs").arg(CommandRuns));
    const StructureFigures structure = measureStructure(largePath);

    progress(QStringLiteral("%1 sections of %2 entries, best of %3 runs").arg(WideSections).arg(WideSectionEntries)
                 .arg(SectionRuns));
    const WideFigures wide = measureSections(widePath);

    progress(QStringLiteral("idle for %1 s with %2 entries open").arg(IdleMilliseconds / 1000).arg(LargeEntries));
    Editor idle;
    openAndSelect(idle, largePath, LargeEntries);
    const double idleSeconds = idleProcessorSeconds();

    std::printf("%-58s %10.2f ms\n", qPrintable(QStringLiteral("read %1 entries with the library").arg(LargeEntries)),
                milliseconds(open.read));
    std::printf("%-58s %10.2f ms\n", "open them in the editor until the tree shows them", milliseconds(open.open));
    std::printf("%-58s %10.2f ms\n", "a bare tree view shown with as many sections", milliseconds(open.bareTree));
    std::printf("%-58s %10.3f ms\n", qPrintable(QStringLiteral("one slider move, %1 entries open").arg(SmallEntries)),
                milliseconds(move.first));
    std::printf("%-58s %10.3f ms\n", qPrintable(QStringLiteral("one slider move, %1 entries open").arg(LargeEntries)),
                milliseconds(move.second));
    const auto withLarge = [](const char *what) {
        return QStringLiteral("%1, %2 entries open").arg(QLatin1String(what)).arg(LargeEntries);
    };
    std::printf("%-58s %10.3f ms\n", qPrintable(withLarge("add an entry")), milliseconds(structure.add));
    std::printf("%-58s %10.3f ms\n", qPrintable(withLarge("delete an entry")), milliseconds(structure.remove));
    std::printf("%-58s %10.3f ms\n", qPrintable(withLarge("move an entry down")), milliseconds(structure.move));
    std::printf("%-58s %10.3f ms\n", qPrintable(withLarge("one keystroke of the filter")),
                milliseconds(structure.filterKey));
    const auto inWide = [](const char *what) {
        return QStringLiteral("%1, %2 sections of %3").arg(QLatin1String(what)).arg(WideSections).arg(WideSectionEntries);
    };
    const std::pair<const char *, double> sectionLines[] = {
        {"delete a section", wide.plain.remove},
        {"undo its deletion", wide.plain.undo},
        {"redo its deletion", wide.plain.redo},
        {"delete a section, filtered", wide.filtered.remove},
        {"undo its deletion, filtered", wide.filtered.undo},
        {"redo its deletion, filtered", wide.filtered.redo},
    };
    for (const auto &[what, seconds] : sectionLines)
        std::printf("%-58s %10.3f ms\n", qPrintable(inWide(what)), milliseconds(seconds));
    std::printf("%-58s %10.3f ms\n",
                qPrintable(QStringLiteral("paste a colour on %1 entries").arg(PastedEntries)), milliseconds(wide.paste));
    std::printf("%-58s %10.2f ms\n",
                qPrintable(QStringLiteral("processor time of the idle editor in %1 s").arg(IdleMilliseconds / 1000)),
                milliseconds(idleSeconds));
    std::printf("Reading, opening and the bare tree: best of %d runs, taking turns. A slider move, until the tree has repainted "
                "its swatch: mean of %d moves, best of %d runs. The two slider figures took turns. "
                "Section edits and pasting: best of %d runs.\n",
                OpenRuns, Moves, MoveRuns, SectionRuns);
    std::printf("open/read=%.2f open_beyond_read_ms=%.2f bare_tree_ms=%.2f edit_scale=%.2f idle_cpu_s=%.4f add_ms=%.2f delete_ms=%.2f move_ms=%.2f "
                "filter_key_ms=%.2f section_delete_ms=%.2f section_undo_ms=%.2f section_redo_ms=%.2f "
                "section_delete_filtered_ms=%.2f section_undo_filtered_ms=%.2f section_redo_filtered_ms=%.2f "
                "paste_1000_ms=%.2f\n",
                open.open / open.read, milliseconds(open.open - open.read), milliseconds(open.bareTree), move.second / move.first, idleSeconds, milliseconds(structure.add),
                milliseconds(structure.remove), milliseconds(structure.move), milliseconds(structure.filterKey),
                milliseconds(wide.plain.remove), milliseconds(wide.plain.undo), milliseconds(wide.plain.redo),
                milliseconds(wide.filtered.remove), milliseconds(wide.filtered.undo),
                milliseconds(wide.filtered.redo), milliseconds(wide.paste));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // The figures are the editor's own, without a display's drawing and latency.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFrenchTranslations();
    return runBenchmark();
}
