/*
 * Runs the program's windowless modes and turns each into an exit status. run() installs French
 * texts for the argument parser, registers the options and lets --help and --version end the
 * process. runMode() then accepts exactly one of check, normalise, diff, import and export, and
 * rejects modifiers given without the modes that use them. Problems and refusals go to standard
 * error as "PATH[:LINE:COLUMN]: kind: text", and results go to standard output. Over several
 * files, statuses are combined with qMax, so the larger one is kept.
 */
#include "commandline.h"

#include "colordiff.h"
#include "colorwriter.h"
#include "diskfile.h"
#include "filecheck.h"
#include "fileopening.h"
#include "interchange.h"
#include "readback.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <QTranslator>

#include <cerrno>
#include <cstdio>

namespace CommandLine {

namespace {

// QCommandLineParser's own texts in French, whether or not Qt's translations
// are installed (they are only recommended by the package).
class ParserFrench : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // Reports texts even though no translation file is loaded, because every text it gives comes
    // from translate() below.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Built once, on the first call. It is keyed by the parser's English source texts; a
        // source missing from it yields an empty string, and Qt then falls back to the English
        // text.
        static const QHash<QByteArray, QString> french = {
            {"Displays help on commandline options.", QStringLiteral("Affiche cette aide et termine.")},
            {"Displays help including Qt specific options.",
             QStringLiteral("Affiche cette aide avec les options propres à Qt, et termine.")},
            {"Displays version information.", QStringLiteral("Affiche la version et termine.")},
            {"Usage: %1", QStringLiteral("Utilisation : %1")},
            {"[options]", QStringLiteral("[options]")},
            {"Options:", QStringLiteral("Options :")},
            {"Arguments:", QStringLiteral("Arguments :")},
            {"Unknown option '%1'.", QStringLiteral("option inconnue « %1 ».")},
            {"Unknown options: %1.", QStringLiteral("options inconnues : %1.")},
            {"Missing value after '%1'.", QStringLiteral("il manque une valeur après « %1 ».")},
            {"Unexpected value after '%1'.", QStringLiteral("valeur inattendue après « %1 ».")},
        };
        // Only the QCommandLineParser context is answered, and the disambiguation and plural
        // arguments are ignored. Every other context gets an empty string.
        return qstrcmp(context, "QCommandLineParser") == 0 ? french.value(source) : QString();
    }
};

QTextStream &out()
{
    // A function-local static, created on first use and shared by every writer, so all lines to
    // stdout go through one buffer in order.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    // Shared the same way as out(). tellProblems and tellNotes end lines with '\n' and flush once
    // at the end.
    static QTextStream stream(stderr);
    return stream;
}

// Options and their texts, as --help shows them.
struct Options
{
    // Each member is a mode or a modifier. runMode requires exactly one of check, normalise, diff,
    // import and export, and accepts strict, dry-run and -o only alongside the modes that use
    // them.
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Dit ce que l'ouverture de chaque FICHIER dirait, un problème par "
                                            "ligne : FICHIER:LIGNE:COLONNE: erreur: texte. Rien n'est écrit.")};
    QCommandLineOption strict{QStringLiteral("strict"),
                              QStringLiteral("Avec --check : un avertissement compte comme une erreur.")};
    // Either spelling sets this same option.
    QCommandLineOption normalise{{QStringLiteral("normalise"), QStringLiteral("normalize")},
                                 QStringLiteral("Enregistre chaque FICHIER dans la mise en page du programme, "
                                                "comme l'éditeur l'enregistrerait sans modification.")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"),
                              QStringLiteral("Avec --normalise : n'écrit rien et nomme les fichiers qui "
                                             "changeraient (code de retour 1).")};
    // Takes a value, which convert() resolves with Interchange::formatNamed; an unknown name is
    // refused there.
    QCommandLineOption exportTo{QStringLiteral("export"),
                                QStringLiteral("Écrit le FICHIER de couleurs au FORMAT gpl (palette GIMP), kde (jeu "
                                               "de couleurs KDE) ou css (propriétés personnalisées CSS), sur la "
                                               "sortie standard ou dans SORTIE avec -o."),
                                QStringLiteral("FORMAT")};
    QCommandLineOption importFrom{QStringLiteral("import"),
                                  QStringLiteral("Lit le fichier ENTREE au FORMAT gpl, kde ou css et écrit le fichier "
                                                 "de couleurs donné par -o. Avec --strict, rien n'est écrit dès que "
                                                 "l'import laisse quelque chose de côté."),
                                  QStringLiteral("FORMAT")};
    // Left unset, --export writes to standard output, while --import is refused without it.
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Le fichier qu'écrit --export ou --import, remplacé s'il existe."),
                              QStringLiteral("SORTIE")};
    QCommandLineOption diff{QStringLiteral("diff"),
                            QStringLiteral("Compare deux fichiers, ANCIEN puis NOUVEAU, entrée par entrée : "
                                           "supprimées, ajoutées, renommées, déplacées, modifiées (avec ΔE00).")};
};

