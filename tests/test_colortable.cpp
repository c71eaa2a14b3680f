#include "colortable.h"

#include "tablekeys.h"

#include <QTest>

#include <malloc.h>

namespace {

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

}  // namespace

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

    // A repeated section header makes no second node: its entries join the first.
    void duplicateSectionFailsAndLeavesOneNode()
    {
        ColorTable table;
        QCOMPARE(readColorText("[A]\r\n[A]\r\n[a]\r\n", table), QStringList({"[A]"}));
        QCOMPARE(TableKeys::duplicateKeyCode, 35602);
        // Keys are case-sensitive: another spelling is another section.
        QCOMPARE(table.nodeCount(), 2);
        QCOMPARE(table.text(1), QString("[a]"));
    }

    // Names are held in the code page; keys are looked up as text.
    void sectionKeysInTheCodePage()
    {
        const ColorTable table = TableKeys::tableRead("[Fen\xeatre]\r\n[?]\r\n");
        QCOMPARE(table.text(0), QString::fromUtf8("[Fenêtre]"));
        QCOMPARE(TableKeys::findNode(table, QString::fromUtf8("[Fenêtre]")), 0);
        QCOMPARE(TableKeys::findNode(table, QString::fromUtf8("[中]")), -1);  // never "[?]"
        QCOMPARE(table.findSection("[?]"), 1);
    }

    // Names follow structural edits: a section taken out frees its name, a
    // renamed one is found by its new name only, one put back by its name
    // again, through the index's waiting list and its growth.
    void sectionNamesFollowEdits()
    {
        const auto name = [](const char *base, int n) { return QByteArray(base) + QByteArray::number(n) + ']'; };
        QByteArray text;
        for (int s = 0; s < 40; ++s)
            text += name("[S", s) + "\r\n";
        ColorTable table = TableKeys::tableRead(text);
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

    // Names that sections no longer hold leave the index when it is made
    // anew: renaming one section back and forth a great many times, or
    // deleting and undoing it, keeps the index as small as its sections need.
    void sectionIndexDropsNamesNoLongerHeld_data()
    {
        QTest::addColumn<bool>("renaming");
        QTest::newRow("renamed back and forth") << true;
        QTest::newRow("deleted and put back") << false;
    }

    void sectionIndexDropsNamesNoLongerHeld()
    {
        QFETCH(bool, renaming);
        ColorTable table = TableKeys::tableRead("[A]\r\n[B]\r\n");
        const int b = table.findSection("[B]");
        table.renameNode(b, "[B]");
        const size_t heapBefore = heapInUse();
        if (heapBefore == 0)
            QSKIP("This allocator keeps no figures of the heap.");
        for (int round = 0; round < 100000; ++round) {
            if (renaming) {
                table.renameNode(b, "[C" + QByteArray::number(round) + ']');
            } else {
                const ColorTable::Place place = table.unplaceNode(b);
                table.placeNode(b, place);
            }
        }
        QCOMPARE(table.findSection(renaming ? "[C99999]" : "[B]"), b);
        QCOMPARE(table.findSection(renaming ? "[C99998]" : "[C]"), -1);
        QCOMPARE(table.findSection("[A]"), 0);
        // The renamed section's new names are held beside, at a few bytes each;
        // a slot kept for each name would take 16 bytes, once the index doubles.
        const qint64 grown = qint64(heapInUse()) - qint64(heapBefore);
        QVERIFY2(grown < 100000, qPrintable(QStringLiteral("%1 bytes more").arg(grown)));
    }

    // Enough sections for the index to grow several times and for many names
    // to share the start of their search: each is found, none is added twice,
    // whether it was just read or long before.
    void manySections()
    {
        const auto name = [](int s) { return "[S" + QByteArray::number(s) + "]"; };
        QByteArray text;
        QStringList repeated;
        for (int s = 0; s < 5000; ++s) {
            text += name(s) + "\r\n" + name(s) + "\r\n" + name(s / 2) + "\r\nx=1, 1, 1, 1\r\n";
            repeated << name(s) << name(s / 2);
        }
        ColorTable table;
        QCOMPARE(readColorText(text, table), repeated);
        QCOMPARE(table.nodeCount(), 10000);
        for (int s = 0; s < 5000; ++s)
            QCOMPARE(table.textBytes(table.parentAt(table.nodeOfEntry(s))), name(s / 2));
        for (int s = 0; s < 5000; s += 7)
            QCOMPARE(table.textBytes(table.findSection(name(s))), name(s));
        QCOMPARE(table.findSection("[S5000]"), -1);
        QCOMPARE(table.findSection("[S1"), -1);
        readColorText("", table);
        QCOMPARE(table.findSection(name(0)), -1);
        QCOMPARE(readColorText(name(0), table), QStringList());
        QCOMPARE(table.findSection(name(0)), 0);
    }

    // An entry belongs to the latest section header read; none names another.
    void entryUnderMissingSectionIsNotAdded()
    {
        const ColorTable table = TableKeys::tableRead("[A]\r\n");
        QCOMPARE(table.nodeCount(), 1);
        QCOMPARE(TableKeys::findNode(table, u"[B]"), -1);
        QCOMPARE(TableKeys::findNode(table, u"c 0"), -1);
    }

    void treeShapeAndLookups()
    {
        const ColorTable table = TableKeys::tableRead("avant=0, 0, 0, 0\r\n[A]\r\n[B]\r\n[A]\r\na1=1, 1, 1, 1\r\n"
                                                      "[B]\r\nb1=2, 2, 2, 2\r\n[A]\r\na2=3, 3, 3, 3\r\n");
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
        QCOMPARE(table.value(ValueList::Vert, 3), QString("3"));
    }

    // An entry belongs to the latest header read before it, new or repeated;
    // a walk in the file order finds the same sections as one node at a time,
    // and so does the table once edited.
    void sectionsOfEntriesRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("sections");  // of each node in the order read; "-" for none
        QTest::newRow("before any section") << QByteArray("e=1\r\n[A]\r\na=1\r\n") << QStringList({"-", "-", "[A]"});
        QTest::newRow("a repeated header") << QByteArray("[A]\r\n[B]\r\nb=1\r\n[A]\r\na=1\r\n")
                                           << QStringList({"-", "-", "[B]", "[A]"});
        QTest::newRow("a repeated header, then a new one") << QByteArray("[A]\r\n[B]\r\n[A]\r\n[C]\r\nc=1\r\n")
                                                           << QStringList({"-", "-", "-", "[C]"});
        QTest::newRow("a new header, then a repeated one") << QByteArray("[A]\r\n[B]\r\n[A]\r\na=1\r\n")
                                                           << QStringList({"-", "-", "[A]"});
        QTest::newRow("back and forth") << QByteArray("[A]\r\na=1\r\n[B]\r\nb=1\r\n[A]\r\na=2\r\n[B]\r\nb=2\r\n"
                                                      "[C]\r\nc=1\r\n[A]\r\na=3\r\n")
                                        << QStringList({"-", "[A]", "-", "[B]", "[A]", "[B]", "-", "[C]", "[A]"});
    }

    void sectionsOfEntriesRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, sections);
        ColorTable table = TableKeys::tableRead(text);
        const auto sectionOf = [&table](int parent) { return parent < 0 ? QStringLiteral("-") : table.text(parent); };
        const auto check = [&] {
            QCOMPARE(table.nodeCount(), sections.size());
            ColorTable::ParentWalk walk(table);
            for (int position = table.firstInFileOrder(); position >= 0; position = table.nextInFileOrder(position)) {
                QCOMPARE(sectionOf(table.parentAt(position)), sections[position]);
                QCOMPARE(sectionOf(walk.next(position)), sections[position]);
            }
        };
        check();
        table.renameNode(0, table.textBytes(0));
        QVERIFY(table.isEdited());
        check();
    }

    void valuesOutOfRangeAreHarmless()
    {
        ColorTable table;
        QVERIFY(!table.setValue(ValueList::Rouge, 0, "5"));
        QCOMPARE(table.value(ValueList::Rouge, 0), QString());
        QCOMPARE(table.value(ValueList::Rouge, -1), QString());
        table.newEntry("e", {"1", "", "", ""});
        QVERIFY(table.setValue(ValueList::Rouge, 0, "7"));
        QCOMPARE(table.value(ValueList::Rouge, 0), QString("7"));
        QVERIFY(!table.setValue(ValueList::Rouge, 1, "5"));
    }

    // Numbers and other texts are held differently; every change must read back as typed.
    void storedTextsReadBackAsTyped()
    {
        ColorTable table;
        for (const char *green : {"7", " 7", "007"})
            table.newEntry("e", {"", green, "", ""});
        for (const char *typed : {"", "1", "12", "12a", "255", "256", "-1", "abc", "0", "1.5"}) {
            QVERIFY(table.setValue(ValueList::Vert, 1, typed));
            QCOMPARE(table.value(ValueList::Vert, 1), QString(typed));
            QCOMPARE(table.value(ValueList::Vert, 0), QString("7"));
            QCOMPARE(table.value(ValueList::Vert, 2), QString("007"));
        }
        QCOMPARE(TableKeys::values(table, ValueList::Vert), QStringList({"7", "1.5", "007"}));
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
            table.newEntry("e", {"x", "", text, ""});
        QCOMPARE(TableKeys::values(table, ValueList::Bleu), appended);
        QCOMPARE(TableKeys::values(table, ValueList::Rouge), QStringList(appended.size(), "x"));

        QStringList expected = appended;
        expected[changed] = typed;
        QVERIFY(table.setValue(ValueList::Bleu, changed, typed));
        QCOMPARE(TableKeys::values(table, ValueList::Bleu), expected);
        for (int n = 0; n < expected.size(); ++n)
            QCOMPARE(table.valueView(ValueList::Bleu, n), QStringView(expected[n]));
        // And back again: nothing of the other kind is left behind.
        QVERIFY(table.setValue(ValueList::Bleu, changed, appended[changed]));
        QCOMPARE(TableKeys::values(table, ValueList::Bleu), appended);
        table.newEntry("e", {"", "", "42", ""});
        QCOMPARE(table.value(ValueList::Bleu, int(appended.size())), QString("42"));
    }

    // The room reserved for a file's entries, guessed from its size, changes
    // nothing that is read: neither far too much nor far too little.
    void reserveKeepsContents()
    {
        const QByteArray entries = "[A]\r\nx=abc, 1, 1, 1\r\ny=5, 1, 1, 1\r\nz=6, 1, 1, 1\r\n";
        for (const QByteArray &text : {entries, "#" + QByteArray(100000, 'h') + "\r\n" + entries}) {
            const ColorTable table = TableKeys::tableRead(text);
            QCOMPARE(TableKeys::values(table, ValueList::Rouge), QStringList({"abc", "5", "6"}));
            QCOMPARE(table.children(0), (std::vector<int>{1, 2, 3}));
            QCOMPARE(table.text(2), QString("y"));
            QCOMPARE(table.nodeOfEntry(1), 2);
        }
    }

    // Each node's text ends where the next one's starts; empty names included.
    void emptyNamesAndRows()
    {
        const ColorTable table = TableKeys::tableRead("=1, 1, 1, 1\r\n[A]\r\n=1, 1, 1, 1\r\n[B]\r\nb=1, 1, 1, 1\r\n"
                                                      "[A]\r\na=1, 1, 1, 1\r\n");
        for (auto [position, text] : {std::pair(0, ""), std::pair(2, ""), std::pair(4, "b"), std::pair(5, "a")})
            QCOMPARE(table.text(position), QString(text));
        QCOMPARE(table.roots(), (std::vector<int>{0, 1, 3}));
        QCOMPARE(table.node(3).row, 2);
        QCOMPARE(table.children(1), (std::vector<int>{2, 5}));
        QCOMPARE(table.node(5).row, 1);
        QCOMPARE(table.node(5).parent, 1);
        QCOMPARE(table.node(4).row, 0);
        QCOMPARE(table.node(1).entryNumber, -1);
    }

    // Reading replaces nodes, values and header; the path stays.
    void clearKeepsHeaderAndPath()
    {
        ColorTable table;
        QCOMPARE(table.header, QString("#################\r\n# Generer par Kelvra Color\r\n#################\r\n"));
        QCOMPARE(table.path, QString());
        readColorText("[A]\r\nx=1, 1, 1, 1\r\n", table);
        table.path = "/tmp/x.ini";
        readColorText("#h\r\n", table);
        QCOMPARE(table.nodeCount(), 0);
        QVERIFY(table.roots().empty());
        QCOMPARE(table.valueCount(ValueList::Alpha), 0);
        QCOMPARE(TableKeys::findNode(table, u"[A]"), -1);
        QCOMPARE(table.header, QString("#h\r\n"));
        QCOMPARE(table.path, QString("/tmp/x.ini"));
        QCOMPARE(readColorText("[A]\r\n", table), QStringList());
        QCOMPARE(table.findSection("[A]"), 0);
    }
};

QTEST_APPLESS_MAIN(TestColorTable)
#include "test_colortable.moc"
