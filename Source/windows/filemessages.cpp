/*
 * Builds the French text of each file message and question and passes it to CommonDialog over the
 * stored window, with CR LF between lines. Yes-or-no questions go through mayGoOn and notices
 * through show, which can add a details text. For askWay questions, the button's index becomes a
 * bool or an enum value, and a cancelled question gives nothing. firstLines cuts long lists to
 * shownListLines lines and adds a count of the rest, so a box never lists more than ten lines in
 * its main text.
 */
#include "filemessages.h"

#include "readback.h"
#include "savecheck.h"

#include <QLocale>

namespace {

// Lists in messages show this many lines, so that the box fits the screen.
constexpr qsizetype shownListLines = 10;

const QString programName = QStringLiteral("Kelvra Color");
// Every line in these texts ends in CR LF, including the lines that firstLines adds.
const QString lineEnd = QStringLiteral("\r\n");

// The first lines of a list, then how many more there are (more counts lines
// not even in the list); each line ends in CR LF.
QString firstLines(const QStringList &lines, qsizetype more = 0)
{
    QString text;
    for (const QString &line : lines.first(qMin(lines.size(), shownListLines)))
        text += line + lineEnd;
    // qMax keeps a list of ten lines or fewer from adding a negative count. For example, 13 lines
    // with more at 0 show 10 lines and then "… et 3 de plus", while 4 lines with more at 5 show
    // all 4 lines and then "… et 5 de plus".
    more += qMax<qsizetype>(0, lines.size() - shownListLines);
    if (more > 0)
        text += QStringLiteral("… et %1 de plus\r\n").arg(QLocale(QLocale::French).toString(more));
    return text;
}

}  // namespace

FileMessages::FileMessages(CommonDialog &dialogs, QWidget *window) : m_dialogs(dialogs), m_window(window) {}

void FileMessages::openFailed(const QString &path, const QString &reason)
{
    show(CommonDialog::MessageKind::Critical,
         QStringLiteral("Impossible d'ouvrir le fichier « %1 » :\r\n%2").arg(path, reason));
}

void FileMessages::showDuplicates(const QStringList &headers)
{
    const QString text = QStringLiteral("Les entrées suivantes ont été trouvé en doubles:\r\n") + firstLines(headers);
    const QString all = headers.join(lineEnd) + lineEnd;
    // The details hold the whole list only when it is longer than the text shows. With 12 headers,
    // the text shows 10 and "… et 2 de plus", and the details show all 12. With 10 or fewer
    // headers, the details are empty.
    show(CommonDialog::MessageKind::Information, text, headers.size() > shownListLines ? all : QString());
}

void FileMessages::tellLostText(const SaveChanges &changes)
{
    QStringList lines;
    // Only the lines that changes lists are quoted here, and each is quoted with its line number
    // in the file.
    for (const SaveChanges::Line &line : changes.firstLinesLosingText)
        lines << QStringLiteral("ligne %1 : %2").arg(QString::number(line.number), line.text);
    // Exactly one line takes the singular wording. Any other count is written as a number.
    const QString count = changes.linesLosingText == 1
        ? QStringLiteral("Une ligne du fichier contient du texte qui")
        : QStringLiteral("%1 lignes du fichier contiennent du texte qui").arg(changes.linesLosingText);
    show(CommonDialog::MessageKind::Warning,
         count + QStringLiteral(" ne sera pas lu ni enregistré : un enregistrement le perdra.\r\n")
             + firstLines(lines, changes.linesLosingText - lines.size()));
}

std::optional<bool> FileMessages::readAsUtf8(const QString &path, const QString &unencodable)
{
    QString text = QStringLiteral("Le fichier « %1 » semble écrit en UTF-8 : lu tel quel, ses caractères "
                                  "accentués s'affichent mal (« Ã© » au lieu de « é »).\r\n"
                                  "Lu en UTF-8, son texte sera enregistré en Windows-1252, le jeu de caractères "
                                  "des fichiers de couleurs : le document est alors modifié.")
                       .arg(path);
    // The sentence about characters that will become "?" is added only when some exist.
    if (!unencodable.isEmpty())
        text += QStringLiteral("\r\nCes caractères n'existent pas en Windows-1252 et deviendront « ? » : %1")
                    .arg(unencodable);
    const auto way = m_dialogs.askWay(m_window, programName, text + QStringLiteral("\r\nLire le fichier en UTF-8 ?"),
                                      {QStringLiteral("Lire en &UTF-8"), QStringLiteral("Lire &tel quel")});
    // Button 0, "Lire en UTF-8", gives true, and button 1, "Lire tel quel", gives false. A
    // cancelled question gives nothing, which the header defines as opening nothing.
    return way ? std::optional(*way == 0) : std::nullopt;
}

void FileMessages::warnNotColourFile(const QString &path, qint64 entries, qint64 colourEntries, qint64 linesIgnored)
{
    const QLocale french(QLocale::French);
    // A file with no entries is described by its count of ignored lines, since there are no values
    // to count. Otherwise the text gives the colour entries out of all entries, for example "3 de
    // ses 40 entrées".
    const QString counts = entries == 0
        ? QStringLiteral("il n'a aucune entrée « Nom=r, g, b, a », et %1 de ses lignes ne sont ni commentaire, "
                         "ni section, ni entrée")
              .arg(french.toString(linesIgnored))
        : QStringLiteral("%1 de ses %2 entrées seulement ont quatre valeurs de 0 à 255")
              .arg(french.toString(colourEntries), french.toString(entries));
    show(CommonDialog::MessageKind::Warning,
         QStringLiteral("Le fichier « %1 » ne ressemble pas à un fichier de couleurs : %2.\r\n"
                        "Un enregistrement le réécrirait comme un fichier de couleurs.")
             .arg(path, counts));
}

