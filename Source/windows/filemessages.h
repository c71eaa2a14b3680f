#pragma once

#include "dialogs.h"

#include <QStringList>

#include <optional>

class QWidget;
struct SaveChanges;
struct SaveCheck;

// The file commands' questions and messages, in French, shown over the main
// window with the program's name as their title. Each may...() question is
// true when the user lets the command go on.
class FileMessages
{
public:
    // The dialogs and the window must outlive the messages.
    FileMessages(CommonDialog &dialogs, QWidget *window);

    void openFailed(const QString &path, const QString &reason);
    // The first repeated section headers, and all of them in the box's details.
    void showDuplicates(const QStringList &headers);
    // The lines of a file just opened whose text a save would lose.
    void tellLostText(const SaveChanges &changes);

    // A file whose bytes look like UTF-8: true to read it as UTF-8, false to
    // read it as it stands, nothing to open nothing. Unencodable: what the
    // code page cannot hold.
    std::optional<bool> readAsUtf8(const QString &path, const QString &unencodable);
    // A file just opened whose entries mostly lack four values from 0 to 255,
    // or that has none and lines of no kind.
    void warnNotColourFile(const QString &path, qint64 entries, qint64 colourEntries, qint64 linesIgnored);

    // Another file, named by the suffix added to the name the user typed.
    bool mayReplaceExisting(const QString &path);
    // Asks before a save to path replaces a read-only file, overwrites what
    // another program wrote to the file since this window last read or wrote
    // it, or takes from the file something it had, as the check found.
    bool maySaveOver(const QString &path, const SaveCheck &check);
    // Another program changed the file since this window last read or wrote it.
    bool mayOverwriteChanges(const QString &path);
    bool mayReplaceUnencodable(const QString &path, const QString &characters);
    // Header lines that would not read back as comments get a "#" in front.
    bool mayMarkHeaderLines(QStringList lines);
    void saveFailed(const QString &path, const QString &reason);

    // A name typed in the tree that it cannot take, and why.
    void nameRefused(const QString &problem);

    // Before unsaved changes of the document at path (none yet: empty) would be dropped.
    CommonDialog::SaveChoice askSaveChanges(const QString &path);

    // A save of the file at path was interrupted and left the file's old
    // content in a journal: put it back (the default), or keep the file as it
    // is and drop the journal. Nothing leaves both as they are, to be asked
    // again at the next opening.
    enum class InterruptedSave { PutBackOldContent, KeepFile };
    std::optional<InterruptedSave> askAboutInterruptedSave(const QString &path);
    void interruptedSaveFailed(const QString &path, const QString &reason);

private:
    bool mayLose(const QString &path, const QString &losses);
    bool mayGoOn(const QString &question);
    void show(CommonDialog::MessageKind kind, const QString &text, const QString &details = QString());

    CommonDialog &m_dialogs;
    QWidget *m_window;
};
