#include "commandline.h"

#include "colordiff.h"
#include "colorwriter.h"
#include "filecheck.h"
#include "readback.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

namespace CommandLine {

namespace {

// QCommandLineParser's own texts in French, whether or not Qt's translations
// are installed (they are only recommended by the package).
class ParserFrench : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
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
        return qstrcmp(context, "QCommandLineParser") == 0 ? french.value(source) : QString();
    }
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Options and their texts, as --help shows them.
struct Options
{
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Dit ce que l'ouverture de chaque FICHIER dirait, un problème par "
                                            "ligne : FICHIER:LIGNE:COLONNE: erreur: texte. Rien n'est écrit.")};
    QCommandLineOption strict{QStringLiteral("strict"),
                              QStringLiteral("Avec --check : un avertissement compte comme une erreur.")};
    QCommandLineOption normalise{{QStringLiteral("normalise"), QStringLiteral("normalize")},
                                 QStringLiteral("Enregistre chaque FICHIER dans la mise en page du programme, "
                                                "comme l'éditeur l'enregistrerait sans modification.")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"),
                              QStringLiteral("Avec --normalise : n'écrit rien et nomme les fichiers qui "
                                             "changeraient (code de retour 1).")};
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
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({options.check, options.strict, options.normalise, options.dryRun, options.diff});
    parser.addPositionalArgument(QStringLiteral("FICHIER"), QStringLiteral("Les fichiers de couleurs."),
                                 QStringLiteral("[FICHIER...]"));
}

// Wrong options: said with the way to the help.
int wrongOptions(const QString &why)
{
    err() << QStringLiteral("kelvracolor : %1\nVoir « kelvracolor --help ».").arg(why) << Qt::endl;
    return Trouble;
}

void tellProblems(const QString &path, const FileCheck &check)
{
    for (const FileProblem &problem : check.problems) {
        const QString place = problem.place.line == 0
            ? QString()
            : QStringLiteral(":%1:%2").arg(problem.place.line).arg(problem.place.column);
        const QString kind = problem.kind == FileProblem::Kind::Error ? QStringLiteral("erreur")
                                                                      : QStringLiteral("avertissement");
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
        const FileCheck check = checkColorFile(path);
        if (!check.readable) {
            tellTrouble(path, check.error);
            status = Trouble;
            continue;
        }
        tellProblems(path, check);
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
    if (check.saveLoses) {
        tellProblems(path, check);
        tellTrouble(path, QStringLiteral("laissé tel quel : un enregistrement y perdrait ou déplacerait quelque chose"));
        return Trouble;
    }
    if (!check.rewritten)
        return Clean;
    if (dryRun) {
        FileCheck layout = check;
        layout.problems.removeIf([](const FileProblem &p) { return p.kind != FileProblem::Kind::Warning; });
        tellProblems(path, layout);
        return Found;
    }
    const DiskFile::StoreResult stored = writeColorFile(check.table, Unencodable::Refuse, &check.stamp);
    if (!stored.ok) {
        tellTrouble(path, stored.changedOnDisk ? QStringLiteral("un autre programme a modifié le fichier pendant "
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
    for (const QString &path : paths)
        status = qMax(status, normaliseFile(path, dryRun));
    return status;
}

// Both files as the editor reads them, then what changed from one to the other.
int diffFiles(const QString &olderPath, const QString &newerPath)
{
    const ReadResult older = readColorFile(olderPath);
    const ReadResult newer = readColorFile(newerPath);
    for (const ReadResult *read : {&older, &newer})
        if (!read->ok)
            tellTrouble(read == &older ? olderPath : newerPath, read->error);
    if (!older.ok || !newer.ok)
        return Trouble;
    const QStringList changes = compareDocuments(older.table, newer.table);
    for (const QString &line : changes)
        out() << line << '\n';
    out().flush();
    return changes.isEmpty() ? Clean : Found;
}

// The one mode asked for, or why the options are wrong.
int runMode(const QCommandLineParser &parser, const Options &options)
{
    const QStringList files = parser.positionalArguments();
    const bool check = parser.isSet(options.check);
    const bool normalise = parser.isSet(options.normalise);
    const bool diff = parser.isSet(options.diff);
    const int modes = int(check) + int(normalise) + int(diff);
    if (modes != 1)
        return wrongOptions(modes > 1 ? QStringLiteral("une seule des options --check, --normalise et --diff à la fois.")
                                      : QStringLiteral("il manque une option : --check, --normalise ou --diff."));
    if (files.isEmpty())
        return wrongOptions(QStringLiteral("il manque les fichiers."));
    if (parser.isSet(options.strict) && !check)
        return wrongOptions(QStringLiteral("--strict ne va qu'avec --check."));
    if (parser.isSet(options.dryRun) && !normalise)
        return wrongOptions(QStringLiteral("--dry-run ne va qu'avec --normalise."));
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
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-')
            return true;
    return false;
}

int run(const QStringList &arguments)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVRA_VERSION));
    QCoreApplication::installTranslator(new ParserFrench(QCoreApplication::instance()));
    QCommandLineParser parser;
    const Options options;
    addOptions(parser, options);
    if (!parser.parse(arguments))
        return wrongOptions(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Clean);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    return runMode(parser, options);
}

}  // namespace CommandLine
