/*
 * Runs the command-line program as a separate process, with every display variable removed from
 * its environment, and checks its exit status, the lines it writes to standard output and standard
 * error, and the files it leaves on disk. Each test writes its inputs into a fresh QTemporaryDir,
 * runs the program there through run(), and compares the captured Run with expected values. Most
 * tests pair a _data table of rows with a slot that fetches one row. write() and contentOf() put
 * bytes on disk and read them back, and awkwardScheme() builds a table through ColorTable and
 * CodePage and serialises it with colorFileBytes. Two tests bypass run(): one sends standard
 * output to /dev/full, and one forks and calls DiskFile::store with a hook that stops a save
 * midway.
 */
#include "codepage.h"
#include "colorwriter.h"
#include "diskfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The command line run as a real process, with no display at all: what it
// prints, its exit status, and what it leaves on disk.
namespace {

// Captured outcome of one run. A default Run, with status -1 and empty lists, stands for a process
// that timed out or did not exit normally, so it fails any comparison with an expected exit code.
struct Run
{
    int status = -1;
    QStringList out;  // lines of standard output
    QStringList err;  // lines of standard error
    // Raw standard output, kept beside the split lines because splitting drops blank lines and
    // line ends, while the export tests compare exact bytes with a file.
    QByteArray bytesOut;
};

// Starts the program in folder and waits up to 60 seconds for it. File arguments such as f.ini are
// relative, so they resolve against folder and the messages begin with the bare name rather than a
// temporary path.
Run run(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these three variables gone, no display is named in the child's environment, so a
    // passing test shows that the command line works without one.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(KELVRA_PROGRAM), arguments);
    // A crash, a signal or a timeout returns the default Run, whose status -1 matches no expected
    // code.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    const auto lines = [](const QByteArray &bytes) {
        // SkipEmptyParts drops blank lines and the empty piece after a final newline, so a
        // trailing newline does not add an empty message; a trailing carriage return would stay in
        // the line.
        return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    };
    const QByteArray out = process.readAllStandardOutput();
    // The brace order follows the Run fields: status, out, err, then the raw bytes.
    return {process.exitCode(), lines(out), lines(process.readAllStandardError()), out};
}

// Returns true only when the open, the write of every byte and the flush all succeed. The && chain
// stops at the first failure, so the QVERIFY around each call stops a test whose setup never
// reached disk.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Returns a fixed marker instead of empty bytes when the file cannot be opened, so a missing file
// never compares equal to expected empty content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(illisible)");
}

// A scheme of names with accents, blanks and commas, in two sections and an
// entry before them, with alpha 0 (none), 128 and 255, as a save writes it.
QByteArray awkwardScheme()
{
    ColorTable table;
    // The header has CRLF line ends, a tab and non-ASCII characters, so the round trip also covers
    // the comment block.
    table.header = QStringLiteral("# Thème « essai », 100 %\r\n#\tavec tabulation\r\n");
    // Adds one entry with its four numbers as text and places it last under section, where -1 is
    // the level before any section. The place index is the current count of siblings, so entries
    // keep the order of the calls.
    const auto entry = [&table](int section, const QString &name, std::array<int, 4> values) {
        std::array<QString, 4> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::number(values[i]);
        // The table receives the name already encoded by CodePage::encode, not as a QString.
        const int position = table.newEntry(CodePage::encode(name), texts);
        table.placeNode(position, table.entryPlace(section, int(table.siblingsUnder(section).size())));
    };
    // Appends a section after every existing top-level node and returns its position, which
    // entry() then takes as its section argument.
    const auto section = [&table](const QString &name) {
        const int position = table.newSection(CodePage::encode(name));
        table.placeNode(position, table.sectionPlace(int(table.roots().size())));
        return position;
    };
    // Alpha values 0, 128 and 255 all occur across the entries, so each format's handling of
    // absent, partial and opaque alpha goes through the round trip.
    entry(-1, QStringLiteral("Avant tout"), {1, 2, 3, 0});
    const int window = section(QStringLiteral("[Fenêtre principale]"));
    entry(window, QStringLiteral("Fond d'écran"), {250, 244, 232, 255});
    entry(window, QStringLiteral("Ombre, douce"), {10, 20, 30, 128});
    // A name with blanks at both ends. The KDE export note below says such names are changed in
    // that format, with the exact name kept in comments, and the byte comparison after import
    // needs them back exactly.
    entry(window, QStringLiteral("  Espacé  "), {0, 0, 0, 0});
    const int selection = section(QStringLiteral("[Sélection]"));
    // The same entry name as in the first section, so matching in --diff must go by section and
    // name together.
    entry(selection, QStringLiteral("Fond d'écran"), {214, 110, 40, 128});
    entry(selection, QStringLiteral("Texte sélectionné € 5"), {255, 255, 255, 255});
    // An empty section, whose position is not needed; it must also survive export and import.
    section(QStringLiteral("[Vide]"));
    return colorFileBytes(table);
}

