/*
 * Picks a colour from the screen in one of two ways: through the desktop portal when its
 * Screenshot interface is new enough, otherwise by grabbing the screens on X11, and not at all on
 * other platforms. The way is worked out once at construction and again before each pick, and each
 * change emits availabilityChanged. Each pick creates one PortalColorPick or ScreenGrab, and
 * forward relays its outcome as picked, cancelled or failed before deleting it. addScreenPickItem
 * ties a menu action to a picker: the action is off while a pick runs, and its tool tip gives the
 * reason when picking is unavailable.
 */
#include "screenpicker.h"

#include "accessibleviews.h"
#include "portalcolorpick.h"
#include "screengrab.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

const QString itemTip = QStringLiteral("Donne à l'entrée courante le rouge, le vert et le bleu d'un point choisi sur l'écran");
const QString askingReason = QStringLiteral("Recherche du portail de bureau en cours…");
const QString waylandReason = QStringLiteral(
    "Indisponible : sous Wayland, seul le portail de bureau (xdg-desktop-portal, version 2 ou plus) "
    "peut lire la couleur de l'écran, et il ne répond pas.");
const QString noDisplayReason = QStringLiteral(
    "Indisponible : aucun portail de bureau ne répond, et ce système d'affichage ne laisse pas lire l'écran.");
const QString pickingReason = QStringLiteral("Une prise de couleur est en cours.");

// How the portal names a window it puts its dialog over.
QString portalWindowName(QWidget *window)
{
    // The portal's parent-window form uses the hexadecimal X window id, which exists only on the
    // xcb platform; elsewhere, or with no window, the portal gets an empty name.
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(window->window()->winId(), 16);
}

}  // namespace

DesktopScreenPicker::DesktopScreenPicker(QObject *parent) : ScreenPicker(parent)
{
    // The version comes back through the event loop, and setWay announces the resulting way only
    // if it changed.
    askPortalVersion(this, [this](uint version) { setWay(wayFor(QGuiApplication::platformName(), version)); });
}

DesktopScreenPicker::Way DesktopScreenPicker::wayFor(const QString &platform, uint portalVersion)
{
    // A new enough portal is used even on X11; without one, only xcb can grab, so version 0 on
    // Wayland gives None.
    if (portalVersion >= firstPortalVersionWithPickColor)
        return Way::Portal;
    return platform == QLatin1String("xcb") ? Way::Grab : Way::None;
}

QString DesktopScreenPicker::unavailableReason() const
{
    switch (m_way) {
    case Way::Portal:
    case Way::Grab:
        return {};
    case Way::Asking:
        // On X11 the screen can be grabbed whatever the portal answers.
        return QGuiApplication::platformName() == QLatin1String("xcb") ? QString() : askingReason;
    case Way::None:
        break;
    }
    // A platform name beginning with wayland gets the message that names the portal; any other
    // platform gets the general one.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? waylandReason : noDisplayReason;
}

void DesktopScreenPicker::setWay(Way way)
{
    // Only a real change is announced, so repeated answers with the same way do not disturb
    // listeners.
    if (way == m_way)
        return;
    m_way = way;
    emit availabilityChanged();
}

// The portal may have come or gone since it was last asked.
void DesktopScreenPicker::pick(QWidget *window)
{
    // The window may close while the version is being asked; the QPointer then reads as null, and
    // portalWindowName gives an empty name for null.
    QPointer<QWidget> guarded(window);
    askPortalVersion(this, [this, guarded](uint version) {
        setWay(wayFor(QGuiApplication::platformName(), version));
        startPick(guarded);
    });
}

void DesktopScreenPicker::startPick(QWidget *window)
{
    switch (m_way) {
    case Way::Portal:
        return pickThroughPortal(window);
    case Way::Grab:
        return pickByGrab();
    case Way::Asking:
    case Way::None:
        break;
    }
    // With no usable way the pick fails at once with the reason, so anything waiting for an
    // outcome still gets exactly one.
    emit failed(unavailableReason());
}

void DesktopScreenPicker::pickThroughPortal(QWidget *window)
{
    // Parented to this, so an unanswered request goes with the picker.
    forward(new PortalColorPick(portalWindowName(window), this));
}

void DesktopScreenPicker::pickByGrab()
{
    auto *grab = new ScreenGrab(this);
    // Connected before start, because start can emit failed at once when a screen cannot be read.
    forward(grab);
    grab->start();
}

template<typename Request>
void DesktopScreenPicker::forward(Request *request)
{
    // Each relay deletes the request later, since the request is still inside its own signal
    // emission.
    connect(request, &Request::picked, this, [this, request](const QColor &colour) {
        request->deleteLater();
        emit picked(colour);
    });
    connect(request, &Request::cancelled, this, [this, request] {
        request->deleteLater();
        emit cancelled();
    });
    connect(request, &Request::failed, this, [this, request](const QString &reason) {
        request->deleteLater();
        emit failed(reason);
    });
}

QAction *addScreenPickItem(QMenu &menu, ScreenPicker &picker, QWidget &window)
{
    QAction *item = menu.addAction(QStringLiteral("Prendre une couleur à l'&écran"));
    item->setObjectName(QStringLiteral("screenPick"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    // Shared so every lambda below sees the same flag, and the flag lives as long as the
    // connections that hold it.
    auto picking = std::make_shared<bool>(false);
    // While a pick runs, the item is off and shows pickingReason; otherwise it is on exactly when
    // the picker gives no reason.
    const auto showState = [item, &picker, picking] {
        const QString reason = *picking ? pickingReason : picker.unavailableReason();
        item->setEnabled(reason.isEmpty());
        item->setToolTip(reason.isEmpty() ? itemTip : reason);
        item->setStatusTip(item->toolTip());
    };
    const auto ended = [showState, picking] {
        *picking = false;
        showState();
    };
    QObject::connect(item, &QAction::triggered, &picker, [&picker, &window, picking, showState] {
        *picking = true;
        showState();
        picker.pick(&window);
    });
    QObject::connect(&picker, &ScreenPicker::availabilityChanged, item, showState);
    // Each of the three outcomes ends the pick and restores the item's state.
    QObject::connect(&picker, &ScreenPicker::picked, item, ended);
    QObject::connect(&picker, &ScreenPicker::cancelled, item, ended);
    QObject::connect(&picker, &ScreenPicker::failed, item, ended);
    menu.setToolTipsVisible(true);
    AccessibleViews::tellToolTip(item);
    // Gives the item its starting state before any signal arrives.
    showState();
    return item;
}
