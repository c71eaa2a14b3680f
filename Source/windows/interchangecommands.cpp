/*
 * Runs the menu's import and export between the document and the formats of Interchange::Format.
 * An import first asks m_mayReplaceDocument, then reads the chosen file and works out its format.
 * It converts the file, then either refuses it, or warns about what was skipped and replaces the
 * document with a table that has no path. An export chooses a path and format, converts the table
 * and lets the user cancel over what the format cannot show. It then stores the bytes against the
 * file's stamp taken at choosing time. Messages go through CommonDialog, and each success goes to
 * m_note.
 */
#include "interchangecommands.h"

#include "filecheck.h"
#include "interchange.h"

#include "colordocument.h"
#include "dialogs.h"
#include "filemessages.h"
#include "waitcursor.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QUndoStack>
#include <QWidget>

namespace {

// The title of every message box these commands show.
const QString programName = QStringLiteral("Kelvra Color");

// In the order of Interchange::Format.
const QStringList exportTypes{QStringLiteral("Palette GIMP (*.gpl)"), QStringLiteral("Jeu de couleurs KDE (*.colors)"),
                              QStringLiteral("Propriétés CSS (*.css)")};
// Qt's ";;" separates the two filters: the three suffixes together, then any file.
const QString importFilter = QStringLiteral("Jeux de couleurs (*.gpl *.colors *.css);;Tous les fichiers (*)");

// Each line becomes "- line" ending in CR LF, so ["a", "b"] gives "- a\r\n- b\r\n" and an empty
// list gives an empty string; the trailing break lets text placed after %2 start on its own line.
QString bulleted(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += QStringLiteral("- ") + line + QStringLiteral("\r\n");
    return text;
}

// The preset name of an export: the document's file with the first type's extension.
QString exportPreset(const QString &documentPath)
{
    // With "dir/theme.ini" as the document this gives "dir/theme" plus the first format's suffix,
    // kept in the document's folder; an unsaved document gets "sans titre" with that suffix.
    const QString suffix = u'.' + Interchange::suffixOf(Interchange::Format::Gimp);
    if (documentPath.isEmpty())
        return QStringLiteral("sans titre") + suffix;
    const QFileInfo document(documentPath);
    return document.dir().filePath(document.completeBaseName() + suffix);
}

}  // namespace

InterchangeCommands::InterchangeCommands(ColorDocument &document, CommonDialog &dialogs, QWidget *window,
                                         std::function<bool()> mayReplaceDocument,
                                         std::function<void(const QString &)> note)
    : QObject(window)
    , m_document(document)
    , m_dialogs(dialogs)
    , m_window(window)
    , m_mayReplaceDocument(std::move(mayReplaceDocument))
    , m_note(std::move(note))
{
    m_import = new QAction(QStringLiteral("&Importer…"), this);
    m_import->setObjectName(QStringLiteral("import"));
    m_import->setStatusTip(QStringLiteral("Ouvre une palette GIMP, un jeu de couleurs KDE ou des propriétés CSS "
                                          "comme un nouveau document"));
    m_export = new QAction(QStringLiteral("E&xporter…"), this);
    m_export->setObjectName(QStringLiteral("export"));
    m_export->setStatusTip(QStringLiteral("Écrit le document en palette GIMP, jeu de couleurs KDE ou propriétés CSS"));
    connect(m_import, &QAction::triggered, this, &InterchangeCommands::importScheme);
    connect(m_export, &QAction::triggered, this, &InterchangeCommands::exportScheme);
}

// The document is replaced only once the scheme has been read and the user has seen what it left aside.
void InterchangeCommands::importScheme()
{
    // Asked before the file dialog, so the user never picks a file for an import that would then
    // be abandoned.
    if (!m_mayReplaceDocument())
        return;
    const QString path = m_dialogs.openFile(m_window, importFilter);
    if (path.isEmpty())
        return;
    FileBytes file;
    {
        // The busy cursor lasts only for the read and is gone before any message box appears.
        WaitCursor wait;
        file = readFileBytes(path);
    }
    if (!file.ok)
        return FileMessages(m_dialogs, m_window).openFailed(path, file.error);
    const auto format = Interchange::formatOfFile(path, file.bytes);
    // An empty result means the bytes matched none of the formats, and nothing is touched.
    if (!format)
        return m_dialogs.message(m_window, CommonDialog::MessageKind::Warning, programName,
                                 QStringLiteral("Le fichier « %1 » n'est ni une palette GIMP, ni un jeu de couleurs "
                                                "KDE, ni des propriétés CSS : rien n'est importé.")
                                     .arg(path));
    // The file's base name is passed to importText, which may use it in the new table.
    Interchange::Imported imported = Interchange::importText(file.bytes, *format, QFileInfo(path).completeBaseName());
    // Any refused item stops the whole import, and the current document stays as it is.
    if (!imported.refused.isEmpty())
        return m_dialogs.message(m_window, CommonDialog::MessageKind::Critical, programName,
                                 QStringLiteral("Le fichier « %1 » ne peut pas devenir un fichier de couleurs : rien "
                                                "n'est importé.\r\n%2")
                                     .arg(path, bulleted(imported.refused)));
    // Skipped items only warn, and the import goes on after the user closes the box.
    if (!imported.skipped.isEmpty())
        m_dialogs.message(m_window, CommonDialog::MessageKind::Warning, programName,
                          QStringLiteral("L'import de « %1 » laisse de côté ce qu'un fichier de couleurs ne peut pas "
                                         "contenir :\r\n%2")
                              .arg(path, bulleted(imported.skipped)));
    // Clearing the path makes the imported table a document without a file, so it never points at
    // the scheme it came from.
    imported.table.path.clear();
    {
        WaitCursor wait;
        m_document.replace(std::move(imported.table), DiskFile::Stamp());
    }
    // A new document: nothing of it is on disk yet.
    m_document.history()->resetClean();
    m_note(QStringLiteral("Importé de « %1 » : pas encore enregistré").arg(path));
}

