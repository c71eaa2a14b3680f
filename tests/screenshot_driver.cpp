// Shows the editor for a screenshot: opens a colour file, selects an entry
// through the tree so that the preview shows its colour, and prints "ready"
// once the window has had time to paint. It then waits to be ended.
//
// kelvra_screenshot FILE.ini [--entry NAME] [--reference NAME] [--item NAME]... [--menu NAME] [--about]
//   --entry NAME      the entry to select (default: the first entry with an alpha below 255)
//   --reference NAME  the entry to compare with, made the reference before the entry is selected
//   --item NAME       a menu item to trigger once the reference is set, by its object name:
//                     "visionDeuteranopia", "previewOverReference"
//   --menu NAME       also opens that menu of the menu bar, by its object name ("edit")
//   --about           also opens the About box
//   --compare OTHER   also opens "Comparer avec un fichier…" on the colour file OTHER
//   --export          also opens the dialog of "Exporter…"

#include "colortablemodel.h"
#include "dialogs.h"
#include "windowdocument.h"
#include "french.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

// Qt's dialogs, but for the file of a comparison, which comes from the command line.
class ScreenshotDialogs : public StandardDialogs
{
public:
    QString compared;
    QString openFile(QWidget *parent, const QString &filter) override
    {
        return compared.isEmpty() ? StandardDialogs::openFile(parent, filter) : compared;
    }
};

QModelIndex findEntry(const ColorTable &table, const ColorTableModel &model, const QString &name)
{
    for (int n = 0; n < table.valueCount(ValueList::Alpha); ++n) {
        const QModelIndex index = model.indexOfEntry(n);
        const bool translucent = table.value(ValueList::Alpha, n).toInt() % 255 != 0;
        if (index.isValid() && (name.isEmpty() ? translucent : index.data().toString() == name))
            return index;
    }
    return {};
}

}  // namespace

int main(int argc, char *argv[])
{
    preferFrenchSystemLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvra Color"));
    installFrenchTranslations();

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("colour file to show"));
    const QCommandLineOption entryOption(QStringLiteral("entry"), QStringLiteral("entry to select"),
                                         QStringLiteral("name"));
    const QCommandLineOption referenceOption(QStringLiteral("reference"), QStringLiteral("entry to compare with"),
                                             QStringLiteral("name"));
    const QCommandLineOption itemOption(QStringLiteral("item"), QStringLiteral("menu item to trigger"),
                                        QStringLiteral("name"));
    const QCommandLineOption menuOption(QStringLiteral("menu"), QStringLiteral("menu to open"), QStringLiteral("name"));
    const QCommandLineOption aboutOption(QStringLiteral("about"), QStringLiteral("open the About box too"));
    parser.addOption(entryOption);
    parser.addOption(referenceOption);
    parser.addOption(itemOption);
    parser.addOption(menuOption);
    parser.addOption(aboutOption);
    const QCommandLineOption compareOption(QStringLiteral("compare"), QStringLiteral("colour file to compare with"),
                                           QStringLiteral("file"));
    const QCommandLineOption exportOption(QStringLiteral("export"), QStringLiteral("open the export dialog too"));
    parser.addOption(compareOption);
    parser.addOption(exportOption);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    ScreenshotDialogs dialogs;
    dialogs.compared = parser.value(compareOption);
    Form1 window(dialogs);
    window.show();
    if (!window.openFile(parser.positionalArguments().constFirst()))
        return 1;

    auto *tree = window.findChild<QTreeView *>(QStringLiteral("TreeView1"));
    const auto *model = static_cast<const ColorTableModel *>(tree->model());
    if (parser.isSet(referenceOption)) {
        const QModelIndex reference = findEntry(documentOf(window).table(), *model, parser.value(referenceOption));
        if (!reference.isValid()) {
            std::fprintf(stderr, "no such reference entry\n");
            return 1;
        }
        tree->setCurrentIndex(reference);
        window.findChild<QAction *>(QStringLiteral("compare"))->trigger();
    }
    for (const QString &name : parser.values(itemOption)) {
        auto *item = window.findChild<QAction *>(name);
        if (!item) {
            std::fprintf(stderr, "no such menu item\n");
            return 1;
        }
        item->trigger();
    }
    const QModelIndex entry = findEntry(documentOf(window).table(), *model, parser.value(entryOption));
    if (!entry.isValid()) {
        std::fprintf(stderr, "no such entry\n");
        return 1;
    }
    tree->setFocus();
    tree->setCurrentIndex(entry);

    if (parser.isSet(menuOption)) {
        auto *menu = window.findChild<QMenu *>(parser.value(menuOption));
        if (!menu) {
            std::fprintf(stderr, "no such menu\n");
            return 1;
        }
        // Once the window is up, as a click on its title would open it.
        QTimer::singleShot(300, menu, [&window, menu] { window.menuBar()->setActiveAction(menu->menuAction()); });
    }
    if (parser.isSet(aboutOption))
        QMetaObject::invokeMethod(window.findChild<QAction *>(QStringLiteral("about")), &QAction::trigger,
                                  Qt::QueuedConnection);
    for (const auto &[option, item] :
         {std::pair(&compareOption, "compareWithFile"), std::pair(&exportOption, "export")})
        if (parser.isSet(*option))
            QMetaObject::invokeMethod(window.findChild<QAction *>(QLatin1String(item)), &QAction::trigger,
                                      Qt::QueuedConnection);
    QTimer::singleShot(800, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
