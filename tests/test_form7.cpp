/*
 * Drives a Form7 box shown over a one-button main window with simulated mouse, keyboard and
 * accessibility input. It checks that the box blocks the main window until dismissed, that its
 * link label highlights and opens a mail link, and that its controls fit. init() builds a fresh
 * main window and box for every test and gives the box an opener lambda that records each URL in
 * m_opened and returns m_openerWorks, so no test launches a mail program; cleanup() deletes both.
 * Widgets are found only by object name (Command1, Label1, Label2, mailFailure), so renaming them
 * in Form7 breaks these lookups.
 */
#include "form7.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using WayOut = void (*)(Form7 *);
// Registers the function-pointer type so addColumn and QFETCH can carry one way of dismissing the
// box per data row; the lambdas in the data function capture nothing, which is what lets them
// convert to this plain pointer.
Q_DECLARE_METATYPE(WayOut)

class TestForm7 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mainWindowTakesNoInputWhileOpen_data();
    void mainWindowTakesNoInputWhileOpen();
    void linkLightsUpUnderPointer();
    void clickOnLinkOpensMailToAuthor();
    void failedMailLinkShowsAddressToCopy();
    void boxStaysAboveMainWindow();
    void controlsFitInsideBox();
    void linkWorksFromTheKeyboard_data();
    void linkWorksFromTheKeyboard();
    void linkIsALinkToScreenReaders();

private:
    // Looked up again on every call and nullptr if no child has that name; callers dereference the
    // result, so m_box must still be alive.
    QLabel *link() const { return m_box->findChild<QLabel *>(QStringLiteral("Label2")); }

    std::unique_ptr<QWidget> m_mainWindow;
    QPushButton *m_mainButton = nullptr;
    // A QPointer becomes null once the box is destroyed, which lets
    // mainWindowTakesNoInputWhileOpen tell a deleted box from a hidden one.
    QPointer<Form7> m_box;
    QList<QUrl> m_opened;
    // Returned by the opener lambda as the outcome of opening; init resets it to true, and
    // failedMailLinkShowsAddressToCopy sets it false to reach the failure path.
    bool m_openerWorks = true;
};

// A stand-in main window with one button, and the box shown over it; links
// are recorded instead of opened.
void TestForm7::init()
{
    m_mainWindow = std::make_unique<QWidget>();
    m_mainButton = new QPushButton(QStringLiteral("Ouvrir"), m_mainWindow.get());
    m_mainWindow->show();
    m_opened.clear();
    m_openerWorks = true;
    // The lambda captures this, so the box must not outlive the fixture; the main window given
    // here is what boxStaysAboveMainWindow expects as transient parent.
    m_box = new Form7(m_mainWindow.get(), [this](const QUrl &url) {
        m_opened.append(url);
        return m_openerWorks;
    });
    m_box->show();
    // Later hover and click tests send events by position, which needs the box mapped on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
}

void TestForm7::cleanup()
{
    // Deleted before the main window it was shown over; if a test already closed and destroyed it,
    // the QPointer is null and nothing is deleted.
    delete m_box;
    m_mainWindow.reset();
}

void TestForm7::mainWindowTakesNoInputWhileOpen_data()
{
    QTest::addColumn<WayOut>("wayOut");

    QTest::newRow("OK") << WayOut([](Form7 *box) {
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    });
    QTest::newRow("Enter on OK") << WayOut([](Form7 *box) { QTest::keyClick(box, Qt::Key_Return); });
    QTest::newRow("close box") << WayOut([](Form7 *box) { box->close(); });
    QTest::newRow("Escape") << WayOut([](Form7 *box) { QTest::keyClick(box, Qt::Key_Escape); });
}

void TestForm7::mainWindowTakesNoInputWhileOpen()
{
    QFETCH(WayOut, wayOut);
    QSignalSpy clicked(m_mainButton, &QPushButton::clicked);

    // Blocking is checked both ways: the window reports itself disabled, and a real click on its
    // button emits nothing.
    QVERIFY(!m_mainWindow->isEnabled());
    QTest::mouseClick(m_mainButton, Qt::LeftButton);
    QVERIFY(clicked.isEmpty());

    wayOut(m_box);
    // Re-enabling is checked right after wayOut returns, while deletion may come later from the
    // event loop, hence QTRY only for the box.
    QVERIFY(m_mainWindow->isEnabled());
    QTRY_VERIFY(!m_box);  // gone, not merely hidden
    QTest::mouseClick(m_mainButton, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
}

void TestForm7::linkLightsUpUnderPointer()
{
    // Reads the WindowText role, which the box must switch between black and pure blue (0, 0, 255)
    // as the pointer enters and leaves the link.
    const auto linkColour = [this] { return link()->palette().color(QPalette::WindowText); };
    QCOMPARE(linkColour(), QColor(Qt::black));

    QTest::mouseMove(link(), link()->rect().center());
    QTRY_COMPARE(linkColour(), QColor(0, 0, 255));

    // A point two pixels inside the box's top-right corner leaves the link without leaving the
    // box.
    QTest::mouseMove(m_box, QPoint(m_box->width() - 2, 2));
    QTRY_COMPARE(linkColour(), QColor(Qt::black));
}

void TestForm7::clickOnLinkOpensMailToAuthor()
{
    // A click on the other label, a click on an empty corner and a press whose release lands
    // outside the link at (-20, -20) must each open nothing.
    QTest::mouseClick(m_box->findChild<QLabel *>(QStringLiteral("Label1")), Qt::LeftButton);
    QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(m_box->width() - 2, 2));
    QTest::mousePress(link(), Qt::LeftButton);
    QTest::mouseRelease(link(), Qt::LeftButton, {}, QPoint(-20, -20));  // slid off first
    QVERIFY(m_opened.isEmpty());

    // Only a full press and release on the link opens, and exactly once.
    QTest::mouseClick(link(), Qt::LeftButton);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("mailto:contact@kelvracolor.example"))});
}

