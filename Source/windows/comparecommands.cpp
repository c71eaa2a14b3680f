/*
 * Builds the two comparison actions and keeps at most one window for each, held through QPointer
 * so that a closed window, deleted on close, is created again on the next request. The file
 * comparison reads the chosen file once. The saved comparison reads the document's path again
 * whenever the path changes or the document becomes unmodified, but only while its window exists.
 * Every read runs under a wait cursor. Entries chosen in either window are passed on through
 * entryChosen.
 */
#include "comparecommands.h"

#include "readback.h"

#include "colordocument.h"
#include "comparisonwindow.h"
#include "dialogs.h"
#include "filemessages.h"
#include "waitcursor.h"

#include <QAction>
#include <QWidget>

namespace {

const QString iniFilter = QStringLiteral("Ini Configuration (*.ini)");

ReadResult readWaiting(const QString &path)
{
    // The cursor object lives until the return, so it covers the whole read.
    WaitCursor wait;
    return readColorFile(path);
}

}  // namespace

CompareCommands::CompareCommands(const ColorDocument &document, CommonDialog &dialogs, QWidget *window)
    : QObject(window)
    , m_document(document)
    , m_dialogs(dialogs)
    , m_window(window)
{
    m_withFile = new QAction(QStringLiteral("Comparer avec un &fichier…"), this);
    m_withFile->setObjectName(QStringLiteral("compareWithFile"));
    m_withFile->setStatusTip(
        QStringLiteral("Liste, entrée par entrée, ce qui diffère entre le document et un fichier"));
    m_withSaved = new QAction(QStringLiteral("Comparer avec la version &enregistrée"), this);
    m_withSaved->setObjectName(QStringLiteral("compareWithSaved"));
    m_withSaved->setStatusTip(QStringLiteral("Liste ce qui a changé depuis le dernier enregistrement"));
    connect(m_withFile, &QAction::triggered, this, &CompareCommands::compareWithFile);
    connect(m_withSaved, &QAction::triggered, this, &CompareCommands::compareWithSaved);
    // Called once here for the starting state, then on each path change.
    const auto enableSaved = [this] { m_withSaved->setEnabled(!m_document.path().isEmpty()); };
    connect(&document, &ColorDocument::pathChanged, this, enableSaved);
    enableSaved();
    // A save, an undo back to the saved state, or another file: the version on disk is read again.
    connect(&document, &ColorDocument::pathChanged, this, &CompareCommands::readSavedAgain);
    // Only the change to unmodified rereads: a save or an undo back to the saved state. Becoming
    // modified leaves the shown comparison as it is.
    connect(&document, &ColorDocument::modifiedChanged, this, [this](bool modified) {
        if (!modified)
            readSavedAgain();
    });
}

// A file that cannot be read is said so, and no window opens.
void CompareCommands::compareWithFile()
{
    const QString path = m_dialogs.openFile(m_window, iniFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    ReadResult read = readWaiting(path);
    if (!read.ok) {
        FileMessages(m_dialogs, m_window).openFailed(path, read.error);
        return;
    }
    show(m_fileComparison)->compareWith(std::move(read.table), QStringLiteral("Fichier"), path);
}

void CompareCommands::compareWithSaved()
{
    if (m_document.path().isEmpty())
        return;
    // The window is shown first so that readSavedAgain finds m_savedComparison set. In the other
    // order, the first request would open an empty window.
    show(m_savedComparison);
    readSavedAgain();
}

void CompareCommands::readSavedAgain()
{
    // Without an open window nothing is read, so signals from the document cost no disk access.
    if (!m_savedComparison)
        return;
    const QString path = m_document.path();
    if (path.isEmpty())
        return m_savedComparison->showProblem(QStringLiteral("Le document n'a pas encore été enregistré."));
    ReadResult read = readWaiting(path);
    if (!read.ok)
        return m_savedComparison->showProblem(
            QStringLiteral("La version enregistrée « %1 » n'a pas pu être lue : %2").arg(path, read.error));
    m_savedComparison->compareWith(std::move(read.table), QStringLiteral("Enregistrée"), path);
}

ComparisonWindow *CompareCommands::show(QPointer<ComparisonWindow> &window)
{
    // A new window is connected to entryChosen once, when it is created, so bringing it back to
    // the front adds no duplicate connection.
    if (!window) {
        window = new ComparisonWindow(m_document, m_window);
        connect(window, &ComparisonWindow::entryChosen, this, &CompareCommands::entryChosen);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
