#pragma once

#include "colortable.h"
#include "dialogs.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class ColorTableModel;
class ElidedPanel;
class Form7;
class QAction;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPlainTextEdit;
class QSlider;
class QTreeView;
class tra;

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

    const ColorTable &table() const { return m_table; }

    // Reads the file and, only when that succeeds, shows it in place of the
    // current document; tells the user why otherwise. Asks nothing about
    // unsaved changes.
    bool openFile(const QString &path);

    // Sets the red, green and blue sliders from a colour number and lets the
    // fields, the value lists and the preview follow; alpha is left alone.
    void applyColor(qint64 colorNumber);

    // Puts a picture under the preview, scaled to cover it.
    void setSamplePicture(const QImage &picture);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens a dropped colour file; a picture dropped on Picture1 becomes the sample.
    void takeDrop(QDropEvent *event, bool onPicture1);
    enum Channel { Red, Green, Blue, Alpha, ChannelCount };

    void buildMenus();
    void buildTreeFrame(QWidget *client);
    void buildCommentFrame(QWidget *client);
    void buildColorFrame(QWidget *client);
    void buildPaletteFrame(QWidget *client);
    void buildStatusBar();
    void fitWindowSize();

    // File commands.
    void openCommand();
    bool saveCommand();
    bool saveasCommand();
    bool writeTable();
    bool keepUnsavedChanges();
    void showFileInStatusBar();
    void pathChanged();
    QString documentName() const;

    // Colour editing.
    void SelectEntry(const QModelIndex &index);
    void setSliderFromValue(Channel channel, int entryNumber);
    void loadAlpha(int entryNumber);
    void sliderScroll(int channel);
    void textChange(int channel);
    void headerChange();
    void storeValue(Channel channel, const QString &text);

    void winCommand();
    void aboutCommand();

    void showMessage(CommonDialog::MessageKind kind, const QString &text);

    CommonDialog &m_dialogs;
    ColorTable m_table;
    ColorTableModel *m_model = nullptr;
    bool m_centred = false;

    QAction *m_save = nullptr;
    QAction *m_saveas = nullptr;

    QTreeView *m_treeView = nullptr;
    QPlainTextEdit *m_header = nullptr;
    QGroupBox *m_colorFrame = nullptr;
    QLabel *m_picture1 = nullptr;
    tra *m_tra = nullptr;
    std::array<QSlider *, ChannelCount> m_sliders{};
    std::array<QLineEdit *, ChannelCount> m_texts{};
    ElidedPanel *m_fileStatus = nullptr;
    QPointer<Form7> m_about;  // while the About box is open
};
