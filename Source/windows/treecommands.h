#pragma once

#include <QObject>

#include <functional>

class ColorDocument;
class QAction;
class TreeFrame;

// The commands on the document's tree, in the "Édition" menu and the tree's
// entry menu: new entries and sections, renaming, duplicating, deleting and
// moving them, copying a colour and pasting it onto entries, and the filter.
// Each acts on the tree's selection and edits the document, one step of its
// history each; what it refuses changes nothing.
class TreeCommands : public QObject
{
    Q_OBJECT

public:
    // Tells the user something in a word, in the status bar.
    using Note = std::function<void(const QString &)>;

    // The document and the tree must outlive the commands.
    TreeCommands(ColorDocument &document, TreeFrame &tree, Note note, QObject *parent = nullptr);

    // The "Édition" menu's items, separators included, in order.
    QList<QAction *> menuActions() const { return m_menuActions; }

private:
    QAction *addAction(const char *name, const QString &caption, const QKeySequence &key,
                       void (TreeCommands::*command)());
    void addSeparator();

    void addEntry();
    void addSection();
    void rename();
    void duplicate();
    void remove();
    QString removalNote(const QList<int> &positions) const;
    void moveUp();
    void moveDown();
    void copyColor();
    void pasteColor();
    void find();
    void move(int step);
    void enableMoves();
    // A node's position that one command made, selected, its name open for editing.
    void editNew(int position);

    ColorDocument &m_document;
    TreeFrame &m_tree;
    Note m_note;
    QList<QAction *> m_menuActions;
    QAction *m_moveUp = nullptr;
    QAction *m_moveDown = nullptr;
};
