#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The standard message boxes under the keys a user presses without reading:
// Entrée takes the default, which never drops anything; Échap and the box's
// close button take nothing.
class TestDialogs : public QObject
{
    Q_OBJECT

    // Runs ask while key (Qt::Key_unknown: the close button) answers the box it opens.
    template<typename Ask>
    static auto answeredBy(Qt::Key key, Ask ask)
    {
        QTimer::singleShot(0, [key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (key == Qt::Key_unknown)
                box->close();
            else
                QTest::keyClick(box, key);
        });
        return ask();
    }

private slots:
    void keysTakeTheSafeAnswer_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<std::optional<qsizetype>>("way");
        QTest::addColumn<int>("saveChoice");
        QTest::newRow("Entrée") << Qt::Key_Return << std::optional<qsizetype>(0) << int(CommonDialog::SaveChoice::Save);
        QTest::newRow("Échap") << Qt::Key_Escape << std::optional<qsizetype>() << int(CommonDialog::SaveChoice::Cancel);
        QTest::newRow("box closed") << Qt::Key_unknown << std::optional<qsizetype>()
                                    << int(CommonDialog::SaveChoice::Cancel);
    }

    void keysTakeTheSafeAnswer()
    {
        QFETCH(Qt::Key, key);
        QFETCH(std::optional<qsizetype>, way);
        QFETCH(int, saveChoice);
        StandardDialogs dialogs;
        const QString title = QStringLiteral("Kelvra Color");
        QCOMPARE(answeredBy(key, [&] { return dialogs.askWay(nullptr, title, QStringLiteral("?"), {"un", "deux"}); }),
                 way);
        QCOMPARE(answeredBy(key, [&] { return dialogs.askGoOn(nullptr, title, QStringLiteral("?")); }), false);
        QCOMPARE(int(answeredBy(key, [&] { return dialogs.askSave(nullptr, title, QStringLiteral("?")); })),
                 saveChoice);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
