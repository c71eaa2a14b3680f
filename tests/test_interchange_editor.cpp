/*
 * Tests the Fichier menu's import and export of the three interchange formats (Gimp, Kde, Css) in
 * the colour-file editor, built on Form1Fixture's shown window, temporary dir and ScriptedDialogs.
 * Each test queues dialog answers (openAnswers, saveAnswers, typedSaveAnswers, saveChoices,
 * goOnAnswers) before triggering an action, then inspects the recorded messages and questions.
 * Import must replace the document with a new unsaved one, or leave it exactly as it was when it
 * fails or is cancelled. Export must write what Interchange::exportTable produces while the
 * document keeps its path and modified state.
 */
#include "colordiff.h"
#include "colorwriter.h"
#include "form1fixture.h"
#include "interchange.h"

#include <QStatusBar>
#include <QUndoStack>

namespace {

const QByteArray gimpPalette = "GIMP Palette\nName: Essai\n#\n255 0 0 Rouge\n0 128 255 Bleu\n";
const QByteArray kdeScheme = "[General]\nColorScheme=Essai\n[Colors:Window]\nBackgroundNormal=239,240,241\n";
const QByteArray cssProperties = ":root {\n  --fond: #0a141e;\n  --texte: rgba(255, 128, 0, 0.5);\n}\n";

// Flattens each entry to "section name=v1,v2,…"; the section already has its brackets, so the
// sample palette's first colour reads "[Essai] Rouge=255,0,0,0".
QStringList entryLines(const ColorTable &table)
{
    QStringList lines;
    for (const DocumentEntry &entry : documentEntries(table))
        lines << entry.section + u' ' + entry.name + u'='
                + QStringList(entry.values.begin(), entry.values.end()).join(u',');
    return lines;
}

}  // namespace

// "Importer…" and "Exporter…" of the Fichier menu, through scripted dialogs.
class TestInterchangeEditor : public Form1Fixture
{
    Q_OBJECT

    // Imports the file holding bytes under name; the messages shown before the document was replaced, in order.
    QStringList importThroughMenu(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir->filePath(name);
        writeBytes(path, bytes);
        QStringList before;
        // Messages are collected when aboutToBeReplaced fires, so warnings shown before the swap
        // are told apart from later ones; on a failed import the signal never fires and the list
        // stays empty.
        const auto connection = connect(&documentOf(*form), &ColorDocument::aboutToBeReplaced, this, [&] {
            for (const ScriptedDialogs::Shown &shown : dialogs.messages)
                before << shown.text;
        });
        dialogs.openAnswers << path;
        action("import")->trigger();
        // Disconnected right after triggering, so the lambda's reference to the local list never
        // outlives this call.
        disconnect(connection);
        return before;
    }

private slots:
    void init() { showNewWindow(); }
    void cleanup() { closeWindow(); }

