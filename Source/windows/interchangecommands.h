#pragma once

#include "diskfile.h"

#include <QObject>

#include <functional>

class ColorDocument;
class CommonDialog;
class QAction;
class QWidget;

// The Fichier menu's "Importer…" and "Exporter…": other programs' colour
// schemes (GIMP palettes, KDE colour schemes, CSS custom properties) read
// into a new document, and the document written in one of them.
//
// An import shows what it left aside before the document opens, which is
// then new and unsaved, as one with no file: the first save asks where. A
// scheme the colour file cannot hold opens nothing. An export says first
// what the other program will not see, and the user may cancel; the file is
// written through the safe store, and the document stays as it was.
class InterchangeCommands : public QObject
{
    Q_OBJECT

public:
    // mayReplaceDocument: true when unsaved changes may go (none, saved, or
    // dropped by the user); note: a line for the status bar. The document,
    // the dialogs and the window must outlive the commands.
    InterchangeCommands(ColorDocument &document, CommonDialog &dialogs, QWidget *window,
                        std::function<bool()> mayReplaceDocument, std::function<void(const QString &)> note);

    QList<QAction *> menuActions() const { return {m_import, m_export}; }

private:
    void importScheme();
    void exportScheme();
    // The file and format chosen in the export dialog; an empty path when cancelled.
    QString chooseExportPath(int &format);
    bool storeExport(const QString &path, const QByteArray &bytes, DiskFile::Stamp agreed);

    ColorDocument &m_document;
    CommonDialog &m_dialogs;
    QWidget *m_window = nullptr;
    std::function<bool()> m_mayReplaceDocument;
    std::function<void(const QString &)> m_note;
    QAction *m_import = nullptr;
    QAction *m_export = nullptr;
};
