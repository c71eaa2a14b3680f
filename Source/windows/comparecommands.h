#pragma once

#include <QObject>
#include <QPointer>

class ColorDocument;
class CommonDialog;
class ComparisonWindow;
class QAction;
class QWidget;

// The Affichage menu's comparisons: "Comparer avec un fichier…" (a colour
// file chosen in the open dialog) and "Comparer avec la version enregistrée"
// (the document's file as it stands on disk, read again after each save;
// off while the document has no file). Each shows its own window, and a
// second ask brings it to the front.
class CompareCommands : public QObject
{
    Q_OBJECT

public:
    // The document, the dialogs and the window must outlive the commands.
    CompareCommands(const ColorDocument &document, CommonDialog &dialogs, QWidget *window);

    QList<QAction *> menuActions() const { return {m_withFile, m_withSaved}; }

signals:
    // A row's entry chosen in a comparison window.
    void entryChosen(int entryNumber);

private:
    void compareWithFile();
    void compareWithSaved();
    void readSavedAgain();
    ComparisonWindow *show(QPointer<ComparisonWindow> &window);

    const ColorDocument &m_document;
    CommonDialog &m_dialogs;
    QWidget *m_window = nullptr;
    QAction *m_withFile = nullptr;
    QAction *m_withSaved = nullptr;
    QPointer<ComparisonWindow> m_fileComparison;
    QPointer<ComparisonWindow> m_savedComparison;
};
