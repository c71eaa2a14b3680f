#pragma once

#include "filemessages.h"

#include <QMainWindow>
#include <QPointer>

class ColorDocument;
class ColorFrame;
class ColorVisionView;
class CommonDialog;
class ElidedPanel;
class FileCommands;
class Form7;
class HeaderFrame;
class PaletteFrame;
class TreeCommands;
class TreeFrame;

// The main window: the colour table in a tree, its comment header, the colour
// of the current entry in four sliders and fields over a preview, the palettes,
// the menus and the status bar. It lays the frames out, builds the menus from
// the command units and wires them to the document.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // The dialogs must outlive the window.
    explicit Form1(CommonDialog &dialogs, QWidget *parent = nullptr);
    ~Form1() override;

    // Opens the file in place of the document (see FileCommands::openFile).
    bool openFile(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void buildPaletteMenu();
    void buildClientArea();
    void buildTreeFrame(QWidget *client);
    void buildCommentFrame(QWidget *client);
    void buildColorFrame(QWidget *client);
    void buildPaletteFrame(QWidget *client);
    void buildStatusBar();
    void setTabOrderByLayout();
    void showNote(const QString &note);

    // Colour editing.
    void SelectEntry(int entryNumber);
    void showCurrentEntry();

    void winCommand();
    void aboutCommand();

    CommonDialog &m_dialogs;
    FileMessages m_messages;
    ColorDocument *m_document = nullptr;
    bool m_centred = false;

    FileCommands *m_files = nullptr;         // the Fichier menu's commands on the document's file
    TreeFrame *m_tree = nullptr;             // Frame1: TreeView1, the sections and entries
    TreeCommands *m_treeCommands = nullptr;  // the Édition menu's commands on the tree
    HeaderFrame *m_header = nullptr;         // Frame3: Text5, the comment header
    ColorFrame *m_colorFrame = nullptr;      // Frame2: Picture1 under the preview tra; Label1-Label4,
                                             // Text1-Text4 and Slider1-Slider4 for red, green, blue, alpha
    PaletteFrame *m_palettes = nullptr;      // Frame4: Picture2 and Picture3
    ElidedPanel *m_fileStatus = nullptr;     // Bar's second panel: "Fichier: " and the path
    ColorVisionView *m_vision = nullptr;     // the reference, the vision and the preview's backdrop
    QPointer<Form7> m_about;                 // while the About box is open
};
