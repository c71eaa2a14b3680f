#pragma once

#include <QGroupBox>

class ColorTable;
class ColorTableModel;
class QTreeView;

// The frame "Categorie && Sous categorie:": the colour table's sections and
// entries in TreeView1, each entry with a swatch of its colour. An entry's
// menu (right button, menu key or Shift+F10) copies its colour as "#RRGGBB"
// for other programs.
class TreeFrame : public QGroupBox
{
    Q_OBJECT

public:
    // The table must outlive the frame.
    TreeFrame(ColorTable &table, QWidget *parent = nullptr);

    // Puts a table read from a file in place of the shown one; see ColorTableModel::replaceTable.
    void replaceTable(ColorTable &&table);
    // Refreshes entry n's swatch after its values changed.
    void entryValuesChanged(int entryNumber);
    // Makes entry n the selected one, in sight, and tells entrySelected even
    // when it was selected already, so that its values show again.
    void selectEntry(int entryNumber);

signals:
    // The user clicked an entry, or moved the selection onto one.
    void entrySelected(int entryNumber);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nodeChosen(const QModelIndex &index);
    void showEntryMenu(const QPoint &position);

    const ColorTable &m_table;
    ColorTableModel *m_model = nullptr;
    QTreeView *m_treeView = nullptr;
};
