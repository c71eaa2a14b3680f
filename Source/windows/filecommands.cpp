#include "filecommands.h"

#include "colordocument.h"
#include "dialogs.h"
#include "fileopening.h"
#include "namedaction.h"
#include "readback.h"
#include "savecheck.h"
#include "waitcursor.h"

#include <QAction>
#include <QFileInfo>
#include <QUndoStack>

namespace {

const QString iniFilter = QStringLiteral("Ini Configuration (*.ini)");
const QString filePrefix = QStringLiteral("Fichier: ");
// After the path of a file that a save would only lay out in this program's way.
const QString layoutRedoneNote = QStringLiteral(" (mise en page refaite à l'enregistrement)");

// A name typed without an extension names a colour file.
QString withIniSuffix(const QString &path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1String(".ini") : path;
}

}  // namespace

FileCommands::FileCommands(ColorDocument &document, CommonDialog &dialogs, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_dialogs(dialogs)
    , m_window(window)
    , m_messages(dialogs, window)
    , m_new(newAction(this, "new", QStringLiteral("Nou&veau")))
    , m_open(newAction(this, "open", QStringLiteral("&Ouvrir")))
    , m_save(newAction(this, "save", QStringLiteral("&Enregistrer")))
    , m_saveas(newAction(this, "saveas", QStringLiteral("E&nregistrer sous..")))
{
    connect(m_new, &QAction::triggered, this, &FileCommands::newFile);
    connect(m_open, &QAction::triggered, this, &FileCommands::open);
    connect(m_save, &QAction::triggered, this, &FileCommands::save);
    connect(m_saveas, &QAction::triggered, this, &FileCommands::saveAs);
    connect(&m_document, &ColorDocument::pathChanged, this, &FileCommands::enableSaving);
    connect(&m_document, &ColorDocument::modifiedChanged, this, &FileCommands::enableSaving);
    connect(&m_document, &ColorDocument::replaced, this, [this] { showFile(); });
    enableSaving();
}

// Questions and messages wait until the drag has ended.
void FileCommands::openDropped(const QString &path)
{
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            if (mayDropChanges())
                openFile(path);
        },
        Qt::QueuedConnection);
}

// A new file holding only the default header is stored where the user chooses, then opened.
void FileCommands::newFile()
{
    if (!mayDropChanges())
        return;
    const QString path = chooseSavePath(QStringLiteral("Nouveau fichier de couleurs"), folderOfLastFile());
    if (path.isEmpty())
        return;
    // The file as it was when chosen: one put there since is not written over.
    const SaveCheck check = checkNewFile(path);
    if (!m_messages.maySaveOver(path, check))
        return;
    const auto result = writeColorFile(ColorTable(), path, Unencodable::Refuse, &check.onDisk);
    if (!result.ok) {
        m_messages.saveFailed(path, result.error);
        return;
    }
    openFile(path);
}

void FileCommands::open()
{
    if (!mayDropChanges())
        return;
    const QString path = m_dialogs.openFile(m_window, iniFilter);
    if (!path.isEmpty())
        openFile(path);
}

// A file that cannot be read leaves the document as it was, so that a later
// save cannot overwrite that file with it.
bool FileCommands::openFile(const QString &path)
{
    if (!recoverInterruptedSave(path))
        return false;
    OpenedFile file;
    {
        WaitCursor wait;
        file = openColorFile(path);
    }
    if (!file.ok) {
        m_messages.openFailed(path, file.error);
        return false;
    }
    const std::optional<bool> readAsUtf8 = readAsUtf8IfChosen(file);
    if (!readAsUtf8)
        return false;
    {
        WaitCursor wait;
        m_document.replace(std::move(file.table), file.stamp);
    }
    // The text now stands in the code page, unlike the file's: a save writes it so.
    if (*readAsUtf8)
        m_document.history()->resetClean();
    tellAboutOpenedFile(file);
    return true;
}

// A save of the file cut short by a kill or a power cut left its old content
// in a journal: the user puts it back or keeps the file as it is. False when
// the user chose neither: the file and its journal stay, and nothing opens.
bool FileCommands::recoverInterruptedSave(const QString &path)
{
    DiskFile::LeftJournal journal(path);
    if (!journal.exists())
        return true;
    const auto choice = m_messages.askAboutInterruptedSave(path);
    if (!choice)
        return false;
    const QString error =
        *choice == FileMessages::InterruptedSave::PutBackOldContent ? journal.putBack() : journal.drop();
    if (!error.isEmpty())
        m_messages.interruptedSaveFailed(path, error);
    return true;
}

