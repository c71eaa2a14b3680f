#pragma once

#include "colordocument.h"
#include "dialogs.h"
#include "filemessages.h"

#include <QMainWindow>
#include <QPointer>

class ColorFrame;
class ColorVisionView;
class ElidedPanel;
class Form7;
class HeaderFrame;
class TreeCommands;
struct ReadResult;
class TreeFrame;
class QAction;

// The main window: the colour table in a tree, its comment header, the colour
// of the current entry in four sliders and fields over a preview, the palettes,
// the menus and the status bar.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // The dialogs must outlive the window.
    explicit Form1(CommonDialog &dialogs, QWidget *parent = nullptr);
    ~Form1() override;

    const ColorDocument &document() const { return *m_document; }
    const ColorTable &table() const { return m_document->table(); }

    // Reads the file and, only when that succeeds, shows it in place of the
    // current document; tells the user why otherwise, and false also when the
    // user cancelled a question of the opening. Asks nothing about unsaved
    // changes.
    bool openFile(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Colour files dropped anywhere open; a picture dropped on Picture1 becomes the sample.
    void openDropped(const QString &path);

    void buildMenus();
    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void buildClientArea();
    void buildTreeFrame(QWidget *client);
    void buildCommentFrame(QWidget *client);
    void buildColorFrame(QWidget *client);
    void buildPaletteFrame(QWidget *client);
    void setTabOrderByLayout();
    void connectVisionView();

    // File commands.
    void newCommand();
    void openCommand();
    bool saveCommand();
    bool saveasCommand();
    QString chooseSavePath(const QString &title, const QString &presetName);
    QString folderOfLastFile() const;
    bool writeTable(const QString &path);
    bool headerReadsBack();
    void showCurrentEntry();
    std::optional<bool> readAsUtf8IfChosen(ReadResult &result);
    void tellAboutReadFile(const ReadResult &result);
    bool maybeSave();
    void showFileInStatusBar();
    void pathChanged();

    // Colour editing.
    void SelectEntry(int entryNumber);

    void winCommand();
    void checkContrastsCommand();
    void aboutCommand();

    CommonDialog &m_dialogs;
    FileMessages m_messages;
    ColorDocument *m_document = nullptr;
    bool m_centred = false;

    QAction *m_save = nullptr;    // "save", enabled while the document has a path
    QAction *m_saveas = nullptr;  // "saveas", likewise

    // The frames, from top left to bottom; the palettes' Frame4 (Picture2,
    // Picture3) is wired once and needs no member.
    TreeFrame *m_tree = nullptr;          // Frame1: TreeView1, the sections and entries
    TreeCommands *m_treeCommands = nullptr;  // the Édition menu's commands on the tree
    HeaderFrame *m_header = nullptr;      // Frame3: Text5, the comment header
    ColorFrame *m_colorFrame = nullptr;   // Frame2: Picture1 under the preview tra; Label1-Label4,
                                          // Text1-Text4 and Slider1-Slider4 for red, green, blue, alpha
    ElidedPanel *m_fileStatus = nullptr;  // Bar's second panel: "Fichier: " and the path
    QPointer<Form7> m_about;              // while the About box is open
    ColorVisionView *m_vision = nullptr;  // the reference, the vision and the preview's backdrop
};
