/*
 * Qt Test suite that drives the Form1 window through Form1Fixture: typing and pasting into the
 * four value fields, editing the header before a save, opening hand-made files, selecting entries,
 * and opening a file whose sections repeat. Each test row gets a window from init and has it
 * closed in cleanup, and works on files placed in the fixture's dir. The fixture's dialogs record
 * the messages and questions shown and hand out queued answers such as goOnAnswers, so a test
 * checks what the user was told without anyone clicking. Each _data function feeds rows to the
 * test of the same name, read back with QFETCH.
 */
#include "form1fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

// Through the editor: what it lets in comes back from a save and an open,
// opening tells what a save would lose, selecting changes nothing.
class TestForm1ReadBack : public Form1Fixture
{
    Q_OBJECT

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Writes the bytes as given into the fixture's dir and returns the path, so a test can
        // open a file laid out any way it likes.
        const QString path = dir->filePath(name);
        writeBytes(path, bytes);
        return path;
    }

private slots:
    // Every row, data rows included, starts from a window of its own.
    void init() { showNewWindow(); }

    void cleanup() { closeWindow(); }

    // Typed key by key: a keystroke that would make the text unstorable is
    // refused, and what the field keeps comes back after a save and an open.
    void typedValuesComeBack_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // These texts are all stored as typed, so each of their rows expects kept to equal typed.
        const QStringList whole = {"#FF8000", "#80",  "x=1", "a=b", "[1",       "12abc", "1 28",
                                   "a,b",     " 5",   "5 ",  "5\"", "0xFF8000", "&HFF",  "\u00e9\u20ac",
                                   "300",     "12.5", "-5",  "010", "abc",      ",,"};
        // Every text is tried in each of the four fields, Text1 to Text4.
        for (int field = 1; field <= 4; ++field) {
            for (const QString &typed : whole)
                QTest::addRow("Text%d %s", field, qPrintable(typed)) << field << typed << typed;
            // After the quote, the comma keystroke is refused while the other keys go in, so
            // "1\"2,3" leaves "1\"23".
            QTest::addRow("Text%d 1\"2,3", field) << field << "1\"2,3"
                                                  << "1\"23";
            // The Ω keystroke is refused, though é and € in the list above are kept.
            QTest::addRow("Text%d a\u03a9b", field) << field << "a\u03a9b"
                                                    << "ab";
            // Red stands after "name=" in its field, where a quote may come first.
            QTest::addRow("Text%d \"12", field) << field << "\"12" << (field == 1 ? "\"12" : "12");
            // In Text1 the opening quote goes in and the comma after it is refused, giving
            // "\"ab\"". In the other fields the quotes are refused and the comma stays, giving
            // "a,b".
            QTest::addRow("Text%d \"a,b\"", field) << field << "\"a,b\"" << (field == 1 ? "\"ab\"" : "a,b");
        }
    }

    void typedValuesComeBack()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);
        clickEntry(0);  // Fond=10, 20, 30, 40
        // Taken before typing, so that only the typed field's slot is expected to change.
        QStringList expected = valuesOf(0);
        typeInto(text(field), typed);
        QCOMPARE(text(field)->text(), kept);
        expected[field - 1] = kept;
        QCOMPARE(valuesOf(0), expected);

        // Saving and opening the same path shows what a read of the file gives back, not what the
        // window still holds.
        action("save")->trigger();
        openThroughMenu(path);
        QCOMPARE(valuesOf(0), expected);
        // The second entry keeps its values, so the typed text did not spill into the next line.
        QCOMPARE(valuesOf(1), QStringList({"255", "128", "0", "255"}));
        // Six nodes: the two sections and their four entries. An unquoted comma or a line break
        // would have shown up as a different count.
        QCOMPARE(documentOf(*form).table().nodeCount(), 6);
        // No message on opening means nothing in the saved file would be lost.
        QVERIFY(dialogs.messages.isEmpty());
    }

    void pasteIsRefusedOrKeptWhole_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("storable") << "#FF8000, 1"
                                  << "#FF8000, 1";
        // A refused paste changes nothing at all: field 2 keeps "20", Fond's second value.
        QTest::newRow("quote in a quoted text") << "1\"2,3"
                                                << "20";
        QTest::newRow("line end") << "1\r2"
                                  << "20";
    }

    void pasteIsRefusedOrKeptWhole()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        openThroughMenu(copyFixture(twoSections));
        clickEntry(0);
        QGuiApplication::clipboard()->setText(pasted);
        // Selecting everything first makes the paste replace the whole text instead of inserting
        // into it.
        text(2)->selectAll();
        text(2)->paste();
        QCOMPARE(text(2)->text(), kept);
        QCOMPARE(valuesOf(0).value(1), kept);
    }

    // Header lines that would not read back are shown before the save; the
    // user puts "#" in front of them or keeps the file as it was.
    void headerLinesAreAskedAboutBeforeASave_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("put # in front") << true;
        QTest::newRow("cancel") << false;
    }

    void headerLinesAreAskedAboutBeforeASave()
    {
        QFETCH(bool, goOn);
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);
        auto *header = child<QPlainTextEdit>("Text5");
        // The "#" line stays a comment. "Notes: rouge=danger", the empty line and "[Brouillon]"
        // would not read back as header lines.
        header->setPlainText(QStringLiteral("# Couleurs, version 2\nNotes: rouge=danger\n\n[Brouillon]\n"));
        dialogs.goOnAnswers << goOn;
        action("save")->trigger();

        QCOMPARE(dialogs.questions.size(), 1);
        const QString asked = dialogs.questions.first().text;
        // Each line is shown between « and » with CRLF ends. The empty line shows as «  », and the
        // "#" line is left out.
        QVERIFY(asked.contains(QStringLiteral("« Notes: rouge=danger »\r\n«  »\r\n« [Brouillon] »\r\n")));
        QVERIFY(!asked.contains(QStringLiteral("version 2")));
        // The header after the fix: every line in question gets "#" put in front, and every line
        // ends in CRLF.
        const QString fixed = QStringLiteral("# Couleurs, version 2\r\n#Notes: rouge=danger\r\n#\r\n#[Brouillon]\r\n");
        if (!goOn) {
            // Cancelling leaves the file byte for byte as the fixture, and the window still holds
            // unsaved changes.
            QCOMPARE(readBytes(path), fixtureBytes(twoSections));
            QVERIFY(form->isWindowModified());
            return;
        }
        // The editor shows the same text with plain LF line ends.
        QCOMPARE(header->toPlainText(), QString(fixed).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // The saved file begins with the fixed header, then an empty line, then the [Fenêtre]
        // section.
        QVERIFY(readBytes(path).startsWith(fixed.toLatin1() + "\r\n\r\n[Fen"));
        QVERIFY(!form->isWindowModified());
        openThroughMenu(path);
        QCOMPARE(documentOf(*form).table().header, fixed);
    }

    // Text a save would lose is told after opening; a file a save would only
    // lay out anew is noted in status panel 2; the program's own files open quietly.
    void openingTellsWhatASaveWouldChange_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("layoutNote");
        QTest::addColumn<bool>("noColourFile");  // told first, before what a save would lose
        const QByteArray own = fixtureBytes(twoSections);
        QTest::newRow("own layout") << own << QString() << false << false;
        // A file that differs only in line ends or a byte-order mark loses nothing, so it only
        // gets the layout note in panel 2.
        QTest::newRow("LF line ends") << QByteArray(own).replace("\r\n", "\n") << QString() << true << false;
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + own << QString() << true << false;
        QTest::newRow("old setting line")
            << own + "; ancien reglage\r\n"
            << QStringLiteral("Une ligne du fichier contient du texte qui ne sera pas lu ni enregistré : un "
                              "enregistrement le perdra.\r\nligne 13 : ; ancien reglage\r\n")
            << false << false;
        QByteArray prose;
        for (int n = 1; n <= 12; ++n)
            prose += "Ligne de texte " + QByteArray::number(n) + "\r\n";
        // Twelve unread lines: the first five are quoted, and the remaining 12 − 5 = 7 are counted
        // as "… et 7 de plus".
        QTest::newRow("README") << prose
                                << QStringLiteral("12 lignes du fichier contiennent du texte qui ne sera pas lu ni "
                                                  "enregistré : un enregistrement le perdra.\r\nligne 1 : Ligne de "
                                                  "texte 1\r\nligne 2 : Ligne de texte 2\r\nligne 3 : Ligne de texte "
                                                  "3\r\nligne 4 : Ligne de texte 4\r\nligne 5 : Ligne de texte 5\r\n"
                                                  "… et 7 de plus\r\n")
                                << false << true;
    }

    void openingTellsWhatASaveWouldChange()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(bool, layoutNote);
        QFETCH(bool, noColourFile);
        const QString path = writeFile(QStringLiteral("ouvert.ini"), bytes);
        openThroughMenu(path);

        // One message for the not-a-colour-file notice and one for the warning, each only when the
        // row expects it.
        QCOMPARE(dialogs.messages.size(), (message.isEmpty() ? 0 : 1) + (noColourFile ? 1 : 0));
        if (noColourFile)
            QVERIFY(dialogs.messages.first().text.contains(QStringLiteral("ne ressemble pas à un fichier de couleurs")));
        if (!message.isEmpty()) {
            QCOMPARE(dialogs.messages.last().kind, CommonDialog::MessageKind::Warning);
            QCOMPARE(dialogs.messages.last().text, message);
        }
        const QString named = QStringLiteral("Fichier: ") + path;
        QCOMPARE(panel2(), layoutNote ? named + QStringLiteral(" (mise en page refaite à l'enregistrement)") : named);
        QVERIFY(!form->isWindowModified());
    }

    // Selecting shows the stored texts and the sliders' rounded, clamped
    // positions, and stores nothing.
    void selectingStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("positions");
        // Sliders go to 0 for "abc", clamp "300" to 255 and round "12.5" down to 12, while the
        // fields show the stored text.
        QTest::newRow("odd values") << QByteArray("Bizarre=abc, 300, 12.5, -5")
                                    << QStringList{"abc", "300", "12.5", "255"} << QList<int>{0, 255, 12, 255};
        QTest::newRow("leading zeros") << QByteArray("Zero=010, 020, 0, 00") << QStringList{"010", "020", "0", "255"}
                                       << QList<int>{10, 20, 0, 255};
        // Blanks are dropped for the slider: "2 8" gives 28 and "1 28" gives 128. The quoted "3 "
        // shows without its quotes, as "3 ".
        QTest::newRow("blanks") << QByteArray("Blancs= 1, 2 8, \"3 \", 1 28") << QStringList{" 1", "2 8", "3 ", "1 28"}
                                << QList<int>{1, 28, 3, 128};
    }

    void selectingStoresNothing()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, positions);
        // Section [A] holds Normal as entry 0 and the row's entry as entry 1. There are no header
        // lines beyond the two empty ones.
        const QByteArray bytes = "\r\n\r\n[A]\r\nNormal=10, 20, 30, 40\r\n" + entry + "\r\n";
        const QString path = writeFile(QStringLiteral("choisi.ini"), bytes);
        openThroughMenu(path);
        // The stored values are taken before any click, to compare with after the selection.
        const QStringList stored = valuesOf(1);
        clickEntry(0);
        // Entry 0 is clicked first, so the selection moves onto entry 1 from another entry.
        clickEntry(1);

        QCOMPARE(texts(), shown);
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(slider(n)->value(), positions[n - 1]);
        QCOMPARE(valuesOf(1), stored);
        QVERIFY(!form->isWindowModified());
        form->close();
        // Closing asks no question, since selecting left nothing unsaved.
        QVERIFY(dialogs.questions.isEmpty());
    }

    // The message names the first repeated headers and how many more there
    // are; all of them are in its details.
    void duplicatesMessageFitsAtAnyCount()
    {
        QByteArray bytes = "[A]\r\nx=1, 2, 3, 4\r\n";
        QString all;
        // One first [A] with an entry, then 1000 more [A] headers, so there are 1000 repeats.
        for (int n = 0; n < 1000; ++n) {
            bytes += "[A]\r\n";
            all += QStringLiteral("[A]\r\n");
        }
        openThroughMenu(writeFile(QStringLiteral("doubles.ini"), bytes));

        QCOMPARE(dialogs.messages.size(), 1);
        const ScriptedDialogs::Shown &shown = dialogs.messages.first();
        // Only the first ten repeats are named, and the other 1000 − 10 = 990 are counted.
        QCOMPARE(shown.text,
                 QStringLiteral("Les entrées suivantes ont été trouvé en doubles:\r\n")
                     + QStringLiteral("[A]\r\n").repeated(10) + QStringLiteral("… et 990 de plus\r\n"));
        // The details hold every repeated header, all 1000 of them.
        QCOMPARE(shown.details, all);
    }
};

QTEST_MAIN(TestForm1ReadBack)
#include "test_form1_readback.moc"