// A file whose text looks like UTF-8 is read again as UTF-8 when the user
// chooses so; nothing when the user cancelled the opening.
std::optional<bool> FileCommands::readAsUtf8IfChosen(OpenedFile &file)
{
    if (!file.utf8)
        return false;
    const std::optional<bool> asUtf8 = m_messages.readAsUtf8(file.table.path, file.utf8->unencodable);
    if (asUtf8.value_or(false))
        file.readAsUtf8();
    return asUtf8;
}

// What the user should know of a file just opened, before editing it.
void FileCommands::tellAboutOpenedFile(const OpenedFile &file)
{
    const qint64 ignored = file.changes.linesLosingText;
    if (!file.looksLikeColourFile())
        m_messages.warnNotColourFile(m_document.path(), file.counts.entries, file.counts.colourEntries, ignored);
    if (!file.duplicates.isEmpty())
        m_messages.showDuplicates(file.duplicates);
    if (ignored > 0)
        m_messages.tellLostText(file.changes);
    else if (file.changes.rewritten)
        showFile(layoutRedoneNote);
}

bool FileCommands::save()
{
    if (m_document.path().isEmpty())
        return saveAs();
    return writeTable(m_document.path());
}

bool FileCommands::saveAs()
{
    const QString path = chooseSavePath(QStringLiteral("Enregistrer sous"), m_document.path());
    return !path.isEmpty() && writeTable(path);
}

// Where the file dialog starts: the open file's folder, or the dialog's own choice.
QString FileCommands::folderOfLastFile() const
{
    const QString path = m_document.path();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

// The file the save dialog chose, with ".ini" when typed without a suffix; empty when cancelled.
QString FileCommands::chooseSavePath(const QString &title, const QString &presetName)
{
    const QString chosen = m_dialogs.saveFile(m_window, title, iniFilter, presetName);
    if (chosen.isEmpty())
        return {};
    // The dialog asked about the name it was given; one that the suffix changed is asked about here.
    const QString path = withIniSuffix(chosen);
    if (path != chosen && QFileInfo::exists(path) && !m_messages.mayReplaceExisting(path))
        return {};
    return path;
}

// Writes the document to path; on failure the file and the document stay as they were.
bool FileCommands::writeTable(const QString &path)
{
    // The file as the user agrees to save over it: checked again right before writing.
    const SaveCheck check = checkSave(m_document.table(), path, m_document.knownStamp(path));
    if (!mayStore(path, check))
        return false;
    DiskFile::Stamp agreed = check.onDisk;
    DiskFile::StoreResult result;
    do {
        WaitCursor wait;
        // The user agreed to "?" for what the code page cannot hold, if there was any.
        result = m_document.save(path, Unencodable::Replace, &agreed);
        agreed = result.stamp;
    } while (result.changedOnDisk && m_messages.mayOverwriteChanges(path));
    if (!result.ok) {
        if (!result.changedOnDisk)
            m_messages.saveFailed(path, result.error);
        return false;
    }
    showFile();
    return true;
}

// Header lines that a save would not give back as they are: the user puts
// "#" in front of them or cancels the save.
bool FileCommands::mayStore(const QString &path, const SaveCheck &check)
{
    if (!m_messages.maySaveOver(path, check))
        return false;
    if (!check.headerLines.isEmpty()) {
        if (!m_messages.mayMarkHeaderLines(check.headerLines))
            return false;
        m_document.storeHeader(headerReadingBack(m_document.table().header));
    }
    return check.unencodable.isEmpty() || m_messages.mayReplaceUnencodable(path, check.unencodable);
}

bool FileCommands::mayDropChanges()
{
    if (!m_document.isModified())
        return true;
    const auto choice = m_messages.askSaveChanges(m_document.path());
    if (choice == CommonDialog::SaveChoice::Save)
        return save();
    return choice == CommonDialog::SaveChoice::Discard;
}

void FileCommands::showFile(const QString &note)
{
    emit fileShown(filePrefix + m_document.path() + note);
}

// The save items need a path to write to, or a new document to ask one for.
void FileCommands::enableSaving()
{
    const bool hasPath = !m_document.path().isEmpty() || m_document.isModified();
    m_save->setEnabled(hasPath);
    m_saveas->setEnabled(hasPath);
}
