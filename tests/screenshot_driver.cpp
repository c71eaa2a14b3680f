// Shows the editor for a screenshot: opens a colour file, selects an entry
// through the tree so that the preview shows its colour, and prints "ready"
// once the window has had time to paint. It then waits to be ended.
//
// kelvra_screenshot FILE.ini [--entry NAME] [--about]
//   --entry NAME  the entry to select (default: the first entry with an alpha below 255)
//   --about       also opens the About box

#include "colortablemodel.h"
#include "dialogs.h"
#include "form1.h"
#include "french.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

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
    const QCommandLineOption aboutOption(QStringLiteral("about"), QStringLiteral("open the About box too"));
    parser.addOption(entryOption);
    parser.addOption(aboutOption);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    StandardDialogs dialogs;
    Form1 window(dialogs);
    window.show();
    if (!window.openFile(parser.positionalArguments().constFirst()))
        return 1;

    auto *tree = window.findChild<QTreeView *>(QStringLiteral("TreeView1"));
    const auto *model = static_cast<const ColorTableModel *>(tree->model());
    const QModelIndex entry = findEntry(window.table(), *model, parser.value(entryOption));
    if (!entry.isValid()) {
        std::fprintf(stderr, "no such entry\n");
        return 1;
    }
    tree->setFocus();
    tree->setCurrentIndex(entry);

    if (parser.isSet(aboutOption))
        QMetaObject::invokeMethod(window.findChild<QAction *>(QStringLiteral("about")), &QAction::trigger,
                                  Qt::QueuedConnection);
    QTimer::singleShot(800, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