void addOptions(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(
        QStringLiteral("Éditeur de fichiers de couleurs .ini ; sans option, ouvre l'éditeur sur FICHIER.ini.\n"
                       "Les options font leur travail sans fenêtre ni affichage.\n"
                       "Codes de retour : 0 rien trouvé, 1 problème trouvé ou différence, "
                       "2 fichier illisible ou options fausses."));
    // --help and --version are checked in run() before runMode, so they win over any other option.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({options.check, options.strict, options.normalise, options.dryRun, options.exportTo,
                       options.importFrom, options.output, options.diff});
    parser.addPositionalArgument(QStringLiteral("FICHIER"), QStringLiteral("Les fichiers de couleurs."),
                                 QStringLiteral("[FICHIER...]"));
}

// Wrong options: said with the way to the help.
int wrongOptions(const QString &why)
{
    // Qt::endl flushes at once. Returning Trouble lets callers hand this result straight back as
    // their exit status.
    err() << QStringLiteral("kelvracolor : %1\nVoir « kelvracolor --help ».").arg(why) << Qt::endl;
    return Trouble;
}

void tellProblems(const QString &path, const QList<FileProblem> &problems)
{
    for (const FileProblem &problem : problems) {
        const QString place = problem.place.line == 0
            ? QString()
            : QStringLiteral(":%1:%2").arg(problem.place.line).arg(problem.place.column);
        const QString kind =
            problem.kind == FileProblem::Kind::Error ? QStringLiteral("erreur") : QStringLiteral("avertissement");
        err() << path << place << ": " << kind << ": " << problem.text << '\n';
    }
    err().flush();
}

void tellTrouble(const QString &path, const QString &reason)
{
    err() << path << QStringLiteral(": erreur: ") << reason << Qt::endl;
}

int checkFiles(const QStringList &paths, bool strict)
{
    int status = Clean;
    for (const QString &path : paths) {
        // An unreadable file gives Trouble and the loop goes on with the next one. Errors, or
        // warnings under --strict, raise the status to at least Found.
        const FileCheck check = checkColorFile(path);
        if (!check.readable) {
            tellTrouble(path, check.error);
            status = Trouble;
            continue;
        }
        tellProblems(path, check.problems);
        if (check.hasErrors() || (strict && check.hasWarnings()))
            status = qMax<int>(status, Found);
    }
    return status;
}

// Saves a file as the editor would save it unchanged, through the same safe
// store; a file a save would lose something of is left as it is.
int normaliseFile(const QString &path, bool dryRun)
{
    const FileCheck check = checkColorFile(path);
    if (!check.readable) {
        tellTrouble(path, check.error);
        return Trouble;
    }
    // When saving would lose or move something, the problems are shown and the file is left
    // untouched with status Trouble.
    if (check.saveLoses) {
        tellProblems(path, check.problems);
        tellTrouble(path,
                    QStringLiteral("laissé tel quel : un enregistrement y perdrait ou déplacerait quelque chose"));
        return Trouble;
    }
    // When a save would produce the same bytes, nothing is written and nothing is printed.
    if (!check.rewritten)
        return Clean;
    if (dryRun) {
        // Only warnings are kept here, since they describe the layout changes a save would make.
        // Found marks the file as one that would change.
        QList<FileProblem> layout = check.problems;
        layout.removeIf([](const FileProblem &p) { return p.kind != FileProblem::Kind::Warning; });
        tellProblems(path, layout);
        return Found;
    }
    // The stamp taken when the file was checked is passed as the expected one. If the file differs
    // from it at store time, changedOnDisk is set and the file is left as it is.
    const DiskFile::StoreResult stored = writeColorFile(check.table, path, Unencodable::Refuse, &check.stamp);
    if (!stored.ok) {
        tellTrouble(path,
                    stored.changedOnDisk ? QStringLiteral("un autre programme a modifié le fichier pendant "
                                                          "sa remise en page ; il est laissé tel quel")
                                         : stored.error);
        return Trouble;
    }
    out() << path << QStringLiteral(" : remis en page") << Qt::endl;
    return Clean;
}