void InterchangeCommands::exportScheme()
{
    int format = 0;
    const QString path = chooseExportPath(format);
    if (path.isEmpty())
        return;
    // The file as the user chose to write over it: checked again right before writing.
    const DiskFile::Stamp chosen = DiskFile::stampOf(path);
    // The title comes from the document's base name, or from the export file's when the document
    // has none: "a/theme.ini" gives "theme".
    const QString title = QFileInfo(m_document.path().isEmpty() ? path : m_document.path()).completeBaseName();
    const Interchange::Exported exported =
        Interchange::exportTable(m_document.table(), Interchange::Format(format), title);
    // Only a non-empty unseen list asks anything; declining stops before any write.
    if (!exported.unseen.isEmpty()
        && !m_dialogs.askGoOn(m_window, programName,
                              QStringLiteral("Un autre programme ne verra pas tout du document dans « %1 » :\r\n%2"
                                             "Exporter quand même ?")
                                  .arg(path, bulleted(exported.unseen))))
        return;
    // The note is written only when the store reports success.
    if (storeExport(path, exported.bytes, chosen))
        m_note(QStringLiteral("Exporté dans « %1 »").arg(path));
}

// The document's own file is never the one an export writes over.
QString InterchangeCommands::chooseExportPath(int &format)
{
    const CommonDialog::TypedFile chosen =
        m_dialogs.saveFileOfType(m_window, QStringLiteral("Exporter"), exportTypes, exportPreset(m_document.path()));
    // A cancelled dialog, or a type index outside exportTypes, counts as cancelled; the index is
    // then cast to Interchange::Format, which shares exportTypes' order.
    if (chosen.path.isEmpty() || chosen.type < 0 || chosen.type >= exportTypes.size())
        return {};
    format = int(chosen.type);
    QString path = chosen.path;
    // A name typed without a suffix gets the chosen format's suffix, which names a file the dialog
    // was not asked about, so an existing one there is confirmed here.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += u'.' + Interchange::suffixOf(Interchange::Format(format));
        if (QFileInfo::exists(path) && !FileMessages(m_dialogs, m_window).mayReplaceExisting(path))
            return {};
    }
    // Compared as files rather than as strings, so that two spellings of the document's path are
    // both refused.
    if (!m_document.path().isEmpty() && DiskFile::sameFile(path, m_document.path())) {
        m_dialogs.message(m_window, CommonDialog::MessageKind::Warning, programName,
                          QStringLiteral("« %1 » est le fichier du document : l'exporter dessus le remplacerait. "
                                         "Rien n'est exporté.")
                              .arg(path));
        return {};
    }
    return path;
}

// Written whole or not at all; another program's change since the choice is asked about first.
bool InterchangeCommands::storeExport(const QString &path, const QByteArray &bytes, DiskFile::Stamp agreed)
{
    FileMessages messages(m_dialogs, m_window);
    DiskFile::StoreResult result;
    // Each pass stores against the last stamp seen; the stamp then moves on, so after the user
    // agrees to overwrite, the next pass checks only for later changes.
    do {
        WaitCursor wait;
        result = DiskFile::store(
            path, [&bytes](const DiskFile::PieceSink &sink) { sink(bytes); }, &agreed);
        agreed = result.stamp;
    } while (result.changedOnDisk && messages.mayOverwriteChanges(path));
    // A store the user declined after a change on disk fails without a second message; only other
    // failures report their error.
    if (!result.ok && !result.changedOnDisk)
        messages.saveFailed(path, result.error);
    return result.ok;
}
