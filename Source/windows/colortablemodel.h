#pragma once

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <vector>

class ColorDocument;
class ColorTable;
class ColorVisionView;

// The colour document as a tree: sections and the entries before any section
// are the roots, a section's entries its children, all in the document's
// order. Rows are computed from the table on demand, so a large file costs no
// item objects. Each entry shows a swatch of its colour; the current entry,
// where value edits go, stands in bold; screen readers hear both in words. A
// filter shows only the entries found by a text, with their sections.
//
// The model only reads the document and follows its signals; the names the
// user types in the tree and the entries dragged onto a section go to the
// functions the owner gives, which edit the document.
class ColorTableModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Why a node could not take a name typed in the tree; empty when it took it.
    using Renamer = std::function<QString(int position, const QString &typed)>;
    // Moves entries to a row of a section's entries (-1: its end).
    using Mover = std::function<bool(const QList<int> &positions, int section, int row)>;

    // The document must outlive the model.
    explicit ColorTableModel(const ColorDocument &document, QObject *parent = nullptr);
    ~ColorTableModel() override;

    // An entry's swatch colour as drawn in the chosen vision (DecorationRole
    // keeps the true one), and the mark of the reference entry.
    enum VisionRole { SeenColorRole = Qt::UserRole + 1, ReferenceMarkRole };
    // The view telling the vision and the reference; it must outlive the model.
    void setVisionView(const ColorVisionView *view);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    void setRenamer(Renamer renamer) { m_renamer = std::move(renamer); }
    void setMover(Mover mover) { m_mover = std::move(mover); }

    // Shows only the entries the text finds (see EntryFilter), with their sections; an empty text shows all.
    void setFilter(const QString &text);
    // The nodes the tree shows: all of them, or those the filter found with their sections.
    int shownNodeCount() const;
    bool isFiltered() const { return m_filtered != nullptr; }

    // The node of an index, or -1; its entry number, -1 for a section or an invalid index.
    int position(const QModelIndex &index) const;
    int entryNumber(const QModelIndex &index) const;
    // The index of a node, or an invalid one when the tree does not show it.
    QModelIndex indexOfNode(int position) const;
    QModelIndex indexOfEntry(int entryNumber) const;
    // The sections the views hold an index of, as they hold every unfolded one.
    QList<int> heldSections() const;

signals:
    // A name typed in the tree was refused, and why.
    void renameRefused(const QModelIndex &index, const QString &typed, const QString &problem);

private:
    struct Filtered;

    const ColorTable &table() const;
    int siblingCount(int parent) const;
    int siblingAt(int parent, int row) const;
    int rowOf(int position) const;
    void entryChanged(int entryNumber, const QList<int> &roles);
    void nodeChanged(int position, const QList<int> &roles);
    void connectStructure();
    void beginRowChanges();
    void endRowChanges();
    void touchedChanged();
    void refilter();
    void endRefiltering();
    // Rows of a section's entries as the tree shows them, as rows among all of them.
    int rowInSection(int section, int shownRow) const;

    QVariant visionData(int position, int entryNumber, int role) const;
    void referenceChanged();
    void swatchesChanged(const QModelIndex &parent);

    const ColorVisionView *m_vision = nullptr;
    int m_markedNode = -1;  // the node that carries the reference mark

    const ColorDocument &m_document;
    QString m_filterText;
    std::unique_ptr<Filtered> m_filtered;
    bool m_editing = false;       // a structural edit is under way
    bool m_rowsChanging = false;  // and has put nodes in place or taken them out
    std::vector<int> m_touched;   // the nodes it changed in place, told at its end
    Renamer m_renamer;
    Mover m_mover;
};
