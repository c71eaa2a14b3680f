/*
 * Checks that Qt's file listing and standard message boxes speak French once main() has prepared
 * the locale and translations. preferFrenchSystemLocale() runs before QApplication is built and
 * installFrenchTranslations() after it, which is why main calls QTest::qExec itself instead of
 * using QTEST_MAIN. One test reads size and date text from QFileSystemModel; the other reads the
 * Discard button of a live askSave box.
 */
#include "dialogs.h"
#include "french.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The standard dialogs speak French: Qt's translations, French sizes and
// dates in the file dialog, and the words French desktops use.
class TestFrench : public QObject
{
    Q_OBJECT

private slots:
    // The file dialog lists files through QFileSystemModel, which formats with the system locale.
    void fileDialogShowsFrenchSizesAndDates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("couleurs.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three mebibytes, so the size column should use the French unit Mio; the model fills in
        // asynchronously, hence QTRY on that column.
        file.write(QByteArray(3 * 1024 * 1024, 'x'));
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 12), QTime(10, 30)), QFileDevice::FileModificationTime));
        file.close();

        QFileSystemModel model;
        model.setRootPath(dir.path());
        const QModelIndex name = model.index(path);
        QTRY_VERIFY(model.index(name.row(), 1, name.parent()).data().toString().contains(QStringLiteral("Mio")));
        const QString modified = model.index(name.row(), 3, name.parent()).data().toString();
        // Column 3 is the modification time; day and month are equal here, so the prefix holds
        // whichever comes first.
        QVERIFY2(modified.startsWith(QStringLiteral("12/12/2026")), qPrintable(modified));
        QCOMPARE(QLocale::system().formattedDataSize(10), QStringLiteral("10 octets"));
    }

    void discardButtonSaysNePasEnregistrer()
    {
        QString discardText;
        // A zero timer runs inside askSave's modal loop; it records the Discard text, then clicks
        // Cancel so askSave returns Cancel.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no modal box active nothing is clicked and discardText stays empty, failing the
            // final comparison.
            if (!box)
                return;
            discardText = box->button(QMessageBox::Discard)->text();
            box->button(QMessageBox::Cancel)->click();
        });
        StandardDialogs dialogs;
        QCOMPARE(dialogs.askSave(nullptr, QStringLiteral("Kelvra Color"), QStringLiteral("Enregistrer ?")),
                 CommonDialog::SaveChoice::Cancel);
        QCOMPARE(discardText, QStringLiteral("&Ne pas enregistrer"));
    }
};

int main(int argc, char *argv[])
{
    preferFrenchSystemLocale();
    QApplication app(argc, argv);
    installFrenchTranslations();
    TestFrench test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_french.moc"
