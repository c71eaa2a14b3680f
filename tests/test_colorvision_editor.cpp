/*
 * Qt Test suite that drives the main window through the Form1Fixture helpers to check the contrast
 * reference, the ContrastReport window and the simulated colour visions. Each test opens
 * editor-contrasts.ini through the menu, usually makes Blanc the reference, then edits entries by
 * keys, typing, paste, dialogs or undo. It checks the contrast label's visible text and its
 * separate accessible name, the report's rows, order and clipboard copy, and the model's roles.
 * init shows a new window before every test and cleanup closes it, so a reference, a report or a
 * vision setting never outlives its test. Data-driven tests pass Edit closures that capture this
 * and run only inside the test body, after the file is open.
 */
#include "colorvision.h"
#include "contrastlabel.h"
#include "contrastreport.h"
#include "form1fixture.h"
#include "palettepicture.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

#include <functional>

using ColorVision::Vision;
using Edit = std::function<void()>;
// Lets QTest::addColumn<Vision> and QFETCH hold the enum in data rows; without it the simulation
// data table does not compile.
Q_DECLARE_METATYPE(Vision)

namespace {

// Entries of editor-contrasts.ini, against its white "Blanc".
constexpr int blanc = 0;     // 255, 255, 255, no alpha
// Each index is an entry's position in the file, as taken by clickEntry, entryIndex, markOf and
// valuesOf; the ratios in these comments are what the tests expect with Blanc as the reference.
constexpr int gris777 = 1;   // #777777: 4.48 against white
constexpr int gris767 = 2;   // #767676: 4.54
constexpr int noir = 3;      // 21
constexpr int voile = 4;     // black at alpha 128: #7F7F7F over white, 4.00
constexpr int jaune = 5;     // 1.07
const QString contrasts = QStringLiteral("editor-contrasts.ini");

// Reads the Name text the accessibility layer reports, which the labels set apart from their
// visible text; it gives an empty string when the widget has no accessible interface.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(QAccessible::Name) : QString();
}

// Expected seen colours come from the same ColorVision::simulate the program uses, so tests
// compare against the library rather than fixed numbers; QColor::rgb() passes the colour with an
// opaque alpha.
QColor simulated(const QColor &colour, Vision vision)
{
    return QColor::fromRgb(ColorVision::simulate(colour.rgb(), vision));
}

}  // namespace

// The reference entry, the contrast against it, the contrast report and the
// simulated colour visions, in the main window.
class TestColorVisionEditor : public Form1Fixture
{
    Q_OBJECT

    QLabel *contrastLabel() const { return child<QLabel>("ContrastLabel"); }
    // Looked up by object name on each call, so a test always sees the current widget.
    QLabel *visionPanel() const { return child<QLabel>("BarPanelVision"); }
    QLabel *picture1() const { return child<QLabel>("Picture1"); }
    // Empty for every entry that is not the reference; the reference gets a mark in its own role.
    QString markOf(int n) const { return entryIndex(n).data(ColorTableModel::ReferenceMarkRole).toString(); }
    // Null while no report is open; tests that need to see it close keep it in a QPointer.
    ContrastReport *report() const { return form->findChild<ContrastReport *>(); }
    // The report's entries in its order: the first field of each line it copies, below the column names.
    static QStringList rowNames(const ContrastReport &report)
    {
        // SkipEmptyParts drops the empty piece after the trailing newline, so no blank row is
        // counted.
        QStringList lines = report.text().split(u'\n', Qt::SkipEmptyParts);
        // Removes the header line, which starts with "Nom".
        lines.removeFirst();
        for (QString &line : lines)
            line = line.section(u'\t', 0, 0);
        return lines;
    }

    // Opens the white-background file and selects entry n.
    void openContrasts(int n)
    {
        // The entry is clicked after the file is open, so it becomes the current entry of the new
        // document.
        openThroughMenu(copyFixture(contrasts));
        clickEntry(n);
    }

