#pragma once

#include "colordiff.h"
#include "colortable.h"

#include <QDialog>
#include <QList>

class ColorDocument;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The window "Comparer…": entry by entry, what the document has that another
// version of it has not (a file, or the document's file as saved): entries
// added, removed, renamed, moved, and changed colours with their CIEDE2000
// difference, largest first, those no eye sees (under 1) in grey. A double
// click or Entrée selects the entry in the main window's tree; "Copier"
// copies the list as text. It follows the document's edits.
class ComparisonWindow : public QDialog
{
    Q_OBJECT

public:
    // The document must outlive the window.
    ComparisonWindow(const ColorDocument &document, QWidget *parent = nullptr);

    // The version the document is compared with: otherName heads its column,
    // path names its file in the window.
    void compareWith(ColorTable other, const QString &otherName, const QString &path);
    // The other version cannot be read: the list is empty and says why.
    void showProblem(const QString &problem);

    const QList<EntryDifference> &differences() const { return m_differences; }
    // The list as copied: a line an entry, as the command line tells it.
    QString text() const;

signals:
    void entryChosen(int entryNumber);

private:
    void addList();
    // Edits come in bursts of signals; the list is worked out once after them.
    void refreshSoon();
    void refresh();
    QTreeWidgetItem *addRow(const EntryDifference &difference);
    void copyText();

    const ColorDocument &m_document;
    ColorTable m_other;
    bool m_hasOther = false;
    bool m_refreshPending = false;
    QLabel *m_status = nullptr;
    QTreeWidget *m_list = nullptr;
    QList<EntryDifference> m_differences;
};