int normaliseFiles(const QStringList &paths, bool dryRun)
{
    int status = Clean;
    // Each file is handled even after a failure, and the largest status wins.
    for (const QString &path : paths)
        status = qMax(status, normaliseFile(path, dryRun));
    return status;
}

// Both files as the editor reads them, then what changed from one to the other.
int diffFiles(const QString &olderPath, const QString &newerPath)
{
    // Both files are read before either failure is reported, so a run with two bad files names
    // both.
    const ReadResult older = readColorFile(olderPath);
    const ReadResult newer = readColorFile(newerPath);
    // The failing read is matched to its path by comparing the pointer with the addresses of older
    // and newer.
    for (const ReadResult *read : {&older, &newer})
        if (!read->ok)
            tellTrouble(read == &older ? olderPath : newerPath, read->error);
    if (!older.ok || !newer.ok)
        return Trouble;
    const QStringList changes = compareDocuments(older.table, newer.table);
    for (const QString &line : changes)
        out() << line << '\n';
    out().flush();
    // Differences count as a finding, like a problem in --check.
    return changes.isEmpty() ? Clean : Found;
}

void tellNotes(const QString &path, const QString &kind, const QStringList &notes)
{
    for (const QString &note : notes)
        err() << path << ": " << kind << ": " << note << '\n';
    err().flush();
}

// Bytes written whole to path through the safe store, or to standard output without one.
int writeOut(const QString &path, const QByteArray &bytes)
{
    // An empty path means standard output. out() is flushed first because fwrite bypasses the
    // QTextStream buffer, and earlier text must come first. After a short write or a failed
    // fflush, errno gives the reason.
    if (path.isEmpty()) {
        out().flush();
        if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
            && std::fflush(stdout) == 0)
            return Clean;
        tellTrouble(QStringLiteral("sortie standard"), DiskFile::reason(errno));
        return Trouble;
    }
    // The whole buffer is handed to the store's sink as a single piece.
    const DiskFile::StoreResult stored =
        DiskFile::store(path, [&bytes](const DiskFile::PieceSink &sink) { sink(bytes); });
    if (!stored.ok)
        tellTrouble(path, stored.error);
    return stored.ok ? Clean : Trouble;
}

// The file read as it stands, in the code page: a file that looks like UTF-8
// is said to give its accented letters as that reading sees them.
int exportFile(Interchange::Format format, const QString &path, const QString &output)
{
    const OpenedFile read = openColorFile(path);
    if (!read.ok) {
        tellTrouble(path, read.error);
        return Trouble;
    }
    // A file that looks like UTF-8 still gets exported; the note only warns how its accented
    // letters will come out.
    if (read.utf8)
        tellNotes(path, QStringLiteral("avertissement"),
                  {QStringLiteral("le fichier semble écrit en UTF-8, pas en Windows-1252 : ses caractères accentués "
                                  "sont exportés tels qu'ils se lisent en Windows-1252 (« Ã© » au lieu de « é »)")});
    // The file's name without its folder or last suffix is passed along; "pal/bleu.v2.ini" gives
    // "bleu.v2".
    const Interchange::Exported exported =
        Interchange::exportTable(read.table, format, QFileInfo(path).completeBaseName());
    tellNotes(path, QStringLiteral("avertissement"), exported.unseen);
    return writeOut(output, exported.bytes);
}

// What the colour file cannot hold is said before anything is written.
int importFile(Interchange::Format format, const QString &path, const QString &output, bool strict)
{
    const FileBytes input = readFileBytes(path);
    if (!input.ok) {
        tellTrouble(path, input.error);
        return Trouble;
    }
    // The import works on the raw bytes, named the same way as in exportFile.
    Interchange::Imported imported = Interchange::importText(input.bytes, format, QFileInfo(path).completeBaseName());
    tellNotes(path, QStringLiteral("avertissement"), imported.skipped);
    tellNotes(path, QStringLiteral("erreur"), imported.refused);
    // Refused items always stop the write; skipped items stop it only under --strict. Either way
    // the status is Found, not Trouble.
    if (!imported.refused.isEmpty() || (strict && !imported.skipped.isEmpty())) {
        tellTrouble(output, QStringLiteral("rien n'est écrit"));
        return Found;
    }
    // No expected stamp is given, so an existing output file is replaced whatever it holds.
    const DiskFile::StoreResult stored = writeColorFile(imported.table, output);
    if (!stored.ok)
        tellTrouble(output, stored.error);
    return stored.ok ? Clean : Trouble;
}

