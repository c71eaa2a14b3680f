#include "colortable.h"

#include "tablekeys.h"

#include <QTest>

class TestColorTable : public QObject
{
    Q_OBJECT

private slots:
    void entryKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("isEntry");
        QTest::addColumn<int>("number");
        QTest::newRow("c 0") << "c 0" << true << 0;
        QTest::newRow("c 10") << "c 10" << true << 10;
        QTest::newRow("section") << "[c 1]" << false << -1;
        QTest::newRow("upper-case C") << "C 1" << false << -1;
        QTest::newRow("no space") << "c1" << false << -1;
        QTest::newRow("no number") << "c x" << true << -1;
    }

    void entryKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, isEntry);
        QFETCH(int, number);
        QCOMPARE(TableKeys::isEntryKey(key), isEntry);
        QCOMPARE(TableKeys::entryNumber(key), number);
        if (number >= 0)
            QCOMPARE(TableKeys::entryKey(number), key);
    }

    void duplicateSectionFailsAndLeavesOneNode()
    {
        ColorTable table;
        QCOMPARE(table.addSection("[A]"), ColorTable::AddResult::Added);
        QCOMPARE(table.addSection("[A]"), ColorTable::AddResult::DuplicateKey);
        QCOMPARE(TableKeys::duplicateKeyCode, 35602);
        QCOMPARE(table.nodeCount(), 1);
        // Keys are case-sensitive: another spelling is another section.
        QCOMPARE(table.addSection("[a]"), ColorTable::AddResult::Added);
    }

    // Names are held in the code page; keys are looked up as text.
    void sectionKeysInTheCodePage()
    {
        ColorTable table;
        table.addSection("[Fen\xeatre]");
        table.addSection("[?]");
        QCOMPARE(table.text(0), QString::fromUtf8("[Fenêtre]"));
        QCOMPARE(TableKeys::findNode(table, QString::fromUtf8("[Fenêtre]")), 0);
        QCOMPARE(TableKeys::findNode(table, QString::fromUtf8("[中]")), -1);  // never "[?]"
        QCOMPARE(table.findSection("[?]"), 1);
    }

    // Enough sections for the index to grow several times and for many names
    // to share the start of their search: each is found, none is added twice,
    // whether it was just added or long before.
    // Names follow structural edits: a section taken out frees its name, a
    // renamed one is found by its new name only, one put back by its name
    // again, through the index's waiting list and its growth.
    void sectionNamesFollowEdits()
    {
        ColorTable table;
        const auto name = [](const char *base, int n) { return QByteArray(base) + QByteArray::number(n) + ']'; };
        for (int s = 0; s < 40; ++s)
            table.addSection(name("[S", s));
        const int first = table.findSection("[S0]");
        table.unplaceNode(first);
        QCOMPARE(table.findSection("[S0]"), -1);
        const int again = table.newSection("[S0]");
        table.placeNode(again, table.sectionPlace(0));
        QCOMPARE(table.findSection("[S0]"), again);
        table.unplaceNode(again);
        table.placeNode(first, table.sectionPlace(0));
        QCOMPARE(table.findSection("[S0]"), first);
        for (int round = 0; round < 200; ++round) {
            const int s = 1 + round % 39;
            const int position = table.findSection(name("[S", s));
            QVERIFY(position >= 0);
            table.renameNode(position, name("[R", round));
            QCOMPARE(table.findSection(name("[S", s)), -1);
            QCOMPARE(table.findSection(name("[R", round)), position);
            table.renameNode(position, name("[S", s));
            QCOMPARE(table.findSection(name("[S", s)), position);
            QCOMPARE(table.findSection(name("[R", round)), -1);
        }
    }

    void manySections()
    {
        ColorTable table;
        const auto name = [](int s) { return "[S" + QByteArray::number(s) + "]"; };
        for (int s = 0; s < 5000; ++s) {
            QCOMPARE(table.addSection(name(s)), ColorTable::AddResult::Added);
            QCOMPARE(table.addSection(name(s)), ColorTable::AddResult::DuplicateKey);
            QCOMPARE(table.findSection(name(s / 2)), s / 2);
        }
        for (int s = 0; s < 5000; s += 7) {
            QCOMPARE(table.findSection(name(s)), s);
            QCOMPARE(table.addSection(name(s)), ColorTable::AddResult::DuplicateKey);
        }
        QCOMPARE(table.findSection("[S5000]"), -1);
        QCOMPARE(table.findSection("[S1"), -1);
        QCOMPARE(table.nodeCount(), 5000);
        table.clear();
        QCOMPARE(table.findSection(name(0)), -1);
        QCOMPARE(table.addSection(name(0)), ColorTable::AddResult::Added);
    }

    void entryUnderMissingSectionIsNotAdded()
    {
        ColorTable table;
        table.addSection("[A]");
        QCOMPARE(TableKeys::addEntry(table, "[B]", 0, "x"), ColorTable::AddResult::SectionNotFound);
        QCOMPARE(table.nodeCount(), 1);
        QCOMPARE(TableKeys::findNode(table, u"c 0"), -1);
    }

    void treeShapeAndLookups()
    {
        ColorTable table;
        TableKeys::addEntry(table, "", 0, "avant");
        table.addSection("[A]");
        table.addSection("[B]");
        TableKeys::addEntry(table, "[A]", 1, "a1");
        TableKeys::addEntry(table, "[B]", 2, "b1");
        TableKeys::addEntry(table, "[A]", 3, "a2");

        QCOMPARE(table.roots(), (std::vector<int>{0, 1, 2}));
        QCOMPARE(table.children(1), (std::vector<int>{3, 5}));
        QCOMPARE(table.children(2), (std::vector<int>{4}));
        QVERIFY(table.children(3).empty());
        QCOMPARE(table.node(5).row, 1);
        QCOMPARE(table.node(3).row, 0);
        QCOMPARE(table.node(4).row, 0);
        QCOMPARE(table.node(5).parent, 1);
        QCOMPARE(table.node(0).parent, -1);
        QCOMPARE(TableKeys::key(table, 5), QString("c 3"));
        QCOMPARE(TableKeys::findNode(table, u"c 3"), 5);
        QCOMPARE(TableKeys::findNode(table, u"[B]"), 2);
        QCOMPARE(TableKeys::findNode(table, u"[C]"), -1);
        QCOMPARE(TableKeys::findNode(table, u"c 9"), -1);
        QCOMPARE(TableKeys::addEntry(table, "[A]", 3, "again"), ColorTable::AddResult::DuplicateKey);
    }

    void valuesOutOfRangeAreHarmless()
    {
        ColorTable table;
        QVERIFY(!table.setValue(ValueList::Rouge, 0, "5"));
        QCOMPARE(table.value(ValueList::Rouge, 0), QString());
        QCOMPARE(table.value(ValueList::Rouge, -1), QString());
        table.appendValue(ValueList::Rouge, "1");
        QVERIFY(table.setValue(ValueList::Rouge, 0, "7"));
        QCOMPARE(table.value(ValueList::Rouge, 0), QString("7"));
    }

    // Numbers and other texts are held differently; every change must read back as typed.
    void storedTextsReadBackAsTyped()
    {
        ColorTable table;
        table.appendValue(ValueList::Vert, "7");
        table.appendValue(ValueList::Vert, " 7");
        table.appendValue(ValueList::Vert, "007");
        for (const char *typed : {"", "1", "12", "12a", "255", "256", "-1", "abc", "0", "1.5"}) {
            QVERIFY(table.setValue(ValueList::Vert, 1, typed));
            QCOMPARE(table.value(ValueList::Vert, 1), QString(typed));
            QCOMPARE(table.value(ValueList::Vert, 0), QString("7"));
            QCOMPARE(table.value(ValueList::Vert, 2), QString("007"));
        }
        QCOMPARE(table.values(ValueList::Vert), QStringList({"7", "1.5", "007"}));
    }

    // One byte per value "0" to "255", other texts beside: every item reads back
    // as given, whatever its neighbours are, and an item changes kind in place.
    void valueKinds_data()
    {
        QTest::addColumn<QStringList>("appended");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("typed");
        const QStringList mixed = {"0", "255", "", "256", "12", " 7", "007", "abc", "9"};
        QTest::newRow("plain becomes text") << mixed << 1 << "-1";
        QTest::newRow("plain becomes empty") << mixed << 0 << "";
        QTest::newRow("text becomes plain") << mixed << 3 << "200";
        QTest::newRow("empty becomes plain") << mixed << 2 << "0";
        QTest::newRow("text becomes another text") << mixed << 7 << "xyz";
        QTest::newRow("last text becomes plain") << QStringList{"1", "2", "x"} << 2 << "3";
        QTest::newRow("only texts") << QStringList{"", "a", "b"} << 1 << "";
    }

    void valueKinds()
    {
        QFETCH(QStringList, appended);
        QFETCH(int, changed);
        QFETCH(QString, typed);
        ColorTable table;
        for (const QString &text : appended)
            table.appendValue(ValueList::Bleu, text);
        QCOMPARE(table.values(ValueList::Bleu), appended);
        QCOMPARE(table.valueCount(ValueList::Rouge), 0);

        QStringList expected = appended;
        expected[changed] = typed;
        QVERIFY(table.setValue(ValueList::Bleu, changed, typed));
        QCOMPARE(table.values(ValueList::Bleu), expected);
        for (int n = 0; n < expected.size(); ++n)
            QCOMPARE(table.valueView(ValueList::Bleu, n), QStringView(expected[n]));
        // And back again: nothing of the other kind is left behind.
        QVERIFY(table.setValue(ValueList::Bleu, changed, appended[changed]));
        QCOMPARE(table.values(ValueList::Bleu), appended);
        table.appendNumber(ValueList::Bleu, 42);
        QCOMPARE(table.value(ValueList::Bleu, int(appended.size())), QString("42"));
    }

    // Reserving room changes nothing that is held, before or after.
    void reserveKeepsContents()
    {
        ColorTable table;
        table.addSection("[A]");
        TableKeys::addEntry(table, "[A]", 0, "x");
        table.appendValue(ValueList::Rouge, "abc");
        table.appendValue(ValueList::Rouge, "5");
        table.reserve(1000);
        TableKeys::addEntry(table, "[A]", 1, "y");
        table.appendValue(ValueList::Rouge, "6");
        table.reserve(0);
        QCOMPARE(table.values(ValueList::Rouge), QStringList({"abc", "5", "6"}));
        QCOMPARE(table.children(0), (std::vector<int>{1, 2}));
        QCOMPARE(table.text(2), QString("y"));
        QCOMPARE(table.nodeOfEntry(1), 2);
    }

    // Each node's text ends where the next one's starts; empty names included.
    void emptyNamesAndRows()
    {
        ColorTable table;
        TableKeys::addEntry(table, "", 0, "");
        table.addSection("[A]");
        TableKeys::addEntry(table, "[A]", 1, "");
        table.addSection("[B]");
        TableKeys::addEntry(table, "[B]", 2, "b");
        TableKeys::addEntry(table, "", 3, "late root");
        TableKeys::addEntry(table, "[A]", 4, "a");
        for (auto [position, text] :
             {std::pair(0, ""), std::pair(2, ""), std::pair(4, "b"), std::pair(5, "late root"), std::pair(6, "a")})
            QCOMPARE(table.text(position), QString(text));
        QCOMPARE(table.roots(), (std::vector<int>{0, 1, 3, 5}));
        QCOMPARE(table.node(5).row, 3);
        QCOMPARE(table.node(3).row, 2);
        QCOMPARE(table.children(1), (std::vector<int>{2, 6}));
        QCOMPARE(table.node(6).row, 1);
        QCOMPARE(table.node(6).parent, 1);
        QCOMPARE(table.node(4).row, 0);
        QCOMPARE(table.node(1).entryNumber, -1);
    }

    void clearKeepsHeaderAndPath()
    {
        ColorTable table;
        QCOMPARE(table.header, QString("#################\r\n# Generer par Kelvra Color\r\n#################\r\n"));
        QCOMPARE(table.path, QString());
        table.addSection("[A]");
        TableKeys::addEntry(table, "[A]", 0, "x");
        table.appendValue(ValueList::Alpha, "1");
        table.header = "#h\r\n";
        table.path = "/tmp/x.ini";
        table.clear();
        QCOMPARE(table.nodeCount(), 0);
        QVERIFY(table.roots().empty());
        QCOMPARE(table.valueCount(ValueList::Alpha), 0);
        QCOMPARE(TableKeys::findNode(table, u"[A]"), -1);
        QCOMPARE(table.header, QString("#h\r\n"));
        QCOMPARE(table.path, QString("/tmp/x.ini"));
        QCOMPARE(table.addSection("[A]"), ColorTable::AddResult::Added);
    }
};

QTEST_APPLESS_MAIN(TestColorTable)
#include "test_colortable.moc"
