#include "commandline.h"
#include "dialogs.h"
#include "diskfile.h"
#include "form1.h"
#include "french.h"

#include <QApplication>
#include <QCoreApplication>

// kelvracolor [FILE.ini]: the editor, opening FILE at start when one is given.
// With options, a command-line mode that needs no display (see commandline.h).
int main(int argc, char *argv[])
{
    DiskFile::ignoreFileSizeSignal();
    preferFrenchSystemLocale();
    if (CommandLine::isWanted(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kelvra Color"));
        installFrenchTranslations();
        return CommandLine::run(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvra Color"));
    installFrenchTranslations();

    StandardDialogs dialogs;
    Form1 window(dialogs);
    window.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        window.openFile(arguments.at(1));
    return QApplication::exec();
}