bool FileMessages::mayReplaceExisting(const QString &path)
{
    return mayGoOn(QStringLiteral("Le fichier « %1 » existe déjà.\r\nVoulez-vous le remplacer ?").arg(path));
}

bool FileMessages::maySaveOver(const QString &path, const SaveCheck &check)
{
    // The questions come in a fixed order: read-only, then changed on disk, then losses. The first
    // refusal returns false at once, so the questions after it are never asked.
    if (check.readOnly
        && !mayGoOn(QStringLiteral("Le fichier est en lecture seule. L'enregistrer quand même ?\r\n« %1 »").arg(path)))
        return false;
    if (check.changedOnDisk && !mayOverwriteChanges(path))
        return false;
    // Empty losses mean nothing is lost, so the last question is skipped.
    return check.losses.isEmpty() || mayLose(path, check.losses);
}

bool FileMessages::mayOverwriteChanges(const QString &path)
{
    return mayGoOn(QStringLiteral("Le fichier « %1 » a été modifié par un autre programme depuis qu'il a "
                                  "été ouvert ou enregistré ici.\r\nL'enregistrer écrasera ces "
                                  "modifications. Continuer ?")
                       .arg(path));
}

bool FileMessages::mayLose(const QString &path, const QString &losses)
{
    return mayGoOn(QStringLiteral("En enregistrant le fichier « %1 », %2.\r\nContinuer ?").arg(path, losses));
}

bool FileMessages::mayReplaceUnencodable(const QString &path, const QString &characters)
{
    return mayGoOn(QStringLiteral("Le fichier « %1 » est écrit en Windows-1252, qui ne peut pas contenir "
                                  "ces caractères : %2\r\nIls seront remplacés par « ? ». Continuer ?")
                       .arg(path, characters));
}

// The lines arrive by value, so putting « » around each one leaves the caller's list unchanged.
bool FileMessages::mayMarkHeaderLines(QStringList lines)
{
    for (QString &line : lines)
        line = QStringLiteral("« %1 »").arg(line);
    return mayGoOn(QStringLiteral("Ces lignes du commentaire ne commencent pas par « # » et ne seraient pas "
                                  "relues comme commentaire :\r\n%1Mettre « # » devant ces lignes et "
                                  "enregistrer ?")
                       .arg(firstLines(lines)));
}

void FileMessages::saveFailed(const QString &path, const QString &reason)
{
    show(CommonDialog::MessageKind::Critical,
         QStringLiteral("Impossible d'enregistrer le fichier « %1 » :\r\n%2").arg(path, reason));
}

void FileMessages::nameRefused(const QString &problem)
{
    show(CommonDialog::MessageKind::Warning, QStringLiteral("Ce nom ne peut pas être donné :\r\n%1").arg(problem));
}

std::optional<FileMessages::InterruptedSave> FileMessages::askAboutInterruptedSave(const QString &path)
{
    const QString text =
        QStringLiteral("Le dernier enregistrement du fichier « %1 » a été interrompu : le fichier peut n'en contenir "
                       "qu'une partie. Son contenu d'avant cet enregistrement a été gardé à part.\r\n"
                       "Remettre l'ancien contenu, ou garder le fichier tel qu'il est et effacer l'ancien contenu ?"
                       "\r\n« Annuler » n'ouvre pas le fichier et garde les deux ; la question reviendra.")
            .arg(path);
    const auto way = m_dialogs.askWay(
        m_window, programName, text,
        {QStringLiteral("&Remettre l'ancien contenu"), QStringLiteral("&Garder le fichier tel qu'il est")});
    if (!way)
        return std::nullopt;
    // Button 0 puts back the old content, and button 1 keeps the file. A cancel returns nothing,
    // which leaves both the file and the journal as they are.
    return *way == 0 ? InterruptedSave::PutBackOldContent : InterruptedSave::KeepFile;
}

void FileMessages::interruptedSaveFailed(const QString &path, const QString &reason)
{
    show(CommonDialog::MessageKind::Critical,
         QStringLiteral("Impossible de terminer l'enregistrement interrompu du fichier « %1 » :\r\n%2").arg(path, reason));
}

CommonDialog::SaveChoice FileMessages::askSaveChanges(const QString &path)
{
    // A document with no path yet is called "sans titre" in the question.
    const QString name = path.isEmpty() ? QStringLiteral("sans titre") : path;
    return m_dialogs.askSave(
        m_window, programName,
        QStringLiteral("Les modifications de « %1 » n'ont pas été enregistrées.\r\nVoulez-vous les enregistrer ?")
            .arg(name));
}

bool FileMessages::mayGoOn(const QString &question)
{
    return m_dialogs.askGoOn(m_window, programName, question);
}

void FileMessages::show(CommonDialog::MessageKind kind, const QString &text, const QString &details)
{
    m_dialogs.message(m_window, kind, programName, text, details);
}
