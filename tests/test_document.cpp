// Structural edits of the colour document: each edit's file, its undoing back
// to the file's own bytes, names that must come back from a save, and the
// tree's filter; Qt's model tester watches the tree all along.

#include "colordocument.h"
#include "colorreader.h"
#include "colortablemodel.h"
#include "colorwriter.h"
#include "readback.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <functional>

namespace {

// In this program's layout, so that a save gives its bytes back.
const QByteArray sample = "#h\r\n"
                          "\r\n"
                          "\r\n"
                          "[A]\r\n"
                          "a1=1, 2, 3, 4\r\n"
                          "a2=5, 6, 7, 8\r\n"
                          "\r\n"
                          "[B]\r\n"
                          "b1=9, 9, 9, 0\r\n"
                          "\r\n"
                          "[Vide]\r\n";

using Edit = std::function<void(ColorDocument &)>;

// The node named so, found by walking the tree: sections by their header.
int nodeNamed(const ColorTable &table, QByteArrayView name)
{
    // Walks only two levels: each root section first, then that section's entries, and returns the
    // first node whose text bytes match. Sections match by their full header, brackets included
    // (for example "[A]"), and entries match by their bare name. Returns -1 when nothing matches.
    // Positions can change after an edit, so callers look a node up again each time.
    const ColorTable::Siblings roots = table.roots();
    for (qsizetype row = 0; row < roots.size(); ++row) {
        if (table.textBytes(roots[row]) == name)
            return roots[row];
        const ColorTable::Siblings entries = table.siblingsUnder(roots[row]);
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (table.textBytes(entries[i]) == name)
                return entries[i];
    }
    return -1;
}

// The tree as text: each section and its entries with their four values.
QStringList treeOf(const ColorTable &table)
{
    // One line per section header, then one line per entry, indented by two spaces and holding its
    // name and its four values in valueLists order. Values are fetched by the entry's number, not
    // by its node position. For a1 in the sample the line carries 1, 2, 3 and 4 joined by commas.
    // Comparing these lists tests the tree's shape and values without comparing any bytes.
    QStringList lines;
    const ColorTable::Siblings roots = table.roots();
    for (qsizetype row = 0; row < roots.size(); ++row) {
        lines << table.text(roots[row]);
        const ColorTable::Siblings entries = table.siblingsUnder(roots[row]);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QStringList values;
            for (ValueList list : valueLists)
                values << table.value(list, table.entryNumberAt(entries[i]));
            lines << QStringLiteral("  %1=%2").arg(table.text(entries[i]), values.join(u','));
        }
    }
    return lines;
}

}  // namespace

// Lets QTest store the std::function edits as column data, so that QFETCH can hand them back to
// each test row.
Q_DECLARE_METATYPE(Edit)

class TestDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<ColorDocument> document;
    // Built on the document and watched by the tester below, so cleanup tears them down in the
    // reverse order.
    std::unique_ptr<ColorTableModel> model;
    // Checks every signal and index the model gives while the test runs. It reports breaches as
    // QtTest failures of the current row.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Looks the name up in the document's current table, so the result reflects any edits made
    // before the call.
    int node(QByteArrayView name) const { return nodeNamed(document->table(), name); }
    // The bytes a save would write, taken without touching the disk.
    QByteArray saved() const { return colorFileBytes(document->table()); }

