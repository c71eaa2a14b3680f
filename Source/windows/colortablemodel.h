#pragma once

#include <QAbstractItemModel>

class ColorDocument;
class ColorTable;
class ColorVisionView;

// The colour document as a tree: sections and the entries before any section
// are the roots, a section's entries its children, all in file order. Rows are
// computed from the table on demand, so a large file costs no item objects.
// Each entry shows a swatch of its colour; the current entry, where value
// edits go, stands in bold. The model only reads the document and follows its
// signals.
class ColorTableModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The document must outlive the model.
    explicit ColorTableModel(const ColorDocument &document, QObject *parent = nullptr);

    // An entry's swatch colour as drawn in the chosen vision (DecorationRole
    // keeps the true one), and the mark of the reference entry.
    enum VisionRole { SeenColorRole = Qt::UserRole + 1, ReferenceMarkRole };
    // The view telling the vision and the reference; it must outlive the model.
    void setVisionView(const ColorVisionView *view);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The entry number of an entry's index; -1 for a section or an invalid index.
    int entryNumber(const QModelIndex &index) const;
    QModelIndex indexOfEntry(int entryNumber) const;

private:
    const ColorTable &table() const;
    QModelIndex indexOfNode(int position) const;
    void entryChanged(int entryNumber, const QList<int> &roles);
    QVariant visionData(int position, int entryNumber, int role) const;
    void referenceChanged();
    void swatchesChanged(const QModelIndex &parent);

    const ColorVisionView *m_vision = nullptr;
    int m_markedNode = -1;  // the node that carries the reference mark

    const ColorDocument &m_document;
};