int convert(const QCommandLineParser &parser, const Options &options, const QStringList &files)
{
    // runMode has already allowed only one of --import and --export, so this flag alone decides
    // whose value is the format.
    const bool importing = parser.isSet(options.importFrom);
    const QString name = parser.value(importing ? options.importFrom : options.exportTo);
    const auto format = Interchange::formatNamed(name);
    if (!format)
        return wrongOptions(QStringLiteral("format inconnu « %1 » : gpl, kde ou css.").arg(name));
    if (files.size() != 1)
        return wrongOptions(QStringLiteral("un seul fichier à convertir."));
    const QString output = parser.value(options.output);
    if (importing && output.isEmpty())
        return wrongOptions(QStringLiteral("--import écrit le fichier de couleurs donné par -o."));
    // sameFile is used rather than comparing the strings, so an output given through another path
    // to the input is also caught.
    if (!output.isEmpty() && DiskFile::sameFile(files[0], output))
        return wrongOptions(QStringLiteral("-o nomme le fichier à convertir : sa conversion le remplacerait."));
    return importing ? importFile(*format, files[0], output, parser.isSet(options.strict))
                     : exportFile(*format, files[0], output);
}

// The one mode asked for, or why the options are wrong.
int runMode(const QCommandLineParser &parser, const Options &options)
{
    const QStringList files = parser.positionalArguments();
    const bool check = parser.isSet(options.check);
    const bool normalise = parser.isSet(options.normalise);
    const bool diff = parser.isSet(options.diff);
    const bool importing = parser.isSet(options.importFrom);
    const bool exporting = parser.isSet(options.exportTo);
    // Each mode flag counts as one; "--check --diff" gives 2 and is refused, as is a run with
    // none.
    const int modes = int(check) + int(normalise) + int(diff) + int(importing) + int(exporting);
    if (modes != 1)
        return wrongOptions(modes > 1 ? QStringLiteral("une seule des options --check, --normalise, --export, "
                                                       "--import et --diff à la fois.")
                                      : QStringLiteral("il manque une option : --check, --normalise, --export, "
                                                       "--import ou --diff."));
    if (files.isEmpty())
        return wrongOptions(QStringLiteral("il manque les fichiers."));
    // These checks come before the conversion dispatch, so --strict and -o are also validated for
    // --import and --export.
    if (parser.isSet(options.strict) && !check && !importing)
        return wrongOptions(QStringLiteral("--strict ne va qu'avec --check ou --import."));
    if (parser.isSet(options.output) && !importing && !exporting)
        return wrongOptions(QStringLiteral("-o ne va qu'avec --export ou --import."));
    if (importing || exporting)
        return convert(parser, options, files);
    if (parser.isSet(options.dryRun) && !normalise)
        return wrongOptions(QStringLiteral("--dry-run ne va qu'avec --normalise."));
    // --diff takes exactly two files, the older first.
    if (diff && files.size() != 2)
        return wrongOptions(QStringLiteral("--diff compare deux fichiers, l'ancien puis le nouveau."));
    if (diff)
        return diffFiles(files[0], files[1]);
    return check ? checkFiles(files, parser.isSet(options.strict))
                 : normaliseFiles(files, parser.isSet(options.dryRun));
}

}  // namespace

bool isWanted(int argc, const char *const *argv)
{
    // Any argument starting with '-', a lone "-" included, selects the command line; with none,
    // the caller opens the editor.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-')
            return true;
    return false;
}

int run(const QStringList &arguments)
{
    // The version text comes from the KELVRA_VERSION build macro, which --version prints.
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVRA_VERSION));
    // The translator is parented to the application object, which deletes it. It is installed
    // before parsing, so the parser's errors and help come out in French.
    QCoreApplication::installTranslator(new ParserFrench(QCoreApplication::instance()));
    QCommandLineParser parser;
    const Options options;
    addOptions(parser, options);
    // parse() rather than process() returns errors instead of exiting, so they are reported in
    // this program's own format and status.
    if (!parser.parse(arguments))
        return wrongOptions(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Clean);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    return runMode(parser, options);
}

}  // namespace CommandLine