    void formatOfFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");  // -1: none
        // The extension decides first and ignores case (a .css file holding palette bytes is Css);
        // only without a known extension do the bytes decide.
        QTest::newRow("extension gpl") << "a.gpl" << QByteArray() << int(Interchange::Format::Gimp);
        QTest::newRow("extension colors, any case") << "a.COLORS" << QByteArray() << int(Interchange::Format::Kde);
        QTest::newRow("extension css over content") << "a.css" << gimpPalette << int(Interchange::Format::Css);
        QTest::newRow("GIMP content") << "palette" << gimpPalette << int(Interchange::Format::Gimp);
        QTest::newRow("KDE content") << "theme.txt" << kdeScheme << int(Interchange::Format::Kde);
        QTest::newRow("CSS content") << "style" << cssProperties << int(Interchange::Format::Css);
        // Text in the editor's own colour format, or with a lone dash, matches no interchange
        // format and gives an empty optional, compared as -1.
        QTest::newRow("colour file") << "a.txt" << QByteArray("[Window]\nFond=1, 2, 3, 4\n") << -1;
        QTest::newRow("a plain dash") << "a" << QByteArray("a - b: c\n") << -1;
    }

    void formatOfFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        const auto found = Interchange::formatOfFile(name, bytes);
        QCOMPARE(found ? int(*found) : -1, format);
    }

    void importMakesANewUnsavedDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("GIMP palette") << "essai.gpl" << gimpPalette
                                      << QStringList{"[Essai] Rouge=255,0,0,0", "[Essai] Bleu=0,128,255,0"};
        QTest::newRow("GIMP palette told by its content")
            << "essai" << gimpPalette << QStringList{"[Essai] Rouge=255,0,0,0", "[Essai] Bleu=0,128,255,0"};
        QTest::newRow("KDE scheme") << "Essai.colors" << kdeScheme
                                    << QStringList{"[Colors:Window] BackgroundNormal=239,240,241,0"};
        // #0a141e gives 10, 20, 30, and alpha 0.5 gives 128 in the fourth value (0.5 × 255
        // rounded).
        QTest::newRow("CSS") << "style.css" << cssProperties
                             << QStringList{"[:root] fond=10,20,30,0", "[:root] texte=255,128,0,128"};
    }

    // The first save asks where, as for a document that has no file yet.
    void importMakesANewUnsavedDocument()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        // A document with a file is opened first, proving import drops that path rather than
        // starting from one already pathless.
        openThroughMenu(copyFixture(twoSections));
        importThroughMenu(name, bytes);

        QCOMPARE(entryLines(documentOf(*form).table()), entries);
        QVERIFY(documentOf(*form).path().isEmpty());
        QVERIFY(documentOf(*form).isModified());
        QVERIFY(form->isWindowModified());
        QVERIFY(action("save")->isEnabled());
        // Nothing is saved yet, so there is nothing to compare with.
        QVERIFY(!form->findChild<QAction *>(QStringLiteral("compareWithSaved"))->isEnabled());
        QVERIFY(form->statusBar()->currentMessage().contains(name));

        const QString saved = dir->filePath(QStringLiteral("importé"));
        dialogs.saveAnswers << saved;
        action("save")->trigger();
        // The save dialog is preset with one empty name; the typed name gets ".ini", and the bytes
        // written are the editor's own format, not the imported one.
        QCOMPARE(dialogs.presetNames, QStringList{QString()});
        QCOMPARE(documentOf(*form).path(), saved + QStringLiteral(".ini"));
        QVERIFY(!documentOf(*form).isModified());
        QCOMPARE(readBytes(saved + QStringLiteral(".ini")), colorFileBytes(documentOf(*form).table()));
    }

    // Closing asks about the imported document as about any unsaved one.
    void importedDocumentIsAskedAboutOnClose()
    {
        importThroughMenu(QStringLiteral("a.gpl"), gimpPalette);
        // Cancelling the save question keeps the window, so close() returns false after exactly
        // one question.
        dialogs.saveChoices << CommonDialog::SaveChoice::Cancel;
        QVERIFY(!form->close());
        QCOMPARE(dialogs.questions.size(), 1);
    }

    void importShowsWhatItLeftAsideFirst()
    {
        // The ColorScheme key under [General] is no colour; it is reported in one Warning before
        // the swap, and that is the only message.
        const QStringList before = importThroughMenu(QStringLiteral("Essai.colors"), kdeScheme);
        QCOMPARE(before.size(), 1);
        QVERIFY(before[0].contains(QStringLiteral("clé « ColorScheme » de [General] laissée de côté")));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].kind, CommonDialog::MessageKind::Warning);
    }

    void importOpensNothingItCannotHoldOrRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        // Three refusals: a colour that cannot be held, no recognised format, and a .gpl file
        // whose first line is wrong.
        QTest::newRow("fully transparent colour")
            << "t.css" << QByteArray(":root { --vide: rgba(1, 2, 3, 0); }\n") << "entièrement transparente";
        QTest::newRow("no format") << "a.txt" << QByteArray("[Window]\nFond=1, 2, 3, 4\n") << "ni une palette GIMP";
        QTest::newRow("not a palette after all") << "a.gpl" << QByteArray("Palette de GIMP\n") << "première ligne";
    }

    void importOpensNothingItCannotHoldOrRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);
        const QByteArray before = colorFileBytes(documentOf(*form).table());
        importThroughMenu(name, bytes);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].text.contains(said), qPrintable(dialogs.messages[0].text));
        // Path, table bytes and modified state are all compared, showing a failed import leaves
        // the open document untouched.
        QCOMPARE(documentOf(*form).path(), path);
        QCOMPARE(colorFileBytes(documentOf(*form).table()), before);
        QVERIFY(!documentOf(*form).isModified());
    }

    // Unsaved changes are asked about first; cancelling that question imports nothing.
    void importAsksAboutUnsavedChanges()
    {
        const QString path = openAndEdit();
        // Cancel answers the unsaved-changes question; the open answer stays queued, which shows
        // the file dialog never ran.
        dialogs.saveChoices << CommonDialog::SaveChoice::Cancel;
        dialogs.openAnswers << dir->filePath(QStringLiteral("a.gpl"));
        action("import")->trigger();
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(dialogs.openAnswers.size(), 1);  // the file dialog did not open
        QCOMPARE(documentOf(*form).path(), path);
    }

    void exportWritesTheChosenFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("asked");
        // asked marks rows expected to warn about what the target format cannot show; with this
        // document only Kde needs no question, and a name typed without extension gets the chosen
        // type's.
        QTest::newRow("GIMP, alpha and sections unseen") << int(Interchange::Format::Gimp) << "x.gpl"
                                                         << "x.gpl" << true;
        QTest::newRow("KDE, nothing unseen") << int(Interchange::Format::Kde) << "x.colors"
                                             << "x.colors" << false;
        QTest::newRow("CSS typed without extension") << int(Interchange::Format::Css) << "x"
                                                     << "x.css" << true;
    }

    // The document keeps its file and its state: an export is no save.
    void exportWritesTheChosenFormat()
    {
        QFETCH(int, format);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, asked);
        const QString path = openAndEdit();
        // The chosen type travels as an int; one yes is queued for the question, when there is
        // one.
        dialogs.typedSaveAnswers << CommonDialog::TypedFile{dir->filePath(typed), format};
        dialogs.goOnAnswers << true;
        action("export")->trigger();

        // In every row the dialog is preset to the document's name with .gpl beside it and offers
        // three file types.
        QCOMPARE(dialogs.presetNames.value(0), dir->filePath(QStringLiteral("editor-two-sections.gpl")));
        QCOMPARE(dialogs.typeLists.value(0).size(), 3);
        QCOMPARE(dialogs.questions.size(), asked ? 1 : 0);
        // Expected bytes come from exportTable with the document's base name, so this checks the
        // menu's path to the writers, not their output format.
        const auto expected =
            Interchange::exportTable(documentOf(*form).table(), Interchange::Format(format), QStringLiteral("editor-two-sections"));
        QCOMPARE(readBytes(dir->filePath(written)), expected.bytes);
        QCOMPARE(documentOf(*form).path(), path);
        // Still modified: export neither saves nor clears openAndEdit's change.
        QVERIFY(documentOf(*form).isModified());
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Cancelling the question about what GIMP will not see writes nothing, over nothing.
    void exportCancelledWritesNothing()
    {
        openThroughMenu(copyFixture(twoSections));
        const QString target = dir->filePath(QStringLiteral("x.gpl"));
        // Known old bytes let an untouched target be told from a rewritten one; no yes is queued,
        // and the single question must end the export.
        writeBytes(target, "ancien");
        dialogs.typedSaveAnswers << CommonDialog::TypedFile{target, int(Interchange::Format::Gimp)};
        action("export")->trigger();
        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(dialogs.questions[0].text.contains(QStringLiteral("GIMP ne voit pas l'alpha")));
        QCOMPARE(readBytes(target), QByteArray("ancien"));
        // An empty status bar shows nothing reported the export as done.
        QCOMPARE(form->statusBar()->currentMessage(), QString());
    }

    // A failed write is said with the system's reason and never reported as done.
    void exportFailureIsSaid()
    {
        openThroughMenu(copyFixture(twoSections));
        // Writing into a missing directory fails; the Critical message names the target and no
        // file appears.
        const QString target = dir->filePath(QStringLiteral("absent/x.colors"));
        dialogs.typedSaveAnswers << CommonDialog::TypedFile{target, int(Interchange::Format::Kde)};
        action("export")->trigger();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].kind, CommonDialog::MessageKind::Critical);
        QVERIFY(dialogs.messages[0].text.contains(target));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(form->statusBar()->currentMessage(), QString());
    }

    // Its own file, under any of its names, would lose the colour file.
    void exportRefusesTheDocumentsOwnFile()
    {
        const QString path = copyFixture(twoSections);
        const QString link = dir->filePath(QStringLiteral("lien.colors"));
        // A link with another name and extension still points at the document's own file, and
        // export must refuse it and leave the file's bytes unchanged.
        QVERIFY(QFile::link(path, link));
        openThroughMenu(path);
        const QByteArray before = readBytes(path);
        dialogs.typedSaveAnswers << CommonDialog::TypedFile{link, int(Interchange::Format::Kde)};
        action("export")->trigger();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("est le fichier du document")));
        QCOMPARE(readBytes(path), before);
    }

    // Another program wrote the file while the question was open: asked again, and "Annuler" keeps its bytes.
    void exportAsksBeforeOverwritingAnotherProgramsChange()
    {
        openThroughMenu(copyFixture(twoSections));
        const QString target = dir->filePath(QStringLiteral("x.gpl"));
        dialogs.typedSaveAnswers << CommonDialog::TypedFile{target, int(Interchange::Format::Gimp)};
        // Yes to the first question, during which whileAsking rewrites the target; that raises a
        // second question, answered no, and the other program's bytes stay.
        dialogs.goOnAnswers << true << false;
        dialogs.whileAsking = [&] { writeBytes(target, "écrit par un autre"); };
        action("export")->trigger();
        QCOMPARE(dialogs.questions.size(), 2);
        QVERIFY(dialogs.questions[1].text.contains(QStringLiteral("modifié par un autre programme")));
        QCOMPARE(readBytes(target), QByteArray("écrit par un autre"));
    }
};

QTEST_MAIN(TestInterchangeEditor)
#include "test_interchange_editor.moc"
