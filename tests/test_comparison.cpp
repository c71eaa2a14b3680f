#include "colordiff.h"
#include "comparisonwindow.h"
#include "form1fixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The document: against other.ini below, Texte was renamed (from Ancien),
// Barre moved (from [Autre]), Perdue removed, Cadre added, Survol's red
// changed a great deal and Fond's blue by a step no eye sees.
const QByteArray documentText = "[Window]\r\nFond=10, 20, 30, 40\r\nTexte=255, 128, 0, 255\r\nCadre=9, 9, 9, 255\r\n"
                                "[Menu]\r\nBarre=0, 0, 255, 0\r\nSurvol=1, 2, 3, 200\r\n";
const QByteArray otherText =
    "[Window]\r\nFond=10, 20, 31, 40\r\nAncien=255, 128, 0, 255\r\n"
    "[Menu]\r\nSurvol=200, 2, 3, 200\r\n[Autre]\r\nBarre=0, 0, 255, 0\r\nPerdue=5, 5, 5, 255\r\n";
// Entry numbers of the document, in reading order.
constexpr int cadre = 2;
constexpr int survol = 4;

}  // namespace

// The comparison window of the Affichage menu, with a file and with the saved version.
class TestComparison : public Form1Fixture
{
    Q_OBJECT

    ComparisonWindow *window() const { return form->findChild<ComparisonWindow *>(); }
    QTreeWidget *list() const { return window()->findChild<QTreeWidget *>(QStringLiteral("comparisonList")); }
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < list()->topLevelItemCount(); ++row)
            texts << list()->topLevelItem(row)->text(column);
        return texts;
    }
    QTreeWidgetItem *rowNamed(const QString &name) const
    {
        const auto found = list()->findItems(name, Qt::MatchExactly, 2);
        return found.value(0);
    }
    // Opens the document and compares it with other.ini.
    void compareWithOther()
    {
        const QString documentPath = dir->filePath(QStringLiteral("document.ini"));
        const QString otherPath = dir->filePath(QStringLiteral("other.ini"));
        writeBytes(documentPath, documentText);
        writeBytes(otherPath, otherText);
        openThroughMenu(documentPath);
        dialogs.openAnswers << otherPath;
        action("compareWithFile")->trigger();
        QVERIFY(window());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

private slots:
    void init() { showNewWindow(); }
    void cleanup() { closeWindow(); }

    // Structural differences first, then the changed colours, largest first.
    void listsEachKindInOrder()
    {
        compareWithOther();
        QCOMPARE(column(0), QStringList({"renommée", "déplacée", "supprimée", "ajoutée", "modifiée", "modifiée"}));
        QCOMPARE(column(1), QStringList({"[Window]", "[Autre] → [Menu]", "[Autre]", "[Window]", "[Menu]", "[Window]"}));
        QCOMPARE(column(2), QStringList({"Ancien → Texte", "Barre", "Perdue", "Cadre", "Survol", "Fond"}));
        QCOMPARE(column(3),
                 QStringList({"#FF8000, alpha 255", "#0000FF, sans alpha", "#050505, alpha 255", "",
                              "#C80203, alpha 200", "#0A141F, alpha 40"}));
        QCOMPARE(column(4),
                 QStringList({"#FF8000, alpha 255", "#0000FF, sans alpha", "", "#090909, alpha 255",
                              "#010203, alpha 200", "#0A141E, alpha 40"}));
        const QStringList deltaE = column(5);
        QCOMPARE(deltaE.first(4), QStringList({"", "", "", ""}));
        static const QRegularExpression frenchFigure(QStringLiteral("^ΔE \\d+,\\d\\d$"));
        QVERIFY2(frenchFigure.match(deltaE[4]).hasMatch() && frenchFigure.match(deltaE[5]).hasMatch(),
                 qPrintable(deltaE.join(u'|')));
        QVERIFY(window()->differences()[4].deltaE > window()->differences()[5].deltaE);
        QVERIFY(window()->differences()[5].deltaE < 1);
        // Two swatches where the entry is on both sides, one where it is on one.
        QVERIFY(!rowNamed("Survol")->icon(3).isNull() && !rowNamed("Survol")->icon(4).isNull());
        QVERIFY(rowNamed("Perdue")->icon(4).isNull() && rowNamed("Cadre")->icon(3).isNull());
    }

    // Only the difference under ΔE 1 stands in grey.
    void invisibleDifferencesAreGrey()
    {
        compareWithOther();
        const QColor grey = list()->palette().color(QPalette::Disabled, QPalette::Text);
        QStringList greyRows;
        for (int row = 0; row < list()->topLevelItemCount(); ++row)
            if (list()->topLevelItem(row)->foreground(2).color() == grey)
                greyRows << list()->topLevelItem(row)->text(2);
        QCOMPARE(greyRows, QStringList{"Fond"});
        QVERIFY(grey != list()->palette().color(QPalette::Active, QPalette::Text));
    }

    // The list as the command line's --diff tells the entries.
    void copyGivesTheListAsText()
    {
        compareWithOther();
        QGuiApplication::clipboard()->clear();
        window()->findChild<QPushButton *>(QStringLiteral("copyDifferences"))->click();
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.first(4),
                 QStringList({"renommée : [Window] Ancien → Texte", "déplacée : Barre : [Autre] → [Menu]",
                              "supprimée : [Autre] Perdue : #050505, alpha 255",
                              "ajoutée : [Window] Cadre : #090909, alpha 255"}));
        QVERIFY(lines[4].startsWith(QStringLiteral("modifiée : [Menu] Survol : #C80203 → #010203, alpha 200 ; ΔE00 ")));
        QVERIFY(lines[5].endsWith(QStringLiteral(", non visible")));
    }

    void choiceSelectsTheEntry_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("double click") << false;
        QTest::newRow("Entrée") << true;
    }

    // Entrée chooses the row's entry and presses no button: the clipboard keeps what it held.
    void choiceSelectsTheEntry()
    {
        QFETCH(bool, byKey);
        compareWithOther();
        QApplication::setActiveWindow(window());
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        for (const auto &[name, entry] :
             {std::pair(QStringLiteral("Cadre"), cadre), std::pair(QStringLiteral("Survol"), survol)}) {
            const QPoint at = list()->visualItemRect(rowNamed(name)).center();
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
            if (byKey)
                QTest::keyClick(list(), Qt::Key_Return);
            else
                QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(documentOf(*form).currentEntry(), entry);
            QCOMPARE(tree()->currentIndex(), entryIndex(entry));
            QVERIFY(window()->isVisible());
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
        // A removed entry is in no tree: choosing it changes nothing.
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(rowNamed("Perdue")).center());
        QCOMPARE(documentOf(*form).currentEntry(), survol);
    }

    // An edit shows in the list, the chosen row still chosen.
    void listFollowsTheDocument()
    {
        compareWithOther();
        list()->setCurrentItem(rowNamed("Cadre"));
        clickEntry(survol);
        typeInto(text(1), QStringLiteral("200"));
        QTRY_COMPARE(column(2), QStringList({"Ancien → Texte", "Barre", "Perdue", "Cadre", "Fond"}));
        QCOMPARE(list()->currentItem(), rowNamed("Cadre"));
    }

    // What changed since the last save, and nothing once saved.
    void savedVersionAfterAnEditAndAfterASave()
    {
        QVERIFY(!action("compareWithSaved")->isEnabled());
        const QString path = dir->filePath(QStringLiteral("document.ini"));
        writeBytes(path, documentText);
        openThroughMenu(path);
        QVERIFY(action("compareWithSaved")->isEnabled());
        action("compareWithSaved")->trigger();
        QVERIFY(window());
        QCOMPARE(list()->topLevelItemCount(), 0);
        QVERIFY(window()->windowTitle().contains(QStringLiteral("document.ini")));

        clickEntry(cadre);
        typeInto(text(1), QStringLiteral("200"));
        QTRY_COMPARE(column(2), QStringList{"Cadre"});
        QCOMPARE(column(3), QStringList{"#090909, alpha 255"});
        QCOMPARE(column(4), QStringList{"#C80909, alpha 255"});

        action("save")->trigger();
        QTRY_COMPARE(list()->topLevelItemCount(), 0);
        // Asked again, the same window comes to the front.
        action("compareWithSaved")->trigger();
        QCOMPARE(form->findChildren<ComparisonWindow *>().size(), 1);
    }

    // A file that cannot be read is said so, and no window opens.
    void unreadableFileOpensNoWindow()
    {
        openThroughMenu(copyFixture(twoSections));
        dialogs.openAnswers << dir->filePath(QStringLiteral("absent.ini"));
        action("compareWithFile")->trigger();
        QVERIFY(!window());
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("absent.ini")));
    }

    void reachableByScreenReaders()
    {
        compareWithOther();
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(list());
        QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Différences des entrées"));
        QVERIFY(!interface->text(QAccessible::Description).isEmpty());
        for (const char *name : {"compareWithFile", "compareWithSaved"})
            QVERIFY(!action(name)->statusTip().isEmpty());
    }
};

QTEST_MAIN(TestComparison)
#include "test_comparison.moc"
