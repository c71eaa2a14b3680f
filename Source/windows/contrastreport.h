#pragma once

#include <QColor>
#include <QDialog>
#include <QList>

class ColorDocument;
class ColorTable;
class ColorVisionView;
class QTreeWidget;
class QTreeWidgetItem;

// The dialog "Vérifier les contrastes…": every entry of the document against
// the reference entry, lowest contrast first, those below AA standing out. A
// double click or Entrée selects the entry in the main window's tree; the
// list copies as text, one entry a line. It follows the document's edits and
// closes when the reference goes.

// One entry against the reference: what is seen where it lies over the
// reference at its alpha, and the contrast of that with the reference.
struct ContrastRow
{
    int entryNumber = -1;
    QString name;
    QString section;  // without its brackets; empty before the first section
    QColor seen;
    double ratio = 1;
};

// Every entry but the reference itself, lowest ratio first; equal ratios keep the file's order.
QList<ContrastRow> contrastRows(const ColorTable &table, int referenceEntry);
// A line of column names, then a line per row, the columns separated by tabs.
QString contrastRowsText(const QList<ContrastRow> &rows);

class ContrastReport : public QDialog
{
    Q_OBJECT

public:
    // The document and the view must outlive the dialog.
    ContrastReport(const ColorDocument &document, const ColorVisionView &view, QWidget *parent = nullptr);

    // The list as copied.
    QString text() const { return contrastRowsText(m_rows); }

signals:
    void entryChosen(int entryNumber);

private:
    void addList();
    void refresh();
    QTreeWidgetItem *addRow(const ContrastRow &row);
    void copyText();

    const ColorDocument &m_document;
    const ColorVisionView &m_view;
    QTreeWidget *m_list = nullptr;
    QList<ContrastRow> m_rows;
    bool m_editing = false;  // a structural edit is under way
};
