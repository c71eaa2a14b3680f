#include "dialogs.h"
#include "diskfile.h"
#include "form1.h"
#include "french.h"

#include <QApplication>

// kelvracolor [FILE.ini]: the editor, opening FILE at start when one is given.
int main(int argc, char *argv[])
{
    DiskFile::ignoreFileSizeSignal();
    preferFrenchSystemLocale();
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