// A file in the program's own layout, which a save gives back byte for byte.
const QByteArray clean = "# Kelvra\r\n\r\n\r\n[Couleurs]\r\nTexte=255, 128, 0, 255\r\nFond=1, 2, 3, 0\r\n";

}  // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name without the suffix, and that slot reads them column by column with QFETCH.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // --help and --version must succeed even though run() removes every display variable.
    void helpAndVersionNeedNoDisplay()
    {
        QTemporaryDir dir;
        const Run help = run({QStringLiteral("--help")}, dir.path());
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.join(u'\n').contains(QStringLiteral("Utilisation")));
        for (const char *option :
             {"--check", "--normalise", "--strict", "--dry-run", "--export", "--import", "--output", "--diff"})
            QVERIFY2(help.out.join(u'\n').contains(QLatin1String(option)), option);
        const Run version = run({QStringLiteral("--version")}, dir.path());
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringList{QStringLiteral("Kelvra Color 1.0")});
    }

    // Each kind of problem at its line and column, with the exit status.
    void checkTellsEachProblem_data()
    {
        // Columns: the file's bytes, extra options, the expected exit status, and the exact lines
        // expected on standard error, in order.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("said");
        const QStringList none;
        const QStringList strict{QStringLiteral("--strict")};
        // clean is already in the save layout, so even --strict reports nothing and exits 0.
        QTest::newRow("clean") << clean << none << 0 << QStringList{};
        QTest::newRow("clean, strict") << clean << strict << 0 << QStringList{};
        const QByteArray lf = "# Kelvra\n\n[Couleurs]\nTexte=255,128,0,255\n";
        const QString layout = "f.ini:1:9: avertissement: un enregistrement remettrait le fichier en page à partir "
                               "d'ici (fins de ligne, blancs, lignes vides, commentaires regroupés en tête)";
        QTest::newRow("layout only") << lf << none << 0 << QStringList{layout};
        // --strict turns the layout warning on its own into status 1, while the same file without
        // it exits 0.
        QTest::newRow("layout only, strict") << lf << strict << 1 << QStringList{layout};
        // Column 11 is where "300" starts: "Fond=" is 5 characters and "250, " brings it to 10.
        // The B and C lines are well formed, so only Fond is reported.
        QTest::newRow("value out of range")
            << QByteArray("\r\n\r\n[A]\r\nFond=250, 300, 0, 255\r\nB=1, 2, 3, 4\r\nC=1, 2, 3, 4\r\n") << none << 1
            << QStringList{"f.ini:4:11: erreur: le vert « 300 » de l'entrée « Fond » n'est pas un nombre de 0 à 255"};
        // Column 6 is the first character after "Fond=".
        QTest::newRow("red not a number")
            << QByteArray("\r\n\r\n[A]\r\nFond=x, 1, 0, 255\r\nB=1, 2, 3, 4\r\nC=1, 2, 3, 4\r\n") << none << 1
            << QStringList{"f.ini:4:6: erreur: le rouge « x » de l'entrée « Fond » n'est pas un nombre de 0 à 255"};
        // "Fond=1, 2, 3" is 12 characters, so column 13 is just past the last value. The layout
        // warning names the same position.
        QTest::newRow("missing values")
            << QByteArray("\r\n\r\n[A]\r\nFond=1, 2, 3\r\nB=1, 2, 3, 4\r\n") << none << 1
            << QStringList{"f.ini:4:13: erreur: il manque l'alpha de l'entrée « Fond »",
                           "f.ini:4:13: avertissement: un enregistrement remettrait le fichier en page à partir "
                           "d'ici (fins de ligne, blancs, lignes vides, commentaires regroupés en tête)"};
        // Three kinds of text the reader skips. Each is reported where the ignored text starts:
        // column 18 is the "5" after four values, column 1 is the line with no "=", and column 9
        // is the x after the closing quote of "2".
        const QString lost = QStringLiteral("erreur: texte ignoré à la lecture : un enregistrement le perdrait");
        QTest::newRow("fifth value and stray line")
            << QByteArray("\r\n\r\n[A]\r\nFond=1, 2, 3, 4, 5\r\nperdu\r\nB=1, \"2\"x, 3, 4\r\n") << none << 1
            << QStringList{"f.ini:4:18: " + lost, "f.ini:5:1: " + lost, "f.ini:6:9: " + lost};
        QTest::newRow("repeated section")
            << QByteArray("\r\n\r\n[A]\r\nX=1, 2, 3, 4\r\n\r\n[B]\r\n[A]\r\nY=1, 2, 3, 4\r\n") << none << 1
            << QStringList{"f.ini:7:1: erreur: section « [A] » répétée (déjà ligne 3) : ses entrées rejoignent la "
                           "première, où un enregistrement les écrit",
                           "f.ini:7:1: avertissement: un enregistrement remettrait le fichier en page à partir "
                           "d'ici (fins de ligne, blancs, lignes vides, commentaires regroupés en tête)"};
        QTest::newRow("two entries of one name")
            << QByteArray("\r\n\r\n[A]\r\nX=1, 2, 3, 4\r\nX=5, 6, 7, 8\r\n\r\n[B]\r\nX=1, 2, 3, 4\r\n") << none << 1
            << QStringList{"f.ini:5:1: erreur: deux entrées « X » dans la section « [A] » (l'autre ligne 4)"};
        // A generic INI file. None of its 2 entries has four values in range, so a file-level
        // message with no position comes first, then the problems of each value. "Name=Breeze" is
        // 11 characters, so the missing green, blue and alpha are all at column 12.
        // "Widget=fusion, 1, 2, 3" has four values, so only its red, at column 8, is wrong.
        QTest::newRow("not a colour file")
            << QByteArray("\r\n\r\n[General]\r\nName=Breeze\r\nWidget=fusion, 1, 2, 3\r\n") << none << 1
            << QStringList{
                   "f.ini: erreur: le fichier ne ressemble pas à un fichier de couleurs : 0 de ses 2 "
                   "entrées seulement ont quatre valeurs de 0 à 255",
                   "f.ini:4:6: erreur: le rouge « Breeze » de l'entrée « Name » n'est pas un nombre de 0 à 255",
                   "f.ini:4:12: erreur: il manque le vert de l'entrée « Name »",
                   "f.ini:4:12: erreur: il manque le bleu de l'entrée « Name »",
                   "f.ini:4:12: erreur: il manque l'alpha de l'entrée « Name »",
                   "f.ini:4:12: avertissement: un enregistrement remettrait le fichier en page à partir "
                   "d'ici (fins de ligne, blancs, lignes vides, commentaires regroupés en tête)",
                   "f.ini:5:8: erreur: le rouge « fusion » de l'entrée « Widget » n'est pas un nombre de 0 à 255"};
        // This source literal is UTF-8, so the accented letter in the header is a multi-byte
        // sequence. Only the first such place is reported: column 5, just after "# Th".
        QTest::newRow("UTF-8") << QByteArray("# Thème\r\n\r\n\r\n[A]\r\nÉté=1, 2, 3, 4\r\n") << none << 1
                               << QStringList{
                                      "f.ini:1:5: erreur: le fichier semble écrit en UTF-8, pas en Windows-1252 : ses "
                                      "caractères accentués se lisent mal (l'éditeur propose de le lire en UTF-8)"};
    }

    // Compares standard error before the status, so a failing row shows the message difference
    // first. The last comparison checks that --check left the file unchanged, byte for byte.
    void checkTellsEachProblem()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, said);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("f.ini")), content));
        const Run check = run(QStringList{QStringLiteral("--check")} + options + QStringList{"f.ini"}, dir.path());
        QCOMPARE(check.err, said);
        QCOMPARE(check.status, status);
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("f.ini"))), content);
    }

    // A file that cannot be read gives 2 over any problem found in another,
    // and every file is still checked.
    void checkOfUnreadableFiles_data()
    {
        // name is the argument that cannot be read, and reason is the text expected after
        // "erreur:" in its message.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "absent.ini"
                                 << "Aucun fichier ou dossier de ce nom";
        QTest::newRow("folder") << "dossier"
                                << "Ce n'est pas un fichier ordinaire, mais un dossier.";
        QTest::newRow("FIFO") << "tube"
                              << "Ce n'est pas un fichier ordinaire, mais un tube nommé (FIFO).";
    }

    // Every row makes all three unreadable names exist as stated (a folder, a FIFO, nothing at
    // absent.ini), plus bad.ini with an alpha of 400. The unreadable file is given first, yet
    // bad.ini must still be checked, and status 2 takes precedence over the 1 that bad.ini alone
    // would give.
    void checkOfUnreadableFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dossier")));
        // Opening a FIFO for reading waits for a writer, so a program that tried to read it would
        // run into the 60-second limit in run() instead of reporting it.
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("tube"))).constData(), 0600), 0);
        QVERIFY(write(dir.filePath(QStringLiteral("bad.ini")),
                      "\r\n\r\n[A]\r\nX=1, 2, 3, 400\r\nY=1, 2, 3, 4\r\nZ=1, 2, 3, 4\r\n"));
        const Run said = run({QStringLiteral("--check"), name, QStringLiteral("bad.ini")}, dir.path());
        QCOMPARE(said.status, 2);
        QCOMPARE(said.err.size(), 2);
        QCOMPARE(said.err[0], name + ": erreur: " + reason);
        // "X=1, 2, 3, " is 11 characters, so column 12 is the 400.
        QVERIFY(said.err[1].startsWith(QStringLiteral("bad.ini:4:12: erreur: ")));
    }

    void wrongOptionsGiveTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("why");
        // The reason names the option without its leading dashes.
        QTest::newRow("unknown") << QStringList{"--bogus", "f.ini"} << "option inconnue « bogus ».";
        QTest::newRow("no file") << QStringList{"--check"} << "il manque les fichiers.";
        QTest::newRow("two modes") << QStringList{
            "--check", "--normalise",
            "f.ini"} << "une seule des options --check, --normalise, --export, --import et --diff à la fois.";
        QTest::newRow("strict alone") << QStringList{"--strict", "f.ini"}
                                      << "il manque une option : --check, --normalise, --export, --import ou --diff.";
        QTest::newRow("dry run with check")
            << QStringList{"--check", "--dry-run", "f.ini"} << "--dry-run ne va qu'avec --normalise.";
        QTest::newRow("strict with normalise")
            << QStringList{"--normalise", "--strict", "f.ini"} << "--strict ne va qu'avec --check ou --import.";
    }

    // Each misuse must exit 2 with exactly two lines on standard error: the reason prefixed with
    // the program name, then a pointer to --help. f.ini must stay unchanged, even in rows that
    // include --normalise.
    void wrongOptionsGiveTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("f.ini")), clean));
        const Run said = run(arguments, dir.path());
        QCOMPARE(said.status, 2);
        QCOMPARE(said.err, (QStringList{"kelvracolor : " + why, "Voir « kelvracolor --help »."}));
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("f.ini"))), clean);
    }

    // Entries matched by section and name; what is left is explained as a
    // rename or a move only where a single pairing fits.
    void diffTellsEachChange_data()
    {
        QTest::addColumn<QByteArray>("older");
        QTest::addColumn<QByteArray>("newer");
        QTest::addColumn<QStringList>("said");
        // Two sections: [A] holds Fond and Texte, Texte with alpha 0, and [B] holds Lien with
        // alpha 128. with() copies base, replaces one substring and returns the copy, so further
        // replace calls can be chained on it.
        const QByteArray base = "# En-tête\r\n\r\n\r\n[A]\r\nFond=250, 244, 232, 255\r\nTexte=48, 36, 30, 0\r\n"
                                "\r\n[B]\r\nLien=0, 0, 255, 128\r\n";
        const auto with = [&](const char *from, const char *to) { return QByteArray(base).replace(from, to); };
        // The same values with LF line ends, no blank lines and no spaces: --diff compares
        // documents, not bytes, so it reports nothing.
        QTest::newRow("same document, other layout")
            << base << QByteArray("# En-tête\n[A]\nFond=250,244,232,255\nTexte=48,36,30,0\n[B]\nLien=0,0,255,128\n")
            << QStringList{};
        // Colours print as hex RGB, so 250, 244, 232 is #FAF4E8 and a blue of 222 is DE. Fond's
        // ΔE00 of 3,97 is larger than Texte's 0,64, so Fond is listed first, and the small one is
        // marked as not visible. Texte's alpha goes from 0, printed as "sans alpha", to 200.
        QTest::newRow("changed, largest first")
            << base
            << with("Fond=250, 244, 232, 255", "Fond=250, 244, 222, 255")
                   .replace("Texte=48, 36, 30, 0", "Texte=48, 36, 31, 200")
            << QStringList{"modifiée : [A] Fond : #FAF4E8 → #FAF4DE, alpha 255 ; ΔE00 3,97",
                           "modifiée : [A] Texte : #30241E → #30241F, sans alpha → alpha 200 ; ΔE00 0,64, non visible"};
        // Only the alpha changes, so no ΔE is printed.
        QTest::newRow("alpha only") << base << with("Lien=0, 0, 255, 128", "Lien=0, 0, 255, 0")
                                    << QStringList{"modifiée : [B] Lien : #0000FF, alpha 128 → sans alpha"};
        // Only the name of the Texte line changes, with the same values in the same place, so one
        // removal and one addition pair up as a rename.
        QTest::newRow("renamed") << base
                                 << with("Texte=",
                                         "\xC9"
                                         "crit=")  // in the code page, as the files are
                                 << QStringList{"renommée : [A] Texte → Écrit"};
        // Texte leaves [A] and reappears before Lien in [B] with unchanged values, so it reads as
        // a move between sections.
        QTest::newRow("moved") << base
                               << with("Texte=48, 36, 30, 0\r\n", "").replace("Lien=", "Texte=48, 36, 30, 0\r\nLien=")
                               << QStringList{"déplacée : Texte : [A] → [B]"};
        // A new name with different values in Lien's place does not pair, so the diff lists one
        // removal and one addition, the removal first.
        QTest::newRow("added and removed")
            << base << with("Lien=0, 0, 255, 128", "Visit\xE9=128, 0, 128, 255")
            << QStringList{"supprimée : [B] Lien : #0000FF, alpha 128", "ajoutée : [B] Visité : #800080, alpha 255"};
        // In both files Fond and Texte carry the same colour and both are renamed, so either old
        // name fits either new one. With no single pairing, the diff gives two removals and two
        // additions.
        QTest::newRow("two renames of like values are no rename")
            << with("Texte=48, 36, 30, 0", "Texte=250, 244, 232, 255")
            << with("Texte=48, 36, 30, 0", "Texte=250, 244, 232, 255")
                   .replace("Fond=", "Fonds=")
                   .replace("Texte=", "Textes=")
            << QStringList{"supprimée : [A] Fond : #FAF4E8, alpha 255", "supprimée : [A] Texte : #FAF4E8, alpha 255",
                           "ajoutée : [A] Fonds : #FAF4E8, alpha 255", "ajoutée : [A] Textes : #FAF4E8, alpha 255"};
        // An empty section [C] is added, [B] now comes before [A], Fond and Texte swap places, and
        // the header comment differs. Each structural change is reported once, and there are no
        // entry lines because every value matches.
        QTest::newRow("sections, order and header")
            << base
            << QByteArray("# Autre\r\n\r\n\r\n[B]\r\nLien=0, 0, 255, 128\r\n\r\n[A]\r\nTexte=48, 36, 30, 0\r\n"
                          "Fond=250, 244, 232, 255\r\n\r\n[C]\r\n")
            << QStringList{"section ajoutée : [C]", "ordre des sections changé", "ordre des entrées changé dans [A]",
                           "en-tête de commentaires changé"};
    }

    // --diff writes its report to standard output and nothing to standard error, and exits 1 when
    // it reports any difference, 0 otherwise.
    void diffTellsEachChange()
    {
        QFETCH(QByteArray, older);
        QFETCH(QByteArray, newer);
        QFETCH(QStringList, said);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("old.ini")), older));
        QVERIFY(write(dir.filePath(QStringLiteral("new.ini")), newer));
        const Run diff =
            run({QStringLiteral("--diff"), QStringLiteral("old.ini"), QStringLiteral("new.ini")}, dir.path());
        QCOMPARE(diff.out, said);
        QCOMPARE(diff.err, QStringList());
        QCOMPARE(diff.status, said.isEmpty() ? 0 : 1);
    }

    // A missing second file gives status 2 with the system's reason. --diff with a single file
    // also gives 2; its message is not checked.
    void diffOfUnreadableFileGivesTwo()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("old.ini")), clean));
        const Run diff =
            run({QStringLiteral("--diff"), QStringLiteral("old.ini"), QStringLiteral("absent.ini")}, dir.path());
        QCOMPARE(diff.status, 2);
        QCOMPARE(diff.err, QStringList{QStringLiteral("absent.ini: erreur: Aucun fichier ou dossier de ce nom")});
        QCOMPARE(run({QStringLiteral("--diff"), QStringLiteral("old.ini")}, dir.path()).status, 2);
    }

    // Exported and imported back, a scheme is the same document in every
    // format, and the export's notes say what the other program will not see.
    void formatsRoundTrip_data()
    {
        // unseen lists the exact notes an export prints on standard error for awkwardScheme(), one
        // for each kind of information the target format cannot show.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("unseen");
        QTest::newRow("GIMP") << "gpl"
                              << QStringList{"f.ini: avertissement: GIMP ne voit pas les sections : elles sont gardées "
                                             "dans les commentaires",
                                             "f.ini: avertissement: GIMP ne voit pas l'alpha : il est gardé dans les "
                                             "commentaires"};
        QTest::newRow("KDE") << "kde"
                             << QStringList{"f.ini: avertissement: des noms qu'une clé KDE ne peut pas tenir (« = », "
                                            "crochets, blancs aux extrémités) y sont changés ; le nom exact est dans "
                                            "les commentaires"};
        QTest::newRow("CSS") << "css"
                             << QStringList{"f.ini: avertissement: les noms CSS sont en kebab-case, sans accents ni "
                                            "sections ; les noms exacts et les sections sont dans les commentaires"};
    }

    // For each format: --check must pass, the export with -o must print only the notes, the export
    // without -o must put the same bytes on standard output, the import back must be silent, and
    // the result must match the source both by --diff and byte for byte.
    void formatsRoundTrip()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, unseen);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("f.ini")), awkwardScheme()));
        // Status 0 shows that awkwardScheme() is already in the layout a save writes, so any later
        // difference comes from the conversion.
        QCOMPARE(run({QStringLiteral("--check"), QStringLiteral("f.ini")}, dir.path()).status, 0);
        const Run exported = run({"--export", format, "f.ini", "-o", "f.out"}, dir.path());
        QCOMPARE(exported.err, unseen);
        QCOMPARE(exported.status, 0);
        const Run toOutput = run({"--export", format, "f.ini"}, dir.path());
        // Without -o the export goes to standard output; it is compared as raw bytes, because
        // split lines would hide differences in blank lines.
        QCOMPARE(toOutput.bytesOut, contentOf(dir.filePath(QStringLiteral("f.out"))));
        const Run imported = run({"--import", format, "f.out", "-o", "back.ini"}, dir.path());
        QCOMPARE(imported.err, QStringList());
        QCOMPARE(imported.status, 0);
        const Run diff =
            run({QStringLiteral("--diff"), QStringLiteral("f.ini"), QStringLiteral("back.ini")}, dir.path());
        QCOMPARE(diff.out, QStringList());
        QCOMPARE(diff.status, 0);
        // Byte equality with a fresh awkwardScheme() also requires the header, the empty section
        // and the blank-edged name to come back exactly.
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("back.ini"))), awkwardScheme());
    }

    // Files written by the other programs, read as those programs mean them.
    void importsOtherProgramsFiles_data()
    {
        // colourFile is the exact colour file the import writes, and skipped lists the warnings
        // for input it leaves out.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QByteArray>("colourFile");
        // Each expected file starts with this comment banner, followed by another blank line
        // before the first section.
        const QByteArray header = "#################\r\n# Generer par Kelvra Color\r\n#################\r\n\r\n";
        // A palette with no Name: line. A tab or a space may separate the numbers from the name,
        // and blanks may come before a number. A colour with no name becomes "Sans nom", all
        // colours go into one [palette] section, and each gets alpha 0.
        QTest::newRow("GIMP without Name:")
            << "gpl"
            << QByteArray("GIMP Palette\n# made by hand\nColumns: 4\n255 0 0\tRouge vif\n  0 128 255 Bleu ciel\n"
                          "10 20 30\n")
            << QStringList{}
            << header
                + "\r\n[palette]\r\nRouge vif=255, 0, 0, 0\r\nBleu ciel=0, 128, 255, 0\r\nSans nom=10, 20, 30, 0\r\n";
        // Groups become sections, including one whose name has two bracketed parts. Three numbers
        // get alpha 0, and a fourth number is kept as the alpha. Keys whose value is not a colour
        // are warned about and left out, and [General], left with no colours, gives no section.
        QTest::newRow("KDE scheme")
            << "kde"
            << QByteArray("[ColorEffects:Disabled]\nColor=56,56,56\nContrastAmount=0.65\n\n[Colors:Header][Inactive]\n"
                          "BackgroundNormal=227,229,231\n\n[General]\nColorScheme=BreezeLight\nName=Breeze Light\n\n"
                          "[WM]\nactiveBackground=227,229,231,128\n")
            << QStringList{"palette.in: avertissement: clé « ContrastAmount » de [ColorEffects:Disabled] laissée de "
                           "côté : « 0.65 » n'est pas une couleur",
                           "palette.in: avertissement: clé « ColorScheme » de [General] laissée de côté : « "
                           "BreezeLight » "
                           "n'est pas une couleur",
                           "palette.in: avertissement: clé « Name » de [General] laissée de côté : « Breeze Light » "
                           "n'est pas une couleur"}
            << header
                + "\r\n[ColorEffects:Disabled]\r\nColor=56, 56, 56, 0\r\n\r\n[Colors:Header][Inactive]\r\n"
                  "BackgroundNormal=227, 229, 231, 0\r\n\r\n[WM]\r\nactiveBackground=227, 229, 231, 128\r\n";
        // Each selector becomes a section, and custom properties lose their "--". rgba with 50%
        // gives alpha 128, #333 gives 51 for each channel, and #0af8 gives 0, 170, 255 with alpha
        // 136. Colours written without alpha get 0. A length and a property that is not custom are
        // skipped with a warning.
        QTest::newRow("CSS")
            << "css"
            << QByteArray("/* a theme */\n:root {\n  --accent: rgb(255, 128, 0);\n  --shade: rgba(0 0 0 / 50%);\n"
                          "  --gap: 4px;\n  color: red;\n}\n.dark { --accent: #333; --link: #0af8; --text: white }\n")
            << QStringList{"palette.in: avertissement: propriété « --gap » laissée de côté : « 4px » n'est pas une "
                           "couleur",
                           "palette.in: avertissement: propriété « color » laissée de côté : seules les propriétés "
                           "personnalisées « --nom » sont lues"}
            << header
                + "\r\n[:root]\r\naccent=255, 128, 0, 0\r\nshade=0, 0, 0, 128\r\n\r\n[.dark]\r\n"
                  "accent=51, 51, 51, 0\r\nlink=0, 170, 255, 136\r\ntext=255, 255, 255, 0\r\n";
    }

    // When the import skipped anything, the same import with --strict must exit 1 and must not
    // create g.ini.
    void importsOtherProgramsFiles()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, skipped);
        QFETCH(QByteArray, colourFile);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("palette.in")), input));
        const Run imported = run({"--import", format, "palette.in", "-o", "f.ini"}, dir.path());
        QCOMPARE(imported.err, skipped);
        QCOMPARE(imported.status, 0);
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("f.ini"))), colourFile);
        if (skipped.isEmpty())
            return;
        const Run strict = run({"--import", format, "palette.in", "-o", "g.ini", "--strict"}, dir.path());
        QCOMPARE(strict.status, 1);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("g.ini"))));
    }

    // A file that cannot be read or written, or wrong options, give 2 and write nothing.
    void conversionTroubleGivesTwo_data()
    {
        // said is matched as a prefix of the first line on standard error. For the missing folder
        // only the name and "erreur:" are fixed; the rest of that line is not checked.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("export of a missing file") << QStringList{"--export", "gpl", "absent.ini", "-o", "out"}
                                                  << "absent.ini: erreur: Aucun fichier ou dossier de ce nom";
        QTest::newRow("import of a missing file") << QStringList{"--import", "css", "absent.css", "-o", "out"}
                                                  << "absent.css: erreur: Aucun fichier ou dossier de ce nom";
        QTest::newRow("export into a missing folder")
            << QStringList{"--export", "kde", "f.ini", "-o", "absent/out"} << "absent/out: erreur: ";
        QTest::newRow("unknown format") << QStringList{"--export", "svg", "f.ini"}
                                        << "kelvracolor : format inconnu « svg » : gpl, kde ou css.";
        QTest::newRow("import without -o") << QStringList{"--import", "gpl", "f.ini"}
                                           << "kelvracolor : --import écrit le fichier de couleurs donné par -o.";
        QTest::newRow("two files") << QStringList{"--export", "css", "f.ini", "f.ini"}
                                   << "kelvracolor : un seul fichier à convertir.";
        QTest::newRow("-o with check") << QStringList{"--check", "f.ini", "-o", "out"}
                                       << "kelvracolor : -o ne va qu'avec --export ou --import.";
        // A typo that would put the conversion in place of the only copy of what it was made from.
        const QString itself = "kelvracolor : -o nomme le fichier à convertir";
        QTest::newRow("export over itself") << QStringList{"--export", "css", "f.ini", "-o", "f.ini"} << itself;
        // lien.ini is a symbolic link and autre-nom.ini a hard link to f.ini, both made in the
        // test body, so the names differ but they reach the same file. ./f.ini differs from f.ini
        // only in how the path is spelled.
        QTest::newRow("export over itself by a symbolic link")
            << QStringList{"--export", "gpl", "f.ini", "-o", "lien.ini"} << itself;
        QTest::newRow("export over itself by a hard link")
            << QStringList{"--export", "kde", "autre-nom.ini", "-o", "f.ini"} << itself;
        QTest::newRow("import over itself") << QStringList{"--import", "css", "f.ini", "-o", "./f.ini"} << itself;
    }

    // Every row shares one fixture: f.ini holding clean, plus a symbolic link and a hard link to
    // it. Each row must exit 2 with nothing on standard output, no file named out, and f.ini
    // unchanged.
    void conversionTroubleGivesTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.ini"));
        QVERIFY(write(file, clean));
        // The link target is the relative name f.ini, so it resolves inside the temporary folder.
        QVERIFY(QFile::link(QStringLiteral("f.ini"), dir.filePath(QStringLiteral("lien.ini"))));
        // A hard link gives autre-nom.ini the same inode as f.ini.
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("autre-nom.ini")).constData()), 0);
        const Run converted = run(arguments, dir.path());
        QCOMPARE(converted.status, 2);
        QVERIFY(!converted.err.isEmpty());
        // On failure the message shows every line of standard error, not only the first.
        QVERIFY2(converted.err[0].startsWith(said), qPrintable(converted.err.join(u'\n')));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
        QCOMPARE(converted.out, QStringList());
        QCOMPARE(contentOf(file), clean);
    }

    // A file that looks like UTF-8 is exported as it reads in the code page, and the user is told.
    void exportOfAUtf8FileSaysSo_data()
    {
        // start is UTF-8 in this source, so its accented letters are multi-byte sequences. The
        // Windows-1252 row re-encodes the same text with one byte per accented letter, and the
        // ASCII row has no accents at all.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("told");
        const QByteArray start = "# Thème\r\n\r\n\r\n[Fenêtre]\r\nFond écran=255, 128, 0, 255\r\n";
        QTest::newRow("UTF-8") << start << true;
        QTest::newRow("Windows-1252") << CodePage::encode(QString::fromUtf8(start)) << false;
        QTest::newRow("ASCII") << clean << false;
    }

    void exportOfAUtf8FileSaysSo()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, told);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("f.ini")), content));
        // The export succeeds in every row; only the UTF-8 row must carry the warning.
        const Run exported = run({"--export", "kde", "f.ini", "-o", "f.colors"}, dir.path());
        QCOMPARE(exported.status, 0);
        const QString warning = "f.ini: avertissement: le fichier semble écrit en UTF-8, pas en Windows-1252 : ses "
                                "caractères accentués sont exportés tels qu'ils se lisent en Windows-1252 (« Ã© » au "
                                "lieu de « é »)";
        QCOMPARE(exported.err.contains(warning), told);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("f.colors"))));
    }

    // An export to a standard output that cannot take it fails with the system's reason.
    void exportToAFullOutputSaysWhy()
    {
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("f.ini")), clean));
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // On Linux a write to /dev/full fails with "no space left on device", so the program's
        // output fails. It must exit 2 and give the system's message as its last line on standard
        // error.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(KELVRA_PROGRAM), {"--export", "gpl", "f.ini"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        const QStringList said = QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!said.isEmpty());
        QCOMPARE(said.last(), QStringLiteral("sortie standard: erreur: Plus d'espace disponible sur le périphérique"));
    }

    // A fully transparent colour, which a colour file cannot hold, is said
    // and nothing is written; nor over a file that exists.
    void transparentColourIsRefused_data()
    {
        // Each input holds a colour with alpha 0, written in a different way. The colour file
        // reads alpha 0 as "no alpha", so it cannot hold a fully transparent colour.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("KDE") << "kde" << QByteArray("[Colors:View]\nBackgroundNormal=1,2,3,0\n");
        QTest::newRow("CSS hex") << "css" << QByteArray(":root { --glass: #11223300; }");
        QTest::newRow("CSS name") << "css" << QByteArray(":root { --glass: transparent; }");
        QTest::newRow("CSS rgba") << "css" << QByteArray(":root { --glass: rgba(1, 2, 3, 0); }");
    }

    // f.ini already exists and holds clean. The import must exit 1 with two errors, first the
    // transparency in the input and then "nothing written" for the output, and must leave f.ini as
    // it was.
    void transparentColourIsRefused()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, input);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("in")), input));
        QVERIFY(write(dir.filePath(QStringLiteral("f.ini")), clean));
        const Run imported = run({"--import", format, "in", "-o", "f.ini"}, dir.path());
        QCOMPARE(imported.status, 1);
        QCOMPARE(imported.err.size(), 2);
        QVERIFY(imported.err[0].startsWith(QStringLiteral("in: erreur: ")));
        QVERIFY(imported.err[0].contains(QStringLiteral("entièrement transparente")));
        QCOMPARE(imported.err[1], QStringLiteral("f.ini: erreur: rien n'est écrit"));
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("f.ini"))), clean);
    }

    // A file in another layout is saved as the editor saves it; one already in
    // it is not touched; --dry-run writes nothing and says which would change.
    void normaliseLaysOutAnew_data()
    {
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("saves") << false;
        QTest::newRow("dry run") << true;
    }

    // same.ini is already in the save layout and new.ini is not. Without --dry-run the status is 0
    // and only new.ini is rewritten. With it the status is 1, the single warning names new.ini,
    // and neither file changes.
    void normaliseLaysOutAnew()
    {
        QFETCH(bool, dryRun);
        QTemporaryDir dir;
        const QByteArray lf = "# Kelvra\n[Couleurs]\nTexte=255,128,0,255\nFond=1,2,3,0\n";
        QVERIFY(write(dir.filePath(QStringLiteral("new.ini")), lf));
        QVERIFY(write(dir.filePath(QStringLiteral("same.ini")), clean));
        const QStringList options = dryRun ? QStringList{"--normalise", "--dry-run"} : QStringList{"--normalise"};
        const QFileInfo before(dir.filePath(QStringLiteral("same.ini")));
        const Run said = run(options + QStringList{"same.ini", "new.ini"}, dir.path());
        QCOMPARE(said.status, dryRun ? 1 : 0);
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("same.ini"))), clean);
        // An equal modification time shows that same.ini was not even rewritten with identical
        // bytes.
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("same.ini"))).lastModified(), before.lastModified());
        if (dryRun) {
            QCOMPARE(contentOf(dir.filePath(QStringLiteral("new.ini"))), lf);
            QCOMPARE(said.err.size(), 1);
            QVERIFY(said.err[0].startsWith(QStringLiteral("new.ini:1:9: avertissement: ")));
            return;
        }
        QCOMPARE(said.out, QStringList{QStringLiteral("new.ini : remis en page")});
        // The save layout: CRLF line ends, two blank lines after the header comment, and values
        // separated by a comma and a space.
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("new.ini"))),
                 "# Kelvra\r\n\r\n\r\n[Couleurs]\r\nTexte=255, 128, 0, 255\r\nFond=1, 2, 3, 0\r\n");
        // A dry run over the rewritten file finds nothing to change, so the saved layout is
        // stable.
        const Run again = run({QStringLiteral("--normalise"), QStringLiteral("--dry-run"), "new.ini"}, dir.path());
        QCOMPARE(again.status, 0);
        QCOMPARE(again.err, QStringList());
    }

    // A file with several names keeps its inode: the safe store rewrites it in
    // place after copying it to its journal, and both names see the new text.
    void normaliseKeepsHardLinks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.ini"));
        const QString other = dir.filePath(QStringLiteral("g.ini"));
        QVERIFY(write(path, "[A]\nX=1,2,3,4\n"));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        const Run said = run({QStringLiteral("--normalise"), QStringLiteral("f.ini")}, dir.path());
        QCOMPARE(said.status, 0);
        // Even with no header, the laid-out file starts with two blank lines before the first
        // section.
        const QByteArray laidOut = "\r\n\r\n[A]\r\nX=1, 2, 3, 4\r\n";
        QCOMPARE(contentOf(path), laidOut);
        QCOMPARE(contentOf(other), laidOut);
        struct stat after = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        // The same inode number before and after shows the file was rewritten in place, not
        // replaced by a new file.
        QCOMPARE(after.st_ino, before.st_ino);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral(".f.ini.kelvra-journal"))));
    }

    // A save cut short in its rewrite in place leaves the old content in a
    // journal: --check says so, and --normalise leaves the file for the
    // editor, which offers to put the old content back.
    void waitingJournalIsTold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.ini"));
        QVERIFY(write(path, clean));
        // A second name makes the save rewrite the file in place, after its journal.
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("g.ini")).constData()), 0);
        // The child calls DiskFile::store directly, with a hook that exits at the Midway save
        // point and leaves the save unfinished. _exit skips the atexit handlers and static
        // destructors that the forked copy of the test process would otherwise run.
        const pid_t child = fork();
        if (child == 0) {
            DiskFile::savePointHook = [](DiskFile::SavePoint point) {
                if (point == DiskFile::SavePoint::Midway)
                    _exit(0);
            };
            const QByteArray half = "\r\n\r\n[Autre]\r\nX=1, 2, 3, 4\r\n";
            // store receives a function that hands the new content to sink, here as one piece.
            DiskFile::store(path, [&half](const DiskFile::PieceSink &sink) { sink(half); });
            _exit(1);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(DiskFile::hasJournal(path));
        // Whatever the interrupted rewrite left in f.ini; the later --normalise must keep it
        // exactly.
        const QByteArray left = contentOf(path);
        const Run check = run({QStringLiteral("--check"), QStringLiteral("f.ini")}, dir.path());
        QCOMPARE(check.status, 1);
        QVERIFY(check.err.contains(QStringLiteral("f.ini: erreur: un enregistrement interrompu a laissé l'ancien "
                                                  "contenu dans un journal : l'ouvrir dans l'éditeur propose de le "
                                                  "remettre")));
        // While the journal is waiting, --normalise exits 2, leaves the file as it is, and keeps
        // the journal.
        const Run normalise = run({QStringLiteral("--normalise"), QStringLiteral("f.ini")}, dir.path());
        QCOMPARE(normalise.status, 2);
        QCOMPARE(contentOf(path), left);
        QVERIFY(DiskFile::hasJournal(path));
    }

    // What a save would lose or move is not saved: the file stays, its
    // problems are told, and the status is 2.
    void normaliseLeavesWhatASaveWouldLose_data()
    {
        // Each row holds something a save would drop or move: a fifth value, a repeated section,
        // or a file that is not a colour file.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("lost text") << QByteArray("[A]\nX=1,2,3,4,5\n");
        QTest::newRow("repeated section") << QByteArray("[A]\nX=1,2,3,4\n[B]\n[A]\nY=1,2,3,4\n");
        QTest::newRow("not a colour file") << QByteArray("[General]\nName=Breeze\n");
    }

    void normaliseLeavesWhatASaveWouldLose()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(QStringLiteral("f.ini")), content));
        const Run said = run({QStringLiteral("--normalise"), QStringLiteral("f.ini")}, dir.path());
        QCOMPARE(said.status, 2);
        QCOMPARE(contentOf(dir.filePath(QStringLiteral("f.ini"))), content);
        QVERIFY(!said.err.isEmpty());
        // The last line on standard error is the refusal. The lines before it are the file's own
        // problem messages and are not compared here.
        QCOMPARE(said.err.last(),
                 QStringLiteral("f.ini: erreur: laissé tel quel : un enregistrement y perdrait ou "
                                "déplacerait quelque chose"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
