#include "form1fixture.h"
#include "statuspanels.h"

#include <QDateTime>
#include <QDir>
#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTimer>

// The status bar's panels: the open file's path and the date.
class TestStatusBar : public Form1Fixture
{
    Q_OBJECT

    ElidedPanel *pathPanel() const { return child<ElidedPanel>("BarPanel2"); }

private slots:
    void init() { showNewWindow(); }

    void cleanup() { closeWindow(); }

    // The window does not grow for a note: one cut at its edge is read whole
    // in the bar's tooltip and by screen readers, until the note goes.
    void aCutNoteStaysReachable()
    {
        openThroughMenu(copyFixture(twoSections));
        QGuiApplication::clipboard()->setText(QStringLiteral("bleu ") + QString(200, u'x'));
        action("pasteColor")->trigger();
        QStatusBar *bar = form->statusBar();
        const QString note = bar->currentMessage();
        QVERIFY(!note.isEmpty());
        QCOMPARE(bar->toolTip(), note);
        QCOMPARE(bar->accessibleDescription(), note);
        bar->clearMessage();
        QCOMPARE(bar->toolTip(), QString());
        QCOMPARE(bar->accessibleDescription(), QString());
    }

    // A path too long for the panel is cut in the middle: its file name stays
    // in sight, the whole path is in the tooltip and the window keeps its size.
    void longPathElidesInTheMiddle()
    {
        const QString folder = dir->filePath(QString(60, u'd') + u'/' + QString(60, u'e'));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/couleurs-du-bureau.ini");
        writeBytes(path, "\r\n\r\n[A]\r\nx=1, 2, 3, 4\r\n");  // in the program's own layout
        const QSize windowSize = form->size();

        openThroughMenu(path);

        QCOMPARE(pathPanel()->text(), QStringLiteral("Fichier: ") + path);
        QCOMPARE(pathPanel()->toolTip(), QStringLiteral("Fichier: ") + path);
        const QString shown = pathPanel()->shownText();
        QVERIFY2(shown.contains(u'…'), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("Fichier")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("couleurs-du-bureau.ini")), qPrintable(shown));
        QVERIFY(pathPanel()->fontMetrics().horizontalAdvance(shown) <= pathPanel()->contentsRect().width());
        QCOMPARE(form->size(), windowSize);
    }

    void shortTextShowsWhole() { QCOMPARE(pathPanel()->shownText(), QStringLiteral("Prêt")); }

    // The date follows midnight with one single-shot timer set to fire just after it.
    void datePanelWakesAtMidnight()
    {
        const auto *date = child<DatePanel>("BarPanel3");
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(date->text(), QLocale(QLocale::French).toString(now.date(), QLocale::ShortFormat));
        const auto *midnight = date->findChild<QTimer *>(QStringLiteral("midnightTimer"));
        QVERIFY(midnight);
        const QTimer &timer = *midnight;
        QVERIFY(timer.isActive());
        QVERIFY(timer.isSingleShot());
        const qint64 toMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
        QVERIFY2(
            timer.remainingTime() >= toMidnight - 2000 && timer.remainingTime() <= toMidnight + 3000,
            qPrintable(QStringLiteral("%1 ms left, %2 ms to midnight").arg(timer.remainingTime()).arg(toMidnight)));
        const QList<QTimer *> timers = form->findChildren<QTimer *>();
        for (const QTimer *other : timers)
            QVERIFY2(!other->isActive() || other == &timer || other->isSingleShot(), qPrintable(other->objectName()));
    }
};

QTEST_MAIN(TestStatusBar)
#include "test_statusbar.moc"