void TestForm7::failedMailLinkShowsAddressToCopy()
{
    QTest::mouseClick(link(), Qt::LeftButton);
    QVERIFY(!m_box->findChild<QMessageBox *>());

    // With the opener reporting failure, the box must create a child message box named mailFailure
    // whose text holds the address and can be selected by mouse.
    m_openerWorks = false;
    QTest::mouseClick(link(), Qt::LeftButton);
    auto *failure = m_box->findChild<QMessageBox *>(QStringLiteral("mailFailure"));
    QVERIFY(failure);
    QTRY_VERIFY(failure->isVisible());
    QVERIFY(failure->text().contains(QStringLiteral("contact@kelvracolor.example")));
    QVERIFY(failure->textInteractionFlags() & Qt::TextSelectableByMouse);
    failure->accept();
    // Accepting must also remove it from the box's children.
    QTRY_VERIFY(!m_box->findChild<QMessageBox *>());
}

// A click on the main window cannot bring it above the box: the box is its
// transient window and holds the input of every other window.
void TestForm7::boxStaysAboveMainWindow()
{
    QVERIFY(m_box->windowHandle());
    QCOMPARE(m_box->windowHandle()->transientParent(), m_mainWindow->windowHandle());
    QCOMPARE(m_box->windowModality(), Qt::ApplicationModal);
    QVERIFY(!m_box->isHidden());  // shown without waiting: init() went on past show()
}

// Nothing cut off: every control lies inside the box, and labels show their whole text.
void TestForm7::controlsFitInsideBox()
{
    // Direct children only, so their geometry is in the box's own coordinates and compares
    // directly with rect().
    const QList<QWidget *> controls = m_box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QVERIFY(!controls.isEmpty());
    for (const QWidget *control : controls) {
        QVERIFY2(m_box->rect().contains(control->geometry()), qPrintable(control->objectName()));
        // Pixmap labels skip the width check, since their size hint comes from the image rather
        // than from text.
        if (const auto *label = qobject_cast<const QLabel *>(control); label && label->pixmap().isNull())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(control->objectName()));
    }
}

void TestForm7::linkWorksFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// Tab reaches the link, which then shows the hover colour; Return or Space
// opens it, and the box stays open.
void TestForm7::linkWorksFromTheKeyboard()
{
    QFETCH(int, key);
    // Tab moves focus only inside the active window; once active, the default button Command1
    // holds focus.
    QApplication::setActiveWindow(m_box);
    QVERIFY(QTest::qWaitForWindowActive(m_box));
    QCOMPARE(QApplication::focusWidget(), m_box->findChild<QPushButton *>(QStringLiteral("Command1")));
    // At most three Tabs, so a focus chain that never reaches the link stops and fails at the
    // comparison below instead of looping.
    for (int tabs = 0; tabs < 3 && QApplication::focusWidget() != link(); ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), link());
    QCOMPARE(link()->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    QTest::keyClick(link(), Qt::Key(key));
    QCOMPARE(m_opened, QList<QUrl>{Form7::mailLink()});
    // The key must go to the link, not dismiss the box the way Return on the default button would.
    QVERIFY(m_box->isVisible());

    // Tabbing away must restore black, as moving the pointer away does.
    QTest::keyClick(link(), Qt::Key_Tab);
    QCOMPARE(link()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

void TestForm7::linkIsALinkToScreenReaders()
{
    // The label must present itself to assistive tools as a focusable Link whose description holds
    // the address, and its press action must reach the same opener as a click.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(link());
    QVERIFY(view);
    QCOMPARE(view->role(), QAccessible::Link);
    QVERIFY(view->state().focusable);
    QVERIFY(view->text(QAccessible::Description).contains(QStringLiteral("contact@kelvracolor.example")));
    QAccessibleActionInterface *actions = view->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_opened, QList<QUrl>{Form7::mailLink()});
}

QTEST_MAIN(TestForm7)
#include "test_form7.moc"
