// The screen pick of the "Palette" menu on a real display and a session bus of
// the test's own: through a fake desktop portal (tests/fake_portal.py), and on
// X11 without one by grabbing the screen, driven by xdotool.

#include "form1fixture.h"
#include "portalcolorpick.h"
#include "screengrab.h"
#include "screenpicker.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QStatusBar>
#include <QUndoStack>

#include <memory>

namespace {

// The fake portal, running for as long as it is held; gone from the bus once dropped.
class FakePortal
{
public:
    // Starts the fake portal script with the answer words as its arguments, then waits for its
    // first whole line. Each wait lasts up to 10 s, and the loop ends when a line is ready or a
    // wait gives up. Any line other than "ready", or none at all, stops the whole run, because no
    // test here can go on without the portal it asked for.
    explicit FakePortal(const QStringList &answer)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{QStringLiteral(KELVRA_TESTS "/fake_portal.py")} + answer);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {}
        if (m_process.readLine().trimmed() != "ready")
            qFatal("the fake portal did not start");
    }
    // Closes the script's input first and waits up to 5 s for it to finish. If it has not
    // finished, it is killed, and the last wait reaps it either way. Waiting until the name has
    // left the bus keeps the next test, which may expect no portal, from still seeing this one.
    ~FakePortal()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!portalOnBus(), 5000);
    }
    // The lines it printed for each PickColor: "PickColor PARENT TOKEN".
    QStringList calls()
    {
        // Waits at most 100 ms for more output, then reads whatever is there. The lines are kept
        // in m_calls because readAll consumes them, so each call returns every line seen so far.
        // The "ready" line was already read by the constructor and is never among them.
        m_process.waitForReadyRead(100);
        const QString all = QString::fromUtf8(m_process.readAll());
        m_calls += all.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return m_calls;
    }

    // Asks the session bus whether anyone owns the portal's well-known name. The destructor uses
    // this, and so does the test that needs no portal at all.
    static bool portalOnBus()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.portal.Desktop"));
    }

private:
    QProcess m_process;
    QStringList m_calls;
};

// Builds the script's "color R G B" answer. Seventeen significant digits let the script read back
// exactly the double given here, so the rounding rows test the picker and not the printing.
QStringList portalColour(double red, double green, double blue)
{
    return {QStringLiteral("color"), QString::number(red, 'g', 17), QString::number(green, 'g', 17),
            QString::number(blue, 'g', 17)};
}

// "xcb" is the name of Qt's X11 platform plugin.
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Returns the first visible top-level ScreenGrabView, or null. A non-null result means an X11 grab
// is in progress.
ScreenGrabView *grabView()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *view = qobject_cast<ScreenGrabView *>(window); view && view->isVisible())
            return view;
    }
    return nullptr;
}

// Blocks until xdotool exits; any non-zero exit status fails the comparison.
void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

}  // namespace

class TestScreenPick : public Form1Fixture
{
    Q_OBJECT

    QUndoStack *history() const { return documentOf(*form).history(); }
    // The form's picker, found by type among its children.
    DesktopScreenPicker *picker() const { return form->findChild<DesktopScreenPicker *>(); }

    // The first entry (10, 20, 30, alpha 40) is current, and the picker knows how it will pick.
    void showEntry(DesktopScreenPicker::Way way)
    {
        showNewWindow();
        QVERIFY(form->openFile(QStringLiteral(KELVRA_FIXTURES "/") + twoSections));
        clickEntry(0);
        QCOMPARE(texts(), QStringList({"10", "20", "30", "40"}));
        // Retried until the timeout, since the picker may not have settled on its way the moment
        // the window shows.
        QTRY_COMPARE(picker()->way(), way);
    }

    // The pick changed nothing, and the item can start another.
    void verifyNothingChanged()
    {
        QCOMPARE(texts(), QStringList({"10", "20", "30", "40"}));
        QCOMPARE(valuesOf(0), QStringList({"10", "20", "30", "40"}));
        QCOMPARE(history()->count(), 0);
        QVERIFY(!form->isWindowModified());
        // Retried: the item comes back enabled only once the pick has ended.
        QTRY_VERIFY(action("screenPick")->isEnabled());
    }

    // Red, green and blue took the colour as one step that undoes and redoes; alpha stayed.
    void verifyOneStepSets(const QColor &expected)
    {
        // The expected texts: red, green and blue from the colour, with alpha kept at the
        // fixture's 40.
        const QStringList picked{QString::number(expected.red()), QString::number(expected.green()),
                                 QString::number(expected.blue()), QStringLiteral("40")};
        // Retried because the colour arrives after trigger() returns.
        QTRY_COMPARE(valuesOf(0), picked);
        QCOMPARE(texts(), picked);
        QCOMPARE(history()->count(), 1);
        // Undo must put back both the stored values and the shown texts; redo then brings the
        // picked colour back.
        history()->undo();
        QCOMPARE(valuesOf(0), QStringList({"10", "20", "30", "40"}));
        QCOMPARE(texts(), QStringList({"10", "20", "30", "40"}));
        history()->redo();
        QCOMPARE(valuesOf(0), picked);
        QTRY_VERIFY(action("screenPick")->isEnabled());
    }

