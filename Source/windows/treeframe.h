#pragma once

#include <QGroupBox>
#include <QItemSelection>
#include <QSet>

class ColorDocument;
class ColorTableModel;
class QAction;
class QLineEdit;
class ColorVisionView;
class QTreeView;

// The frame "Categorie && Sous categorie:": the document's sections and
// entries in TreeView1, each entry with a swatch of its colour, and above it,
// on demand, a field that filters them. The tree edits names in place, takes
// entries dragged onto a section, and offers the entry menu's commands (right button, menu key or Shift+F10).
class TreeFrame : public QGroupBox
{
    Q_OBJECT

public:
    // The document must outlive the frame.
    TreeFrame(const ColorDocument &document, QWidget *parent = nullptr);

    ColorTableModel *model() const { return m_model; }
    // The tree itself, where Tab comes first.
    QWidget *treeView() const;

    // Makes entry n the selected one, in sight, and tells entrySelected even
    // when it was selected already, so that its values show again.
    void selectEntry(int entryNumber);
    // Selects these nodes, in sight, the first one current, as a click would.
    void selectNodes(const QList<int> &positions);
    // The nodes selected, in the tree's order, and the current one (-1: none).
    QList<int> selectedNodes() const;
    int currentNode() const;
    // Opens the node's name for editing in the tree, holding text when given.
    void editName(int position, const QString &text = {});
    // Shows the filter field above the tree, with the focus in it.
    void showFilter();
    // The entry menu's commands, whose keys act while the focus is in the
    // tree: the colour's copy, shown with the colour, then the others.
    void setEntryActions(QAction *copyColor, const QList<QAction *> &others);

    // The swatches follow the view's vision, the reference is marked, and the
    // entry menu can make an entry the reference. The view must outlive the frame.
    void setVisionView(ColorVisionView *view);

signals:
    // The user clicked an entry, or moved the selection onto one.
    void entrySelected(int entryNumber);
    // A name typed in the tree was refused, and why; its editor opens again with it.
    void nameRefused(const QString &problem);
    // Another node became the current one, or none did.
    void currentNodeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addFilterField();
    void hideFilter();
    void expandIfSmall();
    void keepViewState();
    void restoreViewState();
    void keepCurrentPlace();
    void followLayoutChange();
    int nearestSiblingLeft() const;
    void selectCurrentWhenNoneIs();
    void unfoldSectionsPutBack();
    QItemSelection rowSpans(const QList<int> &positions) const;
    QList<int> unfoldedSections() const;
    QList<int> unfoldedHeldSections() const;
    void nodeChosen(const QModelIndex &index);
    void showEntryMenu(const QPoint &position);

    const ColorDocument &m_document;
    ColorTableModel *m_model = nullptr;
    QTreeView *m_treeView = nullptr;
    QLineEdit *m_filter = nullptr;
    QAction *m_copyColor = nullptr;
    QList<QAction *> m_entryActions;
    ColorVisionView *m_vision = nullptr;
    // What the user made of the view, kept while the model resets or lays out
    // its rows anew: the selection, the sections unfolded before a filter was
    // typed and before the change, and where the current node stood.
    struct
    {
        QList<int> selected;
        int current = -1;
        QList<int> unfolded;
        QList<int> unfoldedBeforeChange;
        int currentParent = -1;
        QList<int> currentSiblings;
    } m_kept;
    // Sections taken out unfolded: an undo puts them back so.
    QSet<int> m_unfoldedTakenOut;
};