    // Entry n becomes the reference through its menu in the tree, as a right click opens it.
    void compareThroughEntryMenu(int n)
    {
        // Queued with a zero timeout so it runs from the event loop once the context menu has been
        // opened by the emit below; a failing QVERIFY in it returns only from the lambda, and the
        // failure is still recorded.
        QTimer::singleShot(0, this, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            auto *compare = menu->findChild<QAction *>(QStringLiteral("compareWithEntry"));
            QVERIFY(compare);
            // Compares the full label, mnemonic ampersand included.
            QCOMPARE(compare->text(), QStringLiteral("Co&mparer avec cette entrée"));
            compare->trigger();
            menu->close();
        });
        // Scrolling first keeps the row inside the viewport, so visualRect gives a point that lies
        // on the row.
        tree()->scrollTo(entryIndex(n));
        emit tree()->customContextMenuRequested(tree()->visualRect(entryIndex(n)).center());
    }

    void makeReference(int n)
    {
        clickEntry(n);
        // The compare action works on the current entry, which is why the entry is clicked first.
        action("compare")->trigger();
    }

    // Both forms are checked because the spoken text differs: "pour 1" in place of ":1" and a
    // comma before the level.
    void verifyContrast(const QString &shown, const QString &spoken)
    {
        QVERIFY(contrastLabel()->isVisible());
        QCOMPARE(contrastLabel()->text(), shown);
        QCOMPARE(accessibleName(contrastLabel()), spoken);
    }

