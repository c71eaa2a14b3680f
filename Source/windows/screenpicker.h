#pragma once

// Taking the colour of a point the user chooses anywhere on the screen. The
// desktop's picker uses the desktop portal where one offers PickColor, and
// otherwise, on X11, grabs the screen itself; on Wayland without such a portal
// it cannot pick, and says why in French. A pick ends once: with a colour,
// cancelled, or failed with its reason in French; it never ends silently.

#include <QColor>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// What the menu item drives: the desktop's picker, or a test's.
class ScreenPicker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Empty while a pick can start; otherwise why it cannot, in French.
    virtual QString unavailableReason() const = 0;
    // Starts a pick for that window; ends in picked, cancelled or failed.
    virtual void pick(QWidget *window) = 0;

signals:
    void availabilityChanged();
    void picked(const QColor &colour);
    void cancelled();
    void failed(const QString &reason);
};

class DesktopScreenPicker : public ScreenPicker
{
    Q_OBJECT

public:
    enum class Way { Asking, Portal, Grab, None };

    explicit DesktopScreenPicker(QObject *parent = nullptr);

    // How a pick starting now would go: the portal is asked once at start,
    // and again before each pick.
    Way way() const { return m_way; }
    QString unavailableReason() const override;
    void pick(QWidget *window) override;

    // The way for a platform plugin ("xcb", "wayland") and a version of the
    // portal's Screenshot interface (0 without a portal).
    static Way wayFor(const QString &platform, uint portalVersion);

private:
    void setWay(Way way);
    void startPick(QWidget *window);
    void pickThroughPortal(QWidget *window);
    void pickByGrab();
    template<typename Request>
    void forward(Request *request);

    Way m_way = Way::Asking;
};

// Adds the item "Prendre une couleur à l'écran" (Ctrl+Maj+P) to the menu: it
// starts the picker's picks for the window, and while the picker cannot pick,
// or picks already, it is disabled and its tips say why.
QAction *addScreenPickItem(QMenu &menu, ScreenPicker &picker, QWidget &window);
