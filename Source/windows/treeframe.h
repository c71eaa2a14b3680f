#pragma once

#include <QGroupBox>

class ColorDocument;
class ColorTableModel;
class ColorVisionView;
class QTreeView;

// The frame "Categorie && Sous categorie:": the colour table's sections and
// entries in TreeView1, each entry with a swatch of its colour. An entry's
// menu copies its colour as "#RRGGBB" for other programs.
class TreeFrame : public QGroupBox
{
    Q_OBJECT

public:
    // The document must outlive the frame.
    TreeFrame(const ColorDocument &document, QWidget *parent = nullptr);

    // Makes entry n the selected one, in sight, and tells entrySelected even
    // when it was selected already, so that its values show again.
    void selectEntry(int entryNumber);

    // The swatches follow the view's vision, the reference is marked, and the
    // entry menu can make an entry the reference. The view must outlive the frame.
    void setVisionView(ColorVisionView *view);

signals:
    // The user clicked an entry, or moved the selection onto one.
    void entrySelected(int entryNumber);

private:
    void documentReplaced();
    void nodeChosen(const QModelIndex &index);
    void showEntryMenu(const QPoint &position);

    const ColorDocument &m_document;
    ColorTableModel *m_model = nullptr;
    QTreeView *m_treeView = nullptr;
    ColorVisionView *m_vision = nullptr;
};
