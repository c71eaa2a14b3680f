#pragma once

#include <QAbstractItemModel>

class ColorTable;

// The colour table as a tree: sections and the entries before any section are
// the roots, a section's entries its children, all in file order. Rows are
// computed from the table on demand, so a large file costs no item objects.
// Each entry shows a swatch of its colour, and says it in words to screen readers.
class ColorTableModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ColorTableModel(ColorTable &table, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The entry number of an entry's index; -1 for a section or an invalid index.
    int entryNumber(const QModelIndex &index) const;
    QModelIndex indexOfEntry(int entryNumber) const;

    // Puts a table read from a file in place of the shown one; the current
    // entry number stays, as opening a file leaves it.
    void replaceTable(ColorTable &&table);
    // Refreshes the swatch of entry n after its values changed.
    void entryValuesChanged(int entryNumber);

private:
    QModelIndex indexOfNode(int position) const;
    QColor swatch(int entryNumber) const;
    QString colourWords(int entryNumber) const;

    ColorTable &m_table;
};