private slots:
    // Runs before every row of every test. The model and tester exist before the sample is loaded,
    // so the tester also checks how the model follows replace(). Later checks expect an empty
    // history and an unmodified document at this point.
    void init()
    {
        document = std::make_unique<ColorDocument>();
        model = std::make_unique<ColorTableModel>(*document);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        ColorTable table;
        readColorText(sample, table);
        document->replace(std::move(table), {});
    }

    // Drops the tester first because it watches the model, then the model because it refers to the
    // document.
    void cleanup()
    {
        tester.reset();
        model.reset();
        document.reset();
    }

    void editsSaveInTreeOrderAndUndoToTheFileBytes_data()
    {
        QTest::addColumn<Edit>("edit");
        // Each body begins with "\r\n": the sample puts three line ends after "#h", and this
        // prefix holds only two. When every section is deleted, the body is empty, so that blank
        // line goes with the sections.
        QTest::addColumn<QByteArray>("body");  // the file after the header and its empty line

        const auto rowOf = [](const char *name, Edit edit, const char *body) {
            QTest::newRow(name) << edit << QByteArray(body);
        };
        // A new entry lands right after the selected entry, with the default values 0, 0, 0, 255.
        rowOf("new entry after a1", [](ColorDocument &d) { d.addEntry(nodeNamed(d.table(), "a1")); },
              "\r\n[A]\r\na1=1, 2, 3, 4\r\nNouvelle entr\xe9" "e=0, 0, 0, 255\r\na2=5, 6, 7, 8\r\n\r\n[B]\r\n"
              "b1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
        // When given a section rather than an entry, the new entry is appended at the end of that
        // section.
        rowOf("new entry in an empty section", [](ColorDocument &d) { d.addEntry(nodeNamed(d.table(), "[Vide]")); },
              "\r\n[A]\r\na1=1, 2, 3, 4\r\na2=5, 6, 7, 8\r\n\r\n[B]\r\nb1=9, 9, 9, 0\r\n\r\n[Vide]\r\n"
              "Nouvelle entr\xe9" "e=0, 0, 0, 255\r\n");
        // With -1 (nothing selected), the new entry goes to the end of the last section, even
        // though that section is empty.
        rowOf("new entry at the end of the last section, nothing selected", [](ColorDocument &d) { d.addEntry(-1); },
              "\r\n[A]\r\na1=1, 2, 3, 4\r\na2=5, 6, 7, 8\r\n\r\n[B]\r\nb1=9, 9, 9, 0\r\n\r\n[Vide]\r\n"
              "Nouvelle entr\xe9" "e=0, 0, 0, 255\r\n");
        // Given an entry, the new section is placed after that entry's section. A blank line is
        // written before its header, as before every other section.
        rowOf("new section after A's entry", [](ColorDocument &d) { d.addSection(nodeNamed(d.table(), "a2")); },
              "\r\n[A]\r\na1=1, 2, 3, 4\r\na2=5, 6, 7, 8\r\n\r\n[Nouvelle section]\r\n\r\n[B]\r\n"
              "b1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
        // The copy keeps a1's values, sits right after it, and takes the name "a1 2", so that the
        // section never holds two entries of one name.
        rowOf("duplicate a1", [](ColorDocument &d) { d.duplicateEntry(nodeNamed(d.table(), "a1")); },
              "\r\n[A]\r\na1=1, 2, 3, 4\r\na1 2=1, 2, 3, 4\r\na2=5, 6, 7, 8\r\n\r\n[B]\r\nb1=9, 9, 9, 0\r\n\r\n"
              "[Vide]\r\n");
        // rename returns an empty string on success. A section is renamed with its bare name, and
        // the save adds the brackets.
        rowOf("rename a2 and B", [](ColorDocument &d) {
            QCOMPARE(d.rename(nodeNamed(d.table(), "a2"), QStringLiteral("Fenêtre")), QString());
            QCOMPARE(d.rename(nodeNamed(d.table(), "[B]"), QStringLiteral("Bé")), QString());
        }, "\r\n[A]\r\na1=1, 2, 3, 4\r\nFen\xeatre=5, 6, 7, 8\r\n\r\n[B\xe9]\r\nb1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
        rowOf("delete a1 and b1", [](ColorDocument &d) {
            QVERIFY(d.remove({nodeNamed(d.table(), "a1"), nodeNamed(d.table(), "b1")}));
        }, "\r\n[A]\r\na2=5, 6, 7, 8\r\n\r\n[B]\r\n\r\n[Vide]\r\n");
        // The list names section A and one of its entries. The whole section goes, including a2,
        // which the list does not name.
        rowOf("delete section A with its entries", [](ColorDocument &d) {
            QVERIFY(d.remove({nodeNamed(d.table(), "[A]"), nodeNamed(d.table(), "a1")}));
        }, "\r\n[B]\r\nb1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
        rowOf("delete everything", [](ColorDocument &d) {
            QVERIFY(d.remove({nodeNamed(d.table(), "[A]"), nodeNamed(d.table(), "[B]"), nodeNamed(d.table(), "[Vide]")}));
        }, "");
        // Stepping a2 up and stepping a1 down give the same bytes.
        rowOf("move a2 up", [](ColorDocument &d) { QVERIFY(d.moveEntry(nodeNamed(d.table(), "a2"), -1)); },
              "\r\n[A]\r\na2=5, 6, 7, 8\r\na1=1, 2, 3, 4\r\n\r\n[B]\r\nb1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
        rowOf("move a1 down", [](ColorDocument &d) { QVERIFY(d.moveEntry(nodeNamed(d.table(), "a1"), 1)); },
              "\r\n[A]\r\na2=5, 6, 7, 8\r\na1=1, 2, 3, 4\r\n\r\n[B]\r\nb1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
        // Row 0 of B puts both moved entries before b1, in the order they had, and leaves A empty.
        rowOf("drag a1 and a2 into B before b1", [](ColorDocument &d) {
            QVERIFY(d.moveEntries({nodeNamed(d.table(), "a1"), nodeNamed(d.table(), "a2")},
                                  nodeNamed(d.table(), "[B]"), 0));
        }, "\r\n[A]\r\n\r\n[B]\r\na1=1, 2, 3, 4\r\na2=5, 6, 7, 8\r\nb1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
        // Each new entry goes right after a2, so the last one added ends up first: A holds a1, a2,
        // e3, e2, e. Row 3 is counted in that list before the moved entries leave it, so a1 and a2
        // land before e2, giving e3, a1, a2, e2, e. Here e, e2 and e3 are the three new entries,
        // named plain, " 2" and " 3".
        rowOf("drag a1 and a2 down together within A", [](ColorDocument &d) {
            for (int i = 0; i < 3; ++i)
                d.addEntry(nodeNamed(d.table(), "a2"));
            QVERIFY(d.moveEntries({nodeNamed(d.table(), "a1"), nodeNamed(d.table(), "a2")},
                                  nodeNamed(d.table(), "[A]"), 3));
        }, "\r\n[A]\r\nNouvelle entr\xe9" "e 3=0, 0, 0, 255\r\na1=1, 2, 3, 4\r\na2=5, 6, 7, 8\r\n"
           "Nouvelle entr\xe9" "e 2=0, 0, 0, 255\r\nNouvelle entr\xe9" "e=0, 0, 0, 255\r\n\r\n[B]\r\n"
           "b1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
        // Row -1 appends the entry to the end of the target section.
        rowOf("drag b1 to the end of Vide", [](ColorDocument &d) {
            QVERIFY(d.moveEntries({nodeNamed(d.table(), "b1")}, nodeNamed(d.table(), "[Vide]"), -1));
        }, "\r\n[A]\r\na1=1, 2, 3, 4\r\na2=5, 6, 7, 8\r\n\r\n[B]\r\n\r\n[Vide]\r\nb1=9, 9, 9, 0\r\n");
        // All four values are set on both entries in one call. The strings are written as given.
        rowOf("paste all four values onto a1 and b1", [](ColorDocument &d) {
            QVERIFY(d.setValues({nodeNamed(d.table(), "a1"), nodeNamed(d.table(), "b1")},
                                {{ValueList::Rouge, "7"}, {ValueList::Vert, "7"}, {ValueList::Bleu, "7"},
                                 {ValueList::Alpha, "70"}}));
        }, "\r\n[A]\r\na1=7, 7, 7, 70\r\na2=5, 6, 7, 8\r\n\r\n[B]\r\nb1=7, 7, 7, 70\r\n\r\n[Vide]\r\n");
        // The deleted section's name is free again, and no longer finds it.
        rowOf("delete section A, then give a new section its name", [](ColorDocument &d) {
            // After the removal, the findSection check below must find the new section, not the
            // deleted one.
            QVERIFY(d.remove({nodeNamed(d.table(), "[A]")}));
            // b1's section is B, so the new section goes between B and Vide.
            const int added = d.addSection(nodeNamed(d.table(), "b1"));
            QCOMPARE(d.rename(added, QStringLiteral("A")), QString());
            QCOMPARE(d.table().findSection("[A]"), added);
        }, "\r\n[B]\r\nb1=9, 9, 9, 0\r\n\r\n[A]\r\n\r\n[Vide]\r\n");
        // Four edits, each a step of its own. The undo and redo loops in the test below must take
        // all of them back.
        rowOf("add, rename, move and delete in a row", [](ColorDocument &d) {
            const int added = d.addEntry(nodeNamed(d.table(), "b1"));
            QCOMPARE(d.rename(added, QStringLiteral("neuf")), QString());
            QVERIFY(d.moveEntries({added}, nodeNamed(d.table(), "[A]"), 1));
            QVERIFY(d.remove({nodeNamed(d.table(), "a2")}));
        }, "\r\n[A]\r\na1=1, 2, 3, 4\r\nneuf=0, 0, 0, 255\r\n\r\n[B]\r\nb1=9, 9, 9, 0\r\n\r\n[Vide]\r\n");
    }

    // Every edit is one step or more of the history; undoing them all gives
    // the file's bytes back, redoing them the edited file again, and the
    // edited file reads back into the same tree.
    void editsSaveInTreeOrderAndUndoToTheFileBytes()
    {
        // Each row runs on the fresh sample loaded by init.
        QFETCH(Edit, edit);
        QFETCH(QByteArray, body);
        edit(*document);
        // The edit's bytes are checked first. The same bytes are then read back, so that what is
        // saved reopens as the same tree.
        QCOMPARE(saved(), "#h\r\n\r\n" + body);
        QVERIFY(document->isModified());
        const QStringList edited = treeOf(document->table());
        ColorTable read;
        readColorText(saved(), read);
        QCOMPARE(treeOf(read), edited);

        // Some rows make several history steps, so the loop undoes until nothing is left.
        while (document->history()->canUndo())
            document->history()->undo();
        // Byte for byte the sample again, line ends and blank lines included; the document also
        // counts as unmodified once more.
        QCOMPARE(saved(), sample);
        QVERIFY(!document->isModified());
        // Redoing everything must rebuild both the bytes and the tree that the edit made.
        while (document->history()->canRedo())
            document->history()->redo();
        QCOMPARE(saved(), "#h\r\n\r\n" + body);
        QCOMPARE(treeOf(document->table()), edited);
    }

    // One protocol for every step of the history: the edit is made before it
    // joins it, and its first run, its undo and its redo tell the same
    // notice of what changed; an undo and a redo also name the nodes they
    // changed, so that the tree can bring them into sight.
    void eachEditUndoAndRedoTellWhatChanged_data()
    {
        QTest::addColumn<Edit>("edit");
        // A SIGNAL() signature string, so that the spy can be built from the row's data at run
        // time.
        QTest::addColumn<QByteArray>("notice");
        QTest::addColumn<QByteArrayList>("replayed");  // the nodes named by an undo or a redo

        // Value edits are announced with the changed entry's number as the argument.
        const QByteArray values = SIGNAL(entryValuesChanged(int));
        QTest::newRow("typed values") << Edit([](ColorDocument &d) {
            // The current entry is chosen by its entry number, which is not the same thing as its
            // node position.
            d.setCurrentEntry(d.table().entryNumberAt(nodeNamed(d.table(), "a2")));
            d.storeValues({{ValueList::Vert, QStringLiteral("60")}, {ValueList::Bleu, QStringLiteral("70")}}, false);
        }) << values << QByteArrayList{"a2"};
        // A header edit touches no node, so neither its undo nor its redo names one.
        QTest::newRow("header") << Edit([](ColorDocument &d) { d.storeHeader(QStringLiteral("#autre\r\n")); })
                                << QByteArray(SIGNAL(headerChanged())) << QByteArrayList{};
        QTest::newRow("colour pasted") << Edit([](ColorDocument &d) {
            d.setValues({nodeNamed(d.table(), "a1"), nodeNamed(d.table(), "b1")},
                        {{ValueList::Rouge, QStringLiteral("0")}});
        }) << values << QByteArrayList{"a1", "b1"};
        // The replayed node is looked up after the edit, by its new name "z".
        QTest::newRow("rename") << Edit(
            [](ColorDocument &d) { d.rename(nodeNamed(d.table(), "b1"), QStringLiteral("z")); })
                                << QByteArray(SIGNAL(nodeRenamed(int))) << QByteArrayList{"z"};
    }

    void eachEditUndoAndRedoTellWhatChanged()
    {
        QFETCH(Edit, edit);
        QFETCH(QByteArray, notice);
        QFETCH(QByteArrayList, replayed);
        // Built from the signature string, so it records whichever notice the row expects.
        QSignalSpy told(document.get(), notice.constData());
        // Records the list of nodes named by an undo or a redo, which the first run must never
        // send.
        QSignalSpy named(document.get(), &ColorDocument::nodesReplayed);
        const QByteArray before = saved();
        edit(*document);
        const QByteArray after = saved();
        QVERIFY(after != before);
        // Each of these edits, even the two-value one, must make exactly one history step.
        QCOMPARE(document->history()->count(), 1);
        // In any order: an undo replays the steps backwards.
        const auto notices = [&told] {
            QStringList each;
            for (const QList<QVariant> &arguments : std::as_const(told))
                each << (arguments.isEmpty() ? QString() : arguments.first().toString());
            each.sort();
            return each;
        };
        const QStringList firstRun = notices();
        QVERIFY(!firstRun.isEmpty());
        QVERIFY(named.isEmpty());
        // Positions are found after the edit, because a name such as "z" exists only then. The
        // check relies on a node keeping its position across undo and redo.
        QList<int> positions;
        for (const QByteArray &name : replayed)
            positions << node(name);
        std::sort(positions.begin(), positions.end());
        // Undo runs before redo. Each step is called through a member pointer on the history, and
        // each must restore its own bytes.
        for (const auto &[step, expected] :
             {std::pair(&QUndoStack::undo, before), std::pair(&QUndoStack::redo, after)}) {
            told.clear();
            named.clear();
            (document->history()->*step)();
            QCOMPARE(saved(), expected);
            QCOMPARE(notices(), firstRun);
            // Exactly one nodesReplayed notice per undo or redo when nodes are expected, and none
            // otherwise.
            QCOMPARE(named.size(), replayed.isEmpty() ? 0 : 1);
            if (!replayed.isEmpty()) {
                // The first argument of the single notice holds the node positions. They are
                // sorted because their order is free.
                QList<int> changed = named.first().first().value<QList<int>>();
                std::sort(changed.begin(), changed.end());
                QCOMPARE(changed, positions);
            }
        }
    }

    // Entries after a repeated section header are written under it again, at
    // their place, whatever is edited elsewhere.
    void repeatedSectionsKeepTheirEntries()
    {
        ColorTable table;
        // Section A appears twice, with B between its two blocks, and the text has no header
        // lines.
        readColorText("[A]\r\na1=1, 1, 1, 1\r\n[B]\r\nb1=2, 2, 2, 2\r\n[A]\r\na2=3, 3, 3, 3\r\n", table);
        document->replace(std::move(table), {});
        // Given the first [A] header, the new section goes right after that block, before B. The
        // second [A] block keeps a2 under its own header.
        QVERIFY(document->addSection(node("[A]")) >= 0);
        // The literal's fixed header block is swapped for the table's own header, so only the body
        // layout is compared.
        QCOMPARE(saved(), QByteArray("#################\r\n# Generer par Kelvra Color\r\n#################\r\n"
                                     "\r\n\r\n[A]\r\na1=1, 1, 1, 1\r\n\r\n[Nouvelle section]\r\n\r\n[B]\r\n"
                                     "b1=2, 2, 2, 2\r\n\r\n[A]\r\na2=3, 3, 3, 3\r\n")
                          .replace("#################\r\n# Generer par Kelvra Color\r\n#################\r\n",
                                   document->table().header.toLatin1()));
        // a2 is the first entry of the second [A] block, so the step crosses a section boundary.
        // Reading the result back must still give the same tree.
        QVERIFY(document->moveEntry(node("a2"), -1));
        ColorTable read;
        readColorText(saved(), read);
        QCOMPARE(treeOf(read), treeOf(document->table()));
    }

    void refusedEditsChangeNothing()
    {
        // An empty list removes nothing and returns false.
        QCOMPARE(document->remove({}), false);
        // a1 is the first entry of the first section, so there is nothing to step into.
        QCOMPARE(document->moveEntry(node("a1"), -1), false);
        QCOMPARE(document->moveEntry(node("[B]"), 1), false);  // sections do not step
        QVERIFY(!document->canMoveEntry(node("a1"), -1));  // no section above
        // The target must be a section; a2 is an entry, so the move is refused.
        QCOMPARE(document->moveEntries({node("a1")}, node("a2"), 0), false);
        // "A" is already taken by section A, so a non-empty reason comes back.
        QVERIFY(!document->rename(node("[B]"), QStringLiteral("A")).isEmpty());
        QVERIFY(!document->rename(node("a1"), QString()).isEmpty());
        // Renaming a node to its own name counts as success, yet adds no history step, as the
        // count check below shows.
        QCOMPARE(document->rename(node("a1"), QStringLiteral("a1")), QString());
        // Values belong to entries only, so setting them on a section is refused.
        QCOMPARE(document->setValues({node("[A]")}, {{ValueList::Rouge, "1"}}), false);
        // None of the calls above may leave a step or a change behind.
        QCOMPARE(document->history()->count(), 0);
        QVERIFY(!document->isModified());
        QCOMPARE(saved(), sample);
    }

    // A red value shares its field with the name: one that another entry holds
    // may not come back under this entry's name, and is not pasted there.
    void pastedValuesMustComeBackUnderEachName()
    {
        // The comma in the new name matters only together with the quoted red value below.
        QCOMPARE(document->rename(node("a2"), QStringLiteral("x, y")), QString());
        const QByteArray before = saved();
        const QList<ValueEdit> quotedRed{{ValueList::Rouge, QStringLiteral("\"1")}};
        // One entry that cannot take the value refuses the whole paste, so a1 is left unchanged
        // too.
        QVERIFY(!document->valuesStorable({node("a1"), node("x, y")}, quotedRed));
        QVERIFY(!document->setValues({node("a1"), node("x, y")}, quotedRed));
        QCOMPARE(saved(), before);
        // a1's name has no comma, so it accepts the same value on its own.
        QVERIFY(document->setValues({node("a1")}, quotedRed));
    }

    // Two entries of one section with one name would read as one: no step and
    // no drag brings an entry where an entry of its name is, nor two of one
    // name together; the refusal says why and changes nothing.
    void movesNeverMeetANameTaken_data()
    {
        // Each item is a section header, a slash, and an entry name.
        QTest::addColumn<QStringList>("moved");  // section/name
        // Any other value steps the first listed entry by that amount.
        QTest::addColumn<int>("step");            // 0: dragged to the start of target
        QTest::addColumn<QString>("target");
        // The expected refusal message names the section and the entry name that would meet.
        QTest::addColumn<QString>("problem");     // empty: it moves
        const auto met = [](const char *section, const char *name) {
            return QString::fromUtf8("La section %1 aurait deux entrées « %2 » : la lecture n'en verrait qu'une. "
                                     "Rien n'est déplacé.")
                .arg(QLatin1String(section), QLatin1String(name));
        };
        // Texte is A's last entry, so stepping down carries it into B, which already holds a
        // Texte.
        QTest::newRow("step down onto the name") << QStringList{"[A]/Texte"} << 1 << QString() << met("[B]", "Texte");
        // B's Texte is first in its section, so stepping up carries it into A.
        QTest::newRow("step up onto the name") << QStringList{"[B]/Texte"} << -1 << QString() << met("[A]", "Texte");
        // C's only entry steps up into B, where no entry named Autre exists.
        QTest::newRow("step up, no name met") << QStringList{"[C]/Autre"} << -1 << QString() << QString();
        QTest::newRow("drag onto the name") << QStringList{"[A]/Fond"} << 0 << "[B]" << met("[B]", "Fond");
        // Neither Fond meets a Fond in C, but together the two would meet each other.
        QTest::newRow("two of one name dragged together")
            << QStringList{"[A]/Fond", "[B]/Fond"} << 0 << "[C]" << met("[C]", "Fond");
        QTest::newRow("drag, no name met") << QStringList{"[A]/Fond", "[B]/Texte"} << 0 << "[C]" << QString();
        // Moving within its own section, the entry does not meet its own name.
        QTest::newRow("drag within its section") << QStringList{"[B]/Fond"} << 0 << "[B]" << QString();
    }

    void movesNeverMeetANameTaken()
    {
        QFETCH(QStringList, moved);
        QFETCH(int, step);
        QFETCH(QString, target);
        QFETCH(QString, problem);
        const QByteArray names = "#h\r\n\r\n\r\n[A]\r\nFond=1, 1, 1, 1\r\nTexte=2, 2, 2, 2\r\n\r\n[B]\r\n"
                                 "Texte=3, 3, 3, 3\r\nFond=4, 4, 4, 4\r\n\r\n[C]\r\nAutre=5, 5, 5, 5\r\n";
        ColorTable table;
        readColorText(names, table);
        document->replace(std::move(table), {});
        QList<int> positions;
        // Every moved entry is located by scanning its section's children for the given name.
        for (const QString &path : moved) {
            const int section = node(path.section(u'/', 0, 0).toLatin1());
            const ColorTable::Siblings entries = document->table().children(section);
            for (qsizetype row = 0; row < entries.size(); ++row)
                if (document->table().text(entries[row]) == path.section(u'/', 1))
                    positions << entries[row];
        }
        // Every listed path must have matched exactly one entry.
        QCOMPARE(positions.size(), moved.size());
        const int section = step == 0 ? node(target.toLatin1()) : -1;
        // The problem query must agree, message for message, with what the move itself then does.
        QCOMPARE(step == 0 ? document->moveProblem(positions, section) : document->stepProblem(positions[0], step),
                 problem);
        const bool done = step == 0 ? document->moveEntries(positions, section, 0)
                                    : document->moveEntry(positions[0], step);
        // A move goes ahead exactly when no problem was reported.
        QCOMPARE(done, problem.isEmpty());
        // A refused move leaves the bytes and the history untouched.
        if (!done) {
            QCOMPARE(saved(), names);
            QCOMPARE(document->history()->count(), 0);
        }
    }

    // Entries dragged in the tree travel as their nodes: dropped on a section
    // they go to the row shown, dropped on an entry right after it.
    void draggedEntriesMoveWhereDropped()
    {
        // The model passes a drop to the document through this callback, together with the target
        // section and the row.
        model->setMover([this](const QList<int> &positions, int section, int row) {
            return document->moveEntries(positions, section, row);
        });
        // Drags one node's index and drops it with the target node's index as the parent, just as
        // a view would.
        const auto drop = [this](QByteArrayView dragged, QByteArrayView target, int row) {
            std::unique_ptr<QMimeData> data(model->mimeData({model->indexOfNode(node(dragged))}));
            return model->dropMimeData(data.get(), Qt::MoveAction, row, 0, model->indexOfNode(node(target)));
        };
        // Dropped on a section with row -1, the entry goes to that section's end.
        QVERIFY(drop("a2", "[Vide]", -1));
        // Dropped on an entry, a1 goes into b1's section right after b1.
        QVERIFY(drop("a1", "b1", -1));
        QCOMPARE(rowsShown(), QStringList({"[A]", "[B]", "b1", "a1", "[Vide]", "a2"}));
        QCOMPARE(saved(), QByteArray("#h\r\n\r\n\r\n[A]\r\n\r\n[B]\r\nb1=9, 9, 9, 0\r\na1=1, 2, 3, 4\r\n\r\n[Vide]\r\n"
                                     "a2=5, 6, 7, 8\r\n"));
        // Both drops changed the file, and two undos give the sample back, so each drop made
        // exactly one history step.
        document->history()->undo();
        document->history()->undo();
        QCOMPARE(saved(), sample);
    }

    // A deleted current entry takes no more edits; undoing brings it back.
    void deletingTheCurrentEntryStopsItsEdits()
    {
        // The current entry is chosen by its entry number, not its node position.
        document->setCurrentEntry(document->table().entryNumberAt(node("a2")));
        QVERIFY(document->hasCurrentEntry());
        // Removing the section takes a2 with it, so the document no longer has a current entry.
        QVERIFY(document->remove({node("[A]")}));
        QVERIFY(!document->hasCurrentEntry());
        // Undoing the removal makes a2 current again.
        document->history()->undo();
        QVERIFY(document->hasCurrentEntry());
    }

    void namesComeBackOrAreRefused_data()
    {
        // When true, section [B] is renamed; when false, entry a1 is.
        QTest::addColumn<bool>("section");
        QTest::addColumn<QString>("name");
        // The refusal is checked only by its start, so the rest of the reason may change.
        QTest::addColumn<QString>("problem");  // the start of the reason; empty when accepted
        QTest::newRow("plain") << false << "Texte" << "";
        QTest::newRow("accents, blanks inside, comma") << false << QString::fromUtf8("Fenêtre active, bord") << "";
        QTest::newRow("quote inside") << false << "un \"mot\"" << "";
        QTest::newRow("section with accents") << true << QString::fromUtf8("Fenêtre") << "";
        QTest::newRow("section with an equals sign") << true << "a=b" << "";
        QTest::newRow("empty") << false << "" << "Le nom ne peut pas être vide";
        QTest::newRow("blanks only") << true << "  " << "Le nom ne peut pas être vide";
        QTest::newRow("line end") << false << "a\nb" << "Le nom ne peut contenir";
        QTest::newRow("NUL") << false << QString("a") + QChar(0) << "Le nom ne peut contenir";
        QTest::newRow("outside the code page") << false << QString::fromUtf8("中") << "Ces caractères";
        QTest::newRow("equals sign in an entry") << false << "a=b" << "Un nom d'entrée ne peut pas contenir";
        QTest::newRow("comment") << false << "#a" << "Un nom d'entrée ne peut pas commencer";
        QTest::newRow("section start") << false << "[a" << "Un nom d'entrée ne peut pas commencer";
        // Blanks at both ends are accepted, because a save quotes them and the read gives them
        // back.
        QTest::newRow("blanks at the ends, quoted by a save") << false << " a " << "";
        QTest::newRow("quote first") << false << "\"a" << "Ce nom ne serait pas relu";
        // Its red value starts with a quote: the name's commas would need quotes that the value breaks.
        QTest::newRow("commas before a quoted red") << false << "a, b" << "Ce nom ne serait pas relu";
    }

    // Each accepted name goes through a real save and opening.
    void namesComeBackOrAreRefused()
    {
        QFETCH(bool, section);
        QFETCH(QString, name);
        QFETCH(QString, problem);
        const int position = node(section ? "[B]" : "a1");
        // Only this row first gives a1 a red value that begins with a quote, which is what makes
        // the comma name unreadable.
        if (QByteArrayView(QTest::currentDataTag()) == "commas before a quoted red")
            QVERIFY(document->setValues({position}, {{ValueList::Rouge, QStringLiteral("\"1")}}));
        const QByteArray before = saved();
        const QString refused = document->rename(position, name);
        // On a failure, the reason actually returned is printed.
        QVERIFY2(problem.isEmpty() ? refused.isEmpty() : refused.startsWith(problem), qPrintable(refused));
        // A refused rename leaves the bytes unchanged and ends the row.
        if (!refused.isEmpty()) {
            QCOMPARE(saved(), before);
            return;
        }
        // The directory and the file saved in it are removed when the row ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("noms.ini"));
        // A real save to disk must report success before the file is read back.
        QVERIFY(document->save(path, Unencodable::Refuse).ok);
        const ReadResult read = readColorFile(path);
        QVERIFY(read.ok);
        QCOMPARE(treeOf(read.table), treeOf(document->table()));
        // The name comes back exactly as typed, blanks at the ends included, so the save's quoting
        // is undone.
        QCOMPARE(document->editableName(position), name);
    }

    void filterShowsFoundEntriesWithTheirSections_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // Both added entries are shown: Fenêtre in B after b1, and Noire in A after a2. [Vide] is
        // shown only while nothing is typed.
        QTest::newRow("nothing typed") << ""
                                       << QStringList({"[A]", "a1", "a2", "Noire", "[B]", "b1", "Fenêtre", "[Vide]"});
        // Sections appear only with their matching entries; [Vide] matches nothing and is hidden.
        QTest::newRow("a name part") << "1" << QStringList({"[A]", "a1", "[B]", "b1"});
        // Matching ignores case, and also the accent mark, since the typed text differs from the
        // name's letter in its accent.
        QTest::newRow("case and accents") << QString::fromUtf8("FENÉ") << QStringList({"[B]", "Fenêtre"});
        // b1 is 9, 9, 9, 0 and Fenêtre is 9, 9, 9, 255, yet both match, so alpha plays no part in
        // the colour match.
        QTest::newRow("hex colour") << "#090909" << QStringList({"[B]", "b1", "Fenêtre"});
        QTest::newRow("hex colour, small letters") << "#010203" << QStringList({"[A]", "a1"});
        // Noire keeps the default 0, 0, 0 of a new entry.
        QTest::newRow("black") << "#000000" << QStringList({"[A]", "Noire"});
        // Nothing matches, so even the sections are hidden.
        QTest::newRow("none") << "zz" << QStringList();
    }

    void filterShowsFoundEntriesWithTheirSections()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        // The new entry's default name is found by its bytes and renamed in the next line.
        QVERIFY(document->addEntry(node("b1")) >= 0);
        QCOMPARE(document->rename(node("Nouvelle entr\xe9" "e"), QString::fromUtf8("Fenêtre")), QString());
        // Blue, green and red all become 9, while alpha keeps the new entry's default.
        QVERIFY(document->setValues({node("Fen\xeatre")}, {{ValueList::Rouge, "9"}, {ValueList::Vert, "9"},
                                                           {ValueList::Bleu, "9"}}));
        // The second new entry goes after a2 in section A and is renamed Noire in the next line.
        QVERIFY(document->addEntry(node("a2")) >= 0);
        QCOMPARE(document->rename(node("Nouvelle entr\xe9" "e"), QStringLiteral("Noire")), QString());
        model->setFilter(typed);
        QCOMPARE(rowsShown(), shown);
        // The tree follows edits while filtered.
        document->history()->undo();
        model->setFilter(QString());
        QCOMPARE(rowsShown().first(), QStringLiteral("[A]"));
    }

    void filteredTreeFollowsEachEditOnce_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("shownAfter");
        const QStringList before{"[A]", "a1", "[B]", "b1"};
        // Once a1 is gone, A has no matching entry left, so A is hidden.
        QTest::newRow("a found entry deleted")
            << Edit([this](ColorDocument &d) { QVERIFY(d.remove({node("a1")})); }) << QStringList({"[B]", "b1"});
        QTest::newRow("a section with a found entry deleted")
            << Edit([this](ColorDocument &d) { QVERIFY(d.remove({node("[A]")})); }) << QStringList({"[B]", "b1"});
        // The copy is named "a1 2", which contains "1", so it shows right after a1.
        QTest::newRow("a found entry duplicated")
            << Edit([this](ColorDocument &d) { QVERIFY(d.duplicateEntry(node("a1")) >= 0); })
            << QStringList({"[A]", "a1", "a1 2", "[B]", "b1"});
        // Appended to A, b1 leaves B with no match, so B is hidden.
        QTest::newRow("a found entry moved to another section")
            << Edit([this](ColorDocument &d) { QVERIFY(d.moveEntries({node("b1")}, node("[A]"), -1)); })
            << QStringList({"[A]", "a1", "b1"});
    }

    // Under a filter, the shown rows follow an edit, its undoing and its
    // redoing, each filtered once, however many steps it has.
    void filteredTreeFollowsEachEditOnce()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, shownAfter);
        // The filter "1" matches a1 and b1, which gives the four rows checked next.
        model->setFilter(QStringLiteral("1"));
        const QStringList before = rowsShown();
        QCOMPARE(before, QStringList({"[A]", "a1", "[B]", "b1"}));
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        edit(*document);
        QCOMPARE(rowsShown(), shownAfter);
        document->history()->undo();
        QCOMPARE(rowsShown(), before);
        document->history()->redo();
        QCOMPARE(rowsShown(), shownAfter);
        // One reset each for the edit, its undo and its redo, however many history steps the edit
        // made.
        QCOMPARE(resets.count(), 3);
    }

    void treeFollowsEachEditWithOneNotice_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("shownAfter");
        QTest::newRow("a section deleted")
            << Edit([this](ColorDocument &d) { QVERIFY(d.remove({node("[A]")})); })
            << QStringList({"[B]", "b1", "[Vide]"});
        QTest::newRow("an entry duplicated")
            << Edit([this](ColorDocument &d) { QVERIFY(d.duplicateEntry(node("a1")) >= 0); })
            << QStringList({"[A]", "a1", "a1 2", "a2", "[B]", "b1", "[Vide]"});
        QTest::newRow("an entry moved to another section")
            << Edit([this](ColorDocument &d) { QVERIFY(d.moveEntries({node("b1")}, node("[A]"), 0)); })
            << QStringList({"[A]", "b1", "a1", "a2", "[B]", "[Vide]"});
        // Only values change, so the rows shown stay as they were.
        QTest::newRow("a colour pasted on a section's entries")
            << Edit([this](ColorDocument &d) {
                   QVERIFY(d.setValues({node("a1"), node("a2")}, {{ValueList::Vert, QStringLiteral("77")}}));
               })
            << QStringList({"[A]", "a1", "a2", "[B]", "b1", "[Vide]"});
        QTest::newRow("an entry renamed")
            << Edit([this](ColorDocument &d) { QCOMPARE(d.rename(node("a2"), QStringLiteral("z")), QString()); })
            << QStringList({"[A]", "a1", "z", "[B]", "b1", "[Vide]"});
    }

    // Without a filter too, an edit, its undoing and its redoing each reach the
    // views as one notice, however many steps it has; the indexes the views
    // hold follow their nodes, and go with the nodes taken out.
    void treeFollowsEachEditWithOneNotice()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, shownAfter);
        const QStringList before = rowsShown();
        // Held like a view's index. It must keep pointing at b1's current place after each change.
        const QPersistentModelIndex b1(model->indexOfNode(node("b1")));
        const int a2Node = node("a2");
        const QPersistentModelIndex a2(model->indexOfNode(a2Node));
        const auto heldRight = [&] { QCOMPARE(QModelIndex(b1), model->indexOfNode(node("b1"))); };
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy laidOut(model.get(), &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        edit(*document);
        QCOMPARE(rowsShown(), shownAfter);
        heldRight();
        // The index stays valid exactly while the table still places node a2, so deleting section
        // A must invalidate it.
        QCOMPARE(a2.isValid(), document->table().isPlaced(a2Node));
        document->history()->undo();
        QCOMPARE(rowsShown(), before);
        heldRight();
        document->history()->redo();
        QCOMPARE(rowsShown(), shownAfter);
        heldRight();
        // Across all six kinds of model notice, there are three in total: one for the edit, one
        // for its undo and one for its redo.
        QCOMPARE(inserted.size() + removed.size() + moved.size() + changed.size() + laidOut.size() + reset.size(), 3);
    }

private:
    // Reads the model as a view would: each top row in column 0, followed by its children, as
    // display text.
    QStringList rowsShown() const
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex root = model->index(row, 0);
            rows << root.data().toString();
            for (int child = 0; child < model->rowCount(root); ++child)
                rows << model->index(child, 0, root).data().toString();
        }
        return rows;
    }
};

// Supplies main, which runs every private slot with each of its _data rows, calling init before
// and cleanup after each.
QTEST_MAIN(TestDocument)
#include "test_document.moc"
