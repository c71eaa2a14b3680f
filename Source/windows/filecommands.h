#pragma once

#include "filemessages.h"

#include <QObject>

#include <optional>

class ColorDocument;
class CommonDialog;
class QAction;
class QWidget;
struct OpenedFile;
struct SaveCheck;

// The Fichier menu's commands on the document's file: "Nouveau", "Ouvrir",
// "Enregistrer" and "Enregistrer sous..", with their questions: unsaved
// changes, an interrupted save's journal, a file that looks like UTF-8, and
// what a save needs agreed to. The library opens and checks the file; a save
// asks everything first, then stores once, and asks again only when another
// program changed the file meanwhile. What fails leaves the document and the
// file as they were.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    // The document, the dialogs and the window must outlive the commands.
    FileCommands(ColorDocument &document, CommonDialog &dialogs, QWidget *window, QObject *parent = nullptr);

    // The menu's items, in order.
    QList<QAction *> menuActions() const { return {m_new, m_open, m_save, m_saveas}; }

    // Reads the file and, only when that succeeds, shows it in place of the
    // current document; tells the user why otherwise, and false also when the
    // user cancelled a question of the opening. Asks nothing about unsaved
    // changes.
    bool openFile(const QString &path);
    // The same for a file dropped on the window, once the drag has ended,
    // after the unsaved changes' question.
    void openDropped(const QString &path);
    // True when the action that would drop unsaved changes may go on: there
    // are none, the user saved them, or chose to discard them.
    bool mayDropChanges();

signals:
    // What the status bar says of the file: its path, and a note on it.
    void fileShown(const QString &text);

private:
    void newFile();
    void open();
    bool save();
    bool saveAs();
    QString chooseSavePath(const QString &title, const QString &presetName);
    QString folderOfLastFile() const;
    bool recoverInterruptedSave(const QString &path);
    std::optional<bool> readAsUtf8IfChosen(OpenedFile &file);
    void tellAboutOpenedFile(const OpenedFile &file);
    bool mayStore(const QString &path, const SaveCheck &check);
    bool writeTable(const QString &path);
    void showFile(const QString &note = QString());
    void enableSaving();

    ColorDocument &m_document;
    CommonDialog &m_dialogs;
    QWidget *m_window = nullptr;
    FileMessages m_messages;
    QAction *m_new = nullptr;
    QAction *m_open = nullptr;
    QAction *m_save = nullptr;    // enabled while the document has a path or changes
    QAction *m_saveas = nullptr;  // likewise
};