    // A window of one colour on the X screen, its centre in screen coordinates.
    std::unique_ptr<QWidget> showSwatch(const QColor &colour, QPoint &centre)
    {
        // A frameless top-level window, so its whole 120 by 90 area is the colour. The centre is
        // mapped after it shows, because the window manager may place it elsewhere. At (900, 500)
        // the centre is (959, 544), since rect().center() of 120 by 90 is (59, 44).
        auto swatch = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        swatch->setAutoFillBackground(true);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, colour);
        swatch->setPalette(palette);
        swatch->setGeometry(900, 500, 120, 90);
        swatch->show();
        if (!QTest::qWaitForWindowExposed(swatch.get()))
            qFatal("the swatch did not show");
        // Gives the fill time to reach the screen before anything reads it.
        QTest::qWait(200);  // painted
        centre = swatch->mapToGlobal(swatch->rect().center());
        return swatch;
    }

private slots:
    // Each row starts from a fresh window.
    void cleanup() { closeWindow(); }

    // Each component is scaled by 255, rounded with halves going up, and clamped to 0..255. So
    // 0.331 gives 84.405, which is 84; 127.499 is 127 and 127.501 is 128; 0.4999 is 0; -0.25
    // becomes 0 and 1.5 becomes 255.
    void portalColourSetsEntryInOneStep_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("0.331 is 84.4: 84") << portalColour(0.0, 1.0, 0.331) << QColor(0, 255, 84);
        QTest::newRow("0.5 is 127.5: a half goes up") << portalColour(0.5, 0.5, 0.5) << QColor(128, 128, 128);
        QTest::newRow("just under and over a half")
            << portalColour(127.499 / 255, 127.501 / 255, 0.4999 / 255) << QColor(127, 128, 0);
        QTest::newRow("outside 0 to 1: the nearer end") << portalColour(-0.25, 1.5, 1.0) << QColor(0, 255, 255);
    }

    void portalColourSetsEntryInOneStep()
    {
        QFETCH(QStringList, answer);
        QFETCH(QColor, expected);
        FakePortal portal(answer);
        showEntry(DesktopScreenPicker::Way::Portal);

        action("screenPick")->trigger();

        verifyOneStepSets(expected);
        // With a portal there, no grab window ever opens.
        QVERIFY(!grabView());
        // The parent window the script must report: "x11:" plus the window id in hexadecimal on
        // X11, or "-" elsewhere. The request token must begin with "kelvracolor".
        const QString parent = onX11() ? QStringLiteral("x11:") + QString::number(form->winId(), 16)
                                       : QStringLiteral("-");
        const QStringList calls = portal.calls();
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls[0].startsWith(QStringLiteral("PickColor %1 kelvracolor").arg(parent)), qPrintable(calls[0]));
    }

    // The script's answer, and the status-bar message the picker must leave. A cancel by the user
    // leaves no message; a "nan" component counts as unreadable, just as a missing colour does.
    void portalWithoutColourChangesNothing_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("note");
        const QString failed = QStringLiteral("La couleur n'a pas pu être prise : le portail de bureau ");
        QTest::newRow("cancelled by the user") << QStringList{"cancel"} << QString();
        QTest::newRow("ended otherwise") << QStringList{"end"} << failed + "a mis fin à la demande";
        QTest::newRow("success without a colour") << QStringList{"nocolor"} << failed + "n'a pas donné de couleur lisible";
        QTest::newRow("a colour that is no number")
            << QStringList{"color", "nan", "0", "0"} << failed + "n'a pas donné de couleur lisible";
        QTest::newRow("portal leaves the bus") << QStringList{"vanish"} << failed + "s'est arrêté";
    }

    void portalWithoutColourChangesNothing()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, note);
        FakePortal portal(answer);
        showEntry(DesktopScreenPicker::Way::Portal);

        action("screenPick")->trigger();

        // Waits until the portal has seen the request, so the checks below run after the pick and
        // not before it began.
        QTRY_COMPARE(portal.calls().size(), 1);
        verifyNothingChanged();
        QCOMPARE(form->statusBar()->currentMessage(), note);
    }

    // The portal is still asked, but with no current entry nothing is set. The new window keeps
    // its texts of 0, 0, 0 and 255, and nothing enters the history.
    void portalColourWithoutCurrentEntryChangesNothing()
    {
        FakePortal portal(portalColour(0.0, 1.0, 0.331));
        showNewWindow();
        QVERIFY(!documentOf(*form).hasCurrentEntry());
        QTRY_COMPARE(picker()->way(), DesktopScreenPicker::Way::Portal);

        action("screenPick")->trigger();

        QTRY_COMPARE(portal.calls().size(), 1);
        QTRY_VERIFY(action("screenPick")->isEnabled());
        QCOMPARE(texts(), QStringList({"0", "0", "0", "255"}));
        QCOMPARE(history()->count(), 0);
        QVERIFY(!form->isWindowModified());
    }

    // On X11 the screen can always be grabbed; elsewhere only the portal reads it.
    void withoutPortalItemSaysWhetherItCanPick()
    {
        // No fake portal is held here, so the test's own bus must have no portal at all.
        QVERIFY(!FakePortal::portalOnBus());
        showNewWindow();
        QTRY_COMPARE(picker()->way(), onX11() ? DesktopScreenPicker::Way::Grab : DesktopScreenPicker::Way::None);
        QAction *item = action("screenPick");
        QCOMPARE(item->text(), QStringLiteral("Prendre une couleur à l'&écran"));
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
        // The item is enabled only where the screen can be grabbed.
        QCOMPARE(item->isEnabled(), onX11());
        const QString expected = onX11()
            ? QStringLiteral("Donne à l'entrée courante le rouge, le vert et le bleu d'un point choisi sur l'écran")
            : QStringLiteral("Indisponible : sous Wayland, seul le portail de bureau (xdg-desktop-portal, version 2 "
                             "ou plus) peut lire la couleur de l'écran, et il ne répond pas.");
        QCOMPARE(item->toolTip(), expected);
        QCOMPARE(item->statusTip(), expected);
    }

    // On X11, without a portal or with one too old to pick, a window of a
    // known colour is picked by a click, or by the arrows and Entrée.
    void grabTakesWindowColourInOneStep_data()
    {
        QTest::addColumn<QStringList>("portalAnswer");  // empty: no portal
        QTest::addColumn<QStringList>("keys");          // empty: a click
        QTest::newRow("no portal, click") << QStringList() << QStringList();
        QTest::newRow("portal version 1, click") << QStringList{"--version", "1", "cancel"} << QStringList();
        // The expected colour is still the swatch's, so the arrow keys must leave the point inside
        // its area before Return takes it.
        QTest::newRow("no portal, arrows and Entrée") << QStringList() << QStringList{"Left", "shift+Down", "Return"};
    }

    void grabTakesWindowColourInOneStep()
    {
        QFETCH(QStringList, portalAnswer);
        QFETCH(QStringList, keys);
        // Held in a pointer so the portal, when a row wants one, lives to the end of the test.
        std::unique_ptr<FakePortal> portal;
        if (!portalAnswer.isEmpty())
            portal = std::make_unique<FakePortal>(portalAnswer);
        QPoint centre;
        const std::unique_ptr<QWidget> swatch = showSwatch(QColor(200, 30, 120), centre);
        showEntry(DesktopScreenPicker::Way::Grab);

        action("screenPick")->trigger();
        QTRY_VERIFY(grabView());
        QCOMPARE(grabView()->cursor().shape(), Qt::CrossCursor);
        // The pointer goes to the swatch's centre first; keys are then sent 50 ms apart.
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        if (keys.isEmpty())
            xdotool({"click", "1"});
        else
            xdotool(QStringList{"key", "--delay", "50"} + keys);

        verifyOneStepSets(QColor(200, 30, 120));
        QTRY_VERIFY(!grabView());
        if (portal)
            QVERIFY(portal->calls().isEmpty());
    }

    void grabCancelledChangesNothing_data()
    {
        QTest::addColumn<QStringList>("action");
        QTest::newRow("Échap") << QStringList{"key", "Escape"};
        QTest::newRow("right button") << QStringList{"click", "3"};
    }

    void grabCancelledChangesNothing()
    {
        QFETCH(QStringList, action);
        showEntry(DesktopScreenPicker::Way::Grab);

        this->action("screenPick")->trigger();
        QTRY_VERIFY(grabView());
        // While the grab runs, the item is disabled, so a second pick cannot start.
        QVERIFY(!this->action("screenPick")->isEnabled());
        xdotool(action);

        QTRY_VERIFY(!grabView());
        verifyNothingChanged();
        // A cancelled grab leaves the status bar empty, unlike a portal that failed.
        QVERIFY(form->statusBar()->currentMessage().isEmpty());
    }
};

QTEST_MAIN(TestScreenPick)
#include "test_screenpick.moc"