private slots:
    void init()
    {
        // Every test starts from a new window, so none inherits another's reference or vision.
        showNewActiveWindow();
    }

    void cleanup() { closeWindow(); }

    // Rows map a ratio to its shown and spoken text, with a decimal comma and two decimals. The
    // levels they fix are: below 3 insufficient, 3 up to 4.5 large-text AA, 4.5 up to 7 AA, 7 and
    // above AAA.
    void contrastIsWrittenInFrench_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("#777777 on white") << 4.478 << "Contraste 4,48:1 AA grand texte"
                                          << "Contraste 4,48 pour 1, AA grand texte";
        QTest::newRow("black on white") << 21.0 << "Contraste 21,00:1 AAA" << "Contraste 21,00 pour 1, AAA";
        QTest::newRow("equal colours") << 1.0 << "Contraste 1,00:1 insuffisant" << "Contraste 1,00 pour 1, insuffisant";
        QTest::newRow("AA exactly") << 4.5 << "Contraste 4,50:1 AA" << "Contraste 4,50 pour 1, AA";
        // Rounding to the hundredth would show a threshold the ratio does not reach.
        QTest::newRow("just below AA") << 4.4996 << "Contraste 4,49:1 AA grand texte"
                                       << "Contraste 4,49 pour 1, AA grand texte";
        // 6.999 would round to 7,00, a figure that reads as AAA; it is shown as 6,99 beside AA.
        QTest::newRow("just below AAA") << 6.999 << "Contraste 6,99:1 AA" << "Contraste 6,99 pour 1, AA";
        QTest::newRow("just below 3") << 2.9951 << "Contraste 2,99:1 insuffisant"
                                      << "Contraste 2,99 pour 1, insuffisant";
        // Away from a threshold the figure rounds normally: 5.126 gives 5,13.
        QTest::newRow("rounds up within a level") << 5.126 << "Contraste 5,13:1 AA" << "Contraste 5,13 pour 1, AA";
    }

    void contrastIsWrittenInFrench()
    {
        QFETCH(double, ratio);
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        QCOMPARE(contrastText(ratio), shown);
        QCOMPARE(contrastSpoken(ratio), spoken);
    }

    void referenceIsSetMarkedAndCleared_data()
    {
        // Three routes to the same reference: the entry's context menu, the compare action, and
        // Ctrl+Shift+R on the tree.
        QTest::addColumn<Edit>("setReference");
        QTest::newRow("entry menu") << Edit([this] { compareThroughEntryMenu(blanc); });
        QTest::newRow("menu Affichage") << Edit([this] { makeReference(blanc); });
        QTest::newRow("key") << Edit([this] {
            clickEntry(blanc);
            QTest::keyClick(tree(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        });
    }

    void referenceIsSetMarkedAndCleared()
    {
        QFETCH(Edit, setReference);
        openContrasts(gris777);
        // With no reference the label is hidden and both stopComparing and checkContrasts stay
        // disabled.
        QVERIFY(!contrastLabel()->isVisible());
        QVERIFY(!action("stopComparing")->isEnabled());
        QVERIFY(!action("checkContrasts")->isEnabled());

        setReference();
        // The mark appears in ReferenceMarkRole and in the accessible text, while the display text
        // stays "Blanc", so the name itself is not changed.
        QCOMPARE(markOf(blanc), QStringLiteral("(référence)"));
        QCOMPARE(entryIndex(blanc).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Blanc (référence)"));
        QCOMPARE(entryIndex(blanc).data().toString(), QStringLiteral("Blanc"));
        for (int n : {gris777, noir, jaune})
            QVERIFY(markOf(n).isEmpty());
        clickEntry(gris777);
        verifyContrast("Contraste 4,48:1 AA grand texte", "Contraste 4,48 pour 1, AA grand texte");
        // Setting a reference does not mark the document modified.
        QVERIFY(!form->isWindowModified());

        // Stopping clears the mark, hides the label and disables its own action.
        action("stopComparing")->trigger();
        QVERIFY(markOf(blanc).isEmpty());
        QVERIFY(!contrastLabel()->isVisible());
        QVERIFY(!action("stopComparing")->isEnabled());
    }

    // Another file has other entries: the reference does not carry over, even
    // when the new file has no node where it stood.
    void openingAFileClearsTheReference()
    {
        openContrasts(gris777);
        makeReference(jaune);
        // Attached before the next file is opened, so the model's signals during the swap are
        // checked; QtTest mode turns any violation into a test failure.
        QAbstractItemModelTester tester(tree()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        openThroughMenu(copyFixture(twoSections));
        // twoSections has fewer nodes than the position Jaune held, so a reference kept by
        // position would point past the end.
        QCOMPARE(documentOf(*form).table().nodeCount(), 6);  // Jaune stood at node 7
        for (int n = 0; n < 4; ++n)
            QVERIFY(markOf(n).isEmpty());
        QVERIFY(!contrastLabel()->isVisible());
        QVERIFY(!action("checkContrasts")->isEnabled());
    }

    void contrastFollowsEveryEdit_data()
    {
        QTest::addColumn<Edit>("edit");
        // Left on each slider takes 119 (0x77) to 118, giving #767676.
        QTest::newRow("sliders") << Edit([this] {
            for (int n = 1; n <= 3; ++n)
                QTest::keyClick(slider(n), Qt::Key_Left);
        });
        QTest::newRow("typing") << Edit([this] {
            for (int n = 1; n <= 3; ++n)
                typeInto(text(n), QStringLiteral("118"));
        });
        // One paste of a whole hex colour into the first field sets all three channels.
        QTest::newRow("paste") << Edit([this] {
            QGuiApplication::clipboard()->setText(QStringLiteral("#767676"));
            text(1)->setFocus();
            QTest::keyClick(text(1), Qt::Key_V, Qt::ControlModifier);
        });
        QTest::newRow("colour dialog") << Edit([this] {
            // The colour answer queued here is what the win action's colour dialog is expected to
            // return for the current entry.
            dialogs.colorAnswers << QColor(0x76, 0x76, 0x76);
            action("win")->trigger();
        });
        // One undo of the three typed edits leaves blue at 119; three undos go back to #777777 and
        // its 4.48, and three redos must bring the final #767676 back.
        QTest::newRow("undo then redo") << Edit([this] {
            typeInto(text(1), QStringLiteral("118"));
            typeInto(text(2), QStringLiteral("118"));
            typeInto(text(3), QStringLiteral("118"));
            action("undo")->trigger();
            QCOMPARE(valuesOf(gris777).mid(0, 3), QStringList({"118", "118", "119"}));
            action("undo")->trigger();
            action("undo")->trigger();
            verifyContrast("Contraste 4,48:1 AA grand texte", "Contraste 4,48 pour 1, AA grand texte");
            for (int step = 0; step < 3; ++step)
                action("redo")->trigger();
        });
    }

    // From #777777 to #767676 on white: from AA large text to AA.
    void contrastFollowsEveryEdit()
    {
        QFETCH(Edit, edit);
        openContrasts(gris777);
        makeReference(blanc);
        clickEntry(gris777);
        verifyContrast("Contraste 4,48:1 AA grand texte", "Contraste 4,48 pour 1, AA grand texte");
        edit();
        // Every route must end on 118, 118, 118 before the contrast is checked.
        QCOMPARE(valuesOf(gris777).mid(0, 3), QStringList({"118", "118", "118"}));
        verifyContrast("Contraste 4,54:1 AA", "Contraste 4,54 pour 1, AA");
    }

    // The contrast is that of what the preview shows: the colour at its alpha
    // over the reference; the reference's own edits count too.
    void contrastIsOfTheColourOverTheReference()
    {
        // Voile is black at alpha 128, seen as #7F7F7F over white, hence 4.00.
        openContrasts(voile);
        makeReference(blanc);
        clickEntry(voile);
        verifyContrast("Contraste 4,00:1 AA grand texte", "Contraste 4,00 pour 1, AA grand texte");
        // Field 4 is the alpha: 255 makes Voile opaque black, 21 against white.
        typeInto(text(4), QStringLiteral("255"));
        verifyContrast("Contraste 21,00:1 AAA", "Contraste 21,00 pour 1, AAA");

        // The reference compared with itself gives 1.00.
        clickEntry(blanc);
        verifyContrast("Contraste 1,00:1 insuffisant", "Contraste 1,00 pour 1, insuffisant");
        // Turning the reference black moves every figure: Noir now also gives 1.00.
        for (int n = 1; n <= 3; ++n)
            typeInto(text(n), QStringLiteral("0"));
        clickEntry(noir);
        verifyContrast("Contraste 1,00:1 insuffisant", "Contraste 1,00 pour 1, insuffisant");
        clickEntry(gris777);
        // The expected text comes from contrastRatio on the new black reference rather than from a
        // fixed figure.
        QCOMPARE(contrastLabel()->text(), contrastText(ColorVision::contrastRatio(0x777777, 0x000000)));
    }

    // An alpha of 0 means "no alpha" the moment it is typed: the preview is
    // opaque, and the title and the report give the same figure.
    void typedAlphaOfZeroMeansNoAlpha()
    {
        openContrasts(voile);
        makeReference(blanc);
        // The report is opened before the edit so that its row must follow it.
        action("checkContrasts")->trigger();
        clickEntry(voile);
        typeInto(text(4), QStringLiteral("0"));
        QTest::keyClick(text(4), Qt::Key_Return);

        // The stored alpha stays "0" while the preview draws opaque.
        QCOMPARE(valuesOf(voile).value(3), QStringLiteral("0"));
        QCOMPARE(preview()->opacity(), 255);
        verifyContrast("Contraste 21,00:1 AAA", "Contraste 21,00 pour 1, AAA");
        const auto *list = report()->findChild<QTreeWidget *>(QStringLiteral("contrastList"));
        const QList<QTreeWidgetItem *> rows = list->findItems(QStringLiteral("Voile"), Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        // Column 3 of the report holds the same 21,00 as the label.
        QCOMPARE(rows.first()->text(3), QStringLiteral("21,00:1"));
    }

    void reportListsEntriesLowestFirst_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Copier") << false;
        QTest::newRow("Ctrl+C") << true;
    }

    // Lowest first, those below AA in bold, the reference itself left out.
    void reportListsEntriesLowestFirst()
    {
        // Both copy routes must put the same text on the clipboard.
        QFETCH(bool, byKey);
        openContrasts(gris777);
        makeReference(blanc);
        action("checkContrasts")->trigger();
        QVERIFY(report());
        auto *list = report()->findChild<QTreeWidget *>(QStringLiteral("contrastList"));
        QStringList names;
        QList<bool> bold;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            names << list->topLevelItem(row)->text(0);
            bold << list->topLevelItem(row)->font(3).bold();
        }
        // Sorted by contrast ascending, without Blanc.
        QCOMPARE(names, QStringList({"Jaune", "Voile", "Gris 777", "Gris 767", "Noir"}));
        // Bold marks the three entries below 4.5: Jaune, Voile and Gris 777.
        QCOMPARE(bold, QList<bool>({true, true, true, false, false}));

        // Cleared first so text left from an earlier copy cannot pass the check.
        QGuiApplication::clipboard()->clear();
        if (byKey) {
            // Ctrl+C goes to the list only once the report window is active.
            QApplication::setActiveWindow(report());
            QVERIFY(QTest::qWaitForWindowActive(report()));
            QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        } else {
            report()->findChild<QPushButton *>(QStringLiteral("copyContrasts"))->click();
        }
        // Tab-separated rows under a header, each ending in a newline; Voile's seen colour is the
        // composite #7F7F7F, not its stored black.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Nom\tSection\tCouleur vue\tContraste\tNiveau\n"
                                "Jaune\tTexte\t#FFFF00\t1,07:1\tinsuffisant\n"
                                "Voile\tTexte\t#7F7F7F\t4,00:1\tAA grand texte\n"
                                "Gris 777\tFond\t#777777\t4,48:1\tAA grand texte\n"
                                "Gris 767\tFond\t#767676\t4,54:1\tAA\n"
                                "Noir\tTexte\t#000000\t21,00:1\tAAA\n"));
    }

    void reportChoiceSelectsTheEntry_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("double click") << false;
        QTest::newRow("Entrée") << true;
    }

    void reportChoiceSelectsTheEntry()
    {
        QFETCH(bool, byKey);
        openContrasts(gris777);
        makeReference(blanc);
        action("checkContrasts")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(report()));
        auto *list = report()->findChild<QTreeWidget *>(QStringLiteral("contrastList"));
        // Row 1 is Voile because the list starts lowest first, after Jaune.
        QTreeWidgetItem *voileRow = list->topLevelItem(1);
        QCOMPARE(voileRow->text(0), QStringLiteral("Voile"));
        const QPoint at = list->visualItemRect(voileRow).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        // makeReference left Blanc current; a single click in the report must not change that.
        QCOMPARE(documentOf(*form).currentEntry(), blanc);  // a single click chooses nothing
        // Set so that a key or click that pressed the copy button would show up as a changed
        // clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("gardé"));
        if (byKey)
            QTest::keyClick(list, Qt::Key_Return);
        else
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);

        QCOMPARE(tree()->currentIndex(), entryIndex(voile));
        QCOMPARE(documentOf(*form).currentEntry(), voile);
        // The fields show Voile: black with alpha 128.
        QCOMPARE(texts(), QStringList({"0", "0", "0", "128"}));
        // Choosing presses no button: the clipboard and the report stay.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("gardé"));
        QVERIFY(report() && report()->isVisible());
    }

    // A click on a heading sorts by that column, figures as numbers; the
    // colour column says it is the colour as seen over the reference.
    void reportSortsByTheHeadingClicked()
    {
        openContrasts(gris777);
        makeReference(blanc);
        action("checkContrasts")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(report()));
        auto *list = report()->findChild<QTreeWidget *>(QStringLiteral("contrastList"));
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("Couleur vue"));
        // Collects column n in the list's present row order.
        const auto column = [list](int n) {
            QStringList texts;
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                texts << list->topLevelItem(row)->text(n);
            return texts;
        };
        QHeaderView *header = list->header();
        // Clicks the middle of section n, in the header viewport's coordinates.
        const auto clickHeading = [header](int n) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(n) + header->sectionSize(n) / 2,
                                     header->height() / 2));
        };
        clickHeading(0);
        // Names sort alphabetically.
        QCOMPARE(column(0), QStringList({"Gris 767", "Gris 777", "Jaune", "Noir", "Voile"}));
        clickHeading(3);
        // Ratios sort as numbers: as text "21,00:1" would come after "1,07:1".
        QCOMPARE(column(3), QStringList({"1,07:1", "4,00:1", "4,48:1", "4,54:1", "21,00:1"}));
        // A second click on the same heading reverses the order.
        clickHeading(3);
        QCOMPARE(column(3), QStringList({"21,00:1", "4,54:1", "4,48:1", "4,00:1", "1,07:1"}));
    }

    // An edit made while the report is open shows in it, its row still chosen;
    // clearing the reference closes it.
    void reportFollowsTheDocument()
    {
        openContrasts(jaune);
        makeReference(blanc);
        action("checkContrasts")->trigger();
        QPointer<ContrastReport> open = report();
        auto *list = open->findChild<QTreeWidget *>(QStringLiteral("contrastList"));
        // The Jaune row is made current so it can be checked after the rebuild.
        list->setCurrentItem(list->topLevelItem(0));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Jaune"));
        clickEntry(jaune);
        // Setting all three channels to 0 makes Jaune black, 21 against white, so its row moves to
        // the end.
        typeInto(text(3), QStringLiteral("0"));
        typeInto(text(2), QStringLiteral("0"));
        typeInto(text(1), QStringLiteral("0"));
        QCOMPARE(rowNames(*open).constLast(), QStringLiteral("Jaune"));
        // The rebuild keeps the current item on the same entry even though its row moved.
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Jaune"));  // still chosen, now last
        action("stopComparing")->trigger();
        // QTRY_VERIFY keeps processing events until the QPointer is null, since the report may be
        // deleted only later.
        QTRY_VERIFY(!open);
    }

    // A deleted entry leaves the report; undoing brings it back.
    void reportFollowsDeletes()
    {
        openContrasts(jaune);
        makeReference(blanc);
        action("checkContrasts")->trigger();
        QPointer<ContrastReport> open = report();
        // Reads through the QPointer on each call, so every check sees the report as it now is.
        const auto names = [&open] { return rowNames(*open); };
        clickEntry(jaune);
        tree()->setFocus();
        // Delete acts on the tree, so it needs focus.
        QTest::keyClick(tree(), Qt::Key_Delete);
        QCOMPARE(names(), QStringList({"Voile", "Gris 777", "Gris 767", "Noir"}));
        // Undo is sent to the window, not to the tree.
        QTest::keySequence(form.get(), QKeySequence::Undo);
        QCOMPARE(names(), QStringList({"Jaune", "Voile", "Gris 777", "Gris 767", "Noir"}));
    }

    void reportRebuildsOncePerEdit_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<Edit>("edit");
        // Noir is clicked and Jaune added to the selection, so one paste changes two entries in a
        // single edit.
        const Edit paste([this] {
            clickEntry(noir);
            tree()->selectionModel()->select(entryIndex(jaune), QItemSelectionModel::Select);
            QGuiApplication::clipboard()->setText(QStringLiteral("#767676"));
            QTest::keySequence(tree(), QKeySequence(Qt::CTRL | Qt::Key_V));
        });
        // Alt+Down moves Blanc, the reference, one place down.
        const Edit moveReference([this] {
            clickEntry(blanc);
            QTest::keyClick(tree(), Qt::Key_Down, Qt::AltModifier);
        });
        const Edit remove([this] {
            clickEntry(jaune);
            QTest::keyClick(tree(), Qt::Key_Delete);
        });
        // The reference's own red changes, which changes every ratio in the report.
        const Edit typeReference([this] {
            clickEntry(blanc);
            QTest::keyClick(slider(1), Qt::Key_Left);
        });
        // Each edit runs once without a filter and once with the tree filtered on "n".
        for (const QString &filter : {QString(), QStringLiteral("n")}) {
            const QString under = filter.isEmpty() ? QString() : QStringLiteral(", filtered");
            QTest::addRow("a colour pasted on two entries%s", qPrintable(under)) << filter << paste;
            QTest::addRow("the reference moved down%s", qPrintable(under)) << filter << moveReference;
            QTest::addRow("an entry deleted%s", qPrintable(under)) << filter << remove;
            QTest::addRow("the reference's red one step down%s", qPrintable(under)) << filter << typeReference;
        }
    }

    // The report is built again once per edit and once per undo, whatever the
    // edit's steps; moving the reference keeps it open.
    void reportRebuildsOncePerEdit()
    {
        QFETCH(QString, filter);
        QFETCH(Edit, edit);
        // The file opens with Blanc current, so makeReference makes Blanc the reference.
        openContrasts(blanc);
        makeReference(blanc);
        action("checkContrasts")->trigger();
        QPointer<ContrastReport> open = report();
        // Counts model resets of the report's list; each reset is one rebuild.
        QSignalSpy rebuilt(open->findChild<QTreeWidget *>(QStringLiteral("contrastList"))->model(),
                           &QAbstractItemModel::modelReset);
        if (!filter.isEmpty()) {
            // Find shows the filter field, which receives the filter text.
            QTest::keySequence(form.get(), QKeySequence::Find);
            QTest::keyClicks(child<QLineEdit>("Filtre"), filter);
        }
        tree()->setFocus();
        edit();
        QVERIFY(open && open->isVisible());
        // One reset for the whole edit, however many entries or steps it touches.
        QCOMPARE(rebuilt.size(), 1);
        QTest::keySequence(form.get(), QKeySequence::Undo);
        QVERIFY(open && open->isVisible());
        // The undo brings exactly one more rebuild.
        QCOMPARE(rebuilt.size(), 2);
    }

    void simulationChangesNothingStored_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<Vision>("vision");
        QTest::addColumn<QString>("name");
        QTest::newRow("protanopia") << QByteArray("visionProtanopia") << Vision::Protanopia << "Protanopie";
        QTest::newRow("deuteranopia") << QByteArray("visionDeuteranopia") << Vision::Deuteranopia << "Deutéranopie";
        QTest::newRow("tritanopia") << QByteArray("visionTritanopia") << Vision::Tritanopia << "Tritanopie";
        QTest::newRow("achromatopsia") << QByteArray("visionAchromatopsia") << Vision::Achromatopsia
                                       << "Achromatopsie";
    }

    // Swatches, preview, sample picture and palettes are drawn as seen; the
    // table, the fields, the history and the modified marker stay.
    void simulationChangesNothingStored()
    {
        QFETCH(QByteArray, item);
        QFETCH(Vision, vision);
        QFETCH(QString, name);
        openContrasts(jaune);
        // The sample picture as it looks in normal vision, for comparison later.
        const QImage sample = picture1()->pixmap().toImage();
        const QList<QStringList> before = {valuesOf(blanc), valuesOf(jaune), valuesOf(voile)};
        QAbstractItemModelTester tester(tree()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        action(item.constData())->trigger();
        QVERIFY(action(item.constData())->isChecked());
        // Entry values are unchanged by switching the vision.
        QCOMPARE((QList<QStringList>{valuesOf(blanc), valuesOf(jaune), valuesOf(voile)}), before);
        // The fields keep Jaune's true values, alpha included.
        QCOMPARE(texts(), QStringList({"255", "255", "0", "255"}));
        QVERIFY(!form->isWindowModified());
        QVERIFY(!documentOf(*form).history()->canUndo());
        // DecorationRole keeps the stored colour; only SeenColorRole carries the simulated one.
        QCOMPARE(entryIndex(jaune).data(Qt::DecorationRole).value<QColor>(), QColor(255, 255, 0));
        QCOMPARE(entryIndex(jaune).data(ColorTableModel::SeenColorRole).value<QColor>(),
                 simulated(QColor(255, 255, 0), vision));
        QCOMPARE(preview()->backgroundColor(), QColor(255, 255, 0));
        // Grabs the Jaune row as painted and counts pixels in the simulated colour, and requires
        // that no pixel is pure yellow.
        const QImage row = tree()->viewport()->grab(tree()->visualRect(entryIndex(jaune))).toImage();
        int seenPixels = 0;
        for (int y = 0; y < row.height(); ++y) {
            for (int x = 0; x < row.width(); ++x) {
                seenPixels += QColor(row.pixel(x, y)) == simulated(QColor(255, 255, 0), vision);
                QVERIFY(QColor(row.pixel(x, y)) != QColor(255, 255, 0));
            }
        }
        QVERIFY2(seenPixels >= 16, "the painted swatch is drawn as seen");
        const QImage shownSample = picture1()->pixmap().toImage();
        // The sample's top-left pixel is shown as the simulation of its normal-vision colour.
        QCOMPARE(QColor(shownSample.pixel(0, 0)), simulated(sample.pixel(0, 0), vision));
        const QImage palette = child<QWidget>("Picture2")->grab().toImage();
        // Pixel (1, 1) of the palette picture is red in normal vision, which the palette picking
        // test relies on.
        QCOMPARE(QColor(palette.pixel(1, 1)), simulated(Qt::red, vision));
        QVERIFY(visionPanel()->isVisible());
        QCOMPARE(visionPanel()->text(), QStringLiteral("Vision : ") + name);
        QCOMPARE(accessibleName(visionPanel()), QStringLiteral("Vision simulée : ") + name);

        // Back to normal vision the panel hides, the sample picture comes back exactly, and the
        // seen colour equals the stored one.
        action("visionNormal")->trigger();
        QVERIFY(!visionPanel()->isVisible());
        QCOMPARE(picture1()->pixmap().toImage(), sample);
        QCOMPARE(entryIndex(jaune).data(ColorTableModel::SeenColorRole).value<QColor>(), QColor(255, 255, 0));
    }

    // Red looks dark yellow to a deuteranope, but picking it gives red.
    void palettePickUnderSimulationTakesTheTrueColour()
    {
        openContrasts(gris777);
        action("visionDeuteranopia")->trigger();
        auto *picture2 = child<QWidget>("Picture2");
        // The palette pixel is drawn in its simulated colour, so it no longer reads as red.
        QVERIFY(QColor(picture2->grab().toImage().pixel(1, 1)) != QColor(Qt::red));
        QTest::mousePress(picture2, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseRelease(picture2, Qt::LeftButton, {}, QPoint(1, 1));
        // The pick gives the true colour, 255, 0, 0, both in the fields and in the stored entry.
        QCOMPARE(texts().mid(0, 3), QStringList({"255", "0", "0"}));
        QCOMPARE(valuesOf(gris777).mid(0, 3), QStringList({"255", "0", "0"}));
        QCOMPARE(preview()->backgroundColor(), QColor(Qt::red));
    }

    // The reference's colour lies under the preview in place of the sample
    // picture: black at alpha 128 over white is seen mid grey.
    void previewLiesOverTheReference()
    {
        openContrasts(voile);
        // Without a reference there is nothing to lie under the preview, so the action is
        // disabled.
        QVERIFY(!action("previewOverReference")->isEnabled());
        const QImage sample = picture1()->pixmap().toImage();
        makeReference(blanc);
        clickEntry(voile);

        action("previewOverReference")->trigger();
        QVERIFY(action("previewOverReference")->isChecked());
        const QImage under = picture1()->pixmap().toImage();
        // The picture keeps the sample's size, filled with the reference's white at the corners
        // and the middle.
        QCOMPARE(under.size(), sample.size());
        for (const QPoint &at : {QPoint(0, 0), QPoint(75, 40), QPoint(under.width() - 1, under.height() - 1)})
            QCOMPARE(QColor(under.pixel(at)), QColor(Qt::white));
        const QRect area(picture1()->mapTo(form.get(), QPoint()), picture1()->size());
        // The composited window at (75, 40): black at alpha 128 over white is 127 on each channel,
        // and a difference of 1 is accepted.
        const QColor seen = form->grab(area).toImage().pixel(75, 40);
        for (int channel : {seen.red(), seen.green(), seen.blue()})
            QVERIFY2(qAbs(channel - 127) <= 1, qPrintable(seen.name()));

        // Unchecking brings the sample picture back.
        action("previewOverReference")->trigger();
        QCOMPARE(picture1()->pixmap().toImage(), sample);
        action("previewOverReference")->trigger();
        // Stopping the comparison while the preview lies over the reference disables the action
        // and brings the sample back too.
        action("stopComparing")->trigger();
        QVERIFY(!action("previewOverReference")->isEnabled());
        QCOMPARE(picture1()->pixmap().toImage(), sample);
    }

    // The contrast and the vision show whole, in the window as it was laid out.
    void contrastAndVisionShowWhole()
    {
        // Size kept so the window can be shown not to grow to fit the panels.
        const QSize size = form->size();
        openContrasts(gris777);
        makeReference(blanc);
        clickEntry(gris777);
        action("visionDeuteranopia")->trigger();
        // Lets the layout settle before geometries are read.
        QCoreApplication::processEvents();
        for (QLabel *panel : {contrastLabel(), visionPanel()}) {
            QVERIFY(panel->isVisible());
            // The contents must be at least as wide as the text, so it is not clipped or cut.
            QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
                     qPrintable(panel->text()));
            QVERIFY(panel->parentWidget()->rect().contains(panel->geometry()));
        }
        // Beside the frame's title, clear of the fields.
        const QRect contrast = contrastLabel()->geometry();
        // The label lies above the first field.
        QVERIFY(contrast.bottom() < text(1)->geometry().top());
        // It starts to the right of the width of the frame's title.
        QVERIFY(contrast.left() > contrastLabel()->parentWidget()->fontMetrics().horizontalAdvance(
                    child<ColorFrame>("Frame2")->title()));
        QCOMPARE(form->size(), size);
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestColorVisionEditor)
#include "test_colorvision_editor.moc"
