/*
 * Talks to the desktop portal over the session bus: it reads the version of the portal's
 * Screenshot interface, and each PortalColorPick runs one PickColor request. The constructor works
 * out the request's object path from this connection's unique name and a fresh handle token,
 * subscribes to that path's Response signal, and only then sends PickColor. If the reply names
 * another path, it subscribes there instead. A response, an error reply and the portal leaving the
 * bus all end through finish, which lets only the first outcome emit a signal and drops the
 * subscription.
 */
#include "portalcolorpick.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <cmath>

namespace {

// The portal's service and object, the interface holding PickColor and its version, and the
// interface whose Response signal each request object sends.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
// A portal that is started on demand answers well within this.
constexpr int versionTimeoutMilliseconds = 5000;

// The Request interface codes that respond tells apart; any other code ends the request as a
// failure.
enum PortalResponse : uint { Success = 0, CancelledByUser = 1 };

// Scales to 0..255 and rounds halves up: 0.5 gives 127.5 + 0.5 = 128 after floor, and 1.3 is
// clamped to 1, giving 255. NaN is turned away before clamping.
std::optional<int> portalComponent(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    return int(std::floor(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5));
}

// The "color" result, a structure of three doubles; anything else gives nothing.
std::optional<QColor> colourOfResults(const QVariantMap &results)
{
    // A missing key gives an invalid variant, which cannot convert, so nothing is returned.
    const QVariant color = results.value(QStringLiteral("color"));
    if (!color.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = color.value<QDBusArgument>();
    // Checking the signature before reading keeps the extraction below from reading a structure of
    // other types.
    if (argument.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double red = 0, green = 0, blue = 0;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    return colourFromPortal(red, green, blue);
}

}  // namespace

// One unusable component drops the whole colour rather than giving a partial one.
std::optional<QColor> colourFromPortal(double red, double green, double blue)
{
    const std::optional<int> r = portalComponent(red), g = portalComponent(green), b = portalComponent(blue);
    if (!r || !g || !b)
        return std::nullopt;
    return QColor(*r, *g, *b);
}

QString portalRequestPath(const QString &uniqueName, const QString &token)
{
    // A name with no leading colon only has its dots replaced.
    QString sender = uniqueName.startsWith(QLatin1Char(':')) ? uniqueName.mid(1) : uniqueName;
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QLatin1String("/request/") + sender + QLatin1Char('/') + token;
}

// Runs asynchronously, so the caller never blocks; answer is always called later from the event
// loop, even when there is no bus.
void askPortalVersion(QObject *context, const std::function<void(uint)> &answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Queued so the no-bus answer also comes after askPortalVersion returns, the same order as
        // the asynchronous path.
        QMetaObject::invokeMethod(context, [answer] { answer(0); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(portalService, portalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << screenshotInterface << QStringLiteral("version");
    // The watcher is a child of context, and context is also the connection's receiver, so
    // destroying context drops the pending answer.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, versionTimeoutMilliseconds), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [answer](QDBusPendingCallWatcher *call) {
        // deleteLater because the watcher is still emitting finished.
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error reply, a timeout or a missing portal all read as version 0, which callers take
        // as no portal.
        answer(reply.isError() ? 0 : reply.value().variant().toUInt());
    });
}

// The request's path is known before the call, so its answer cannot come
// before we listen for it.
PortalColorPick::PortalColorPick(const QString &parentWindow, QObject *parent) : QObject(parent)
{
    // The serial gives each request in this process its own token, and so its own path.
    static int serial = 0;
    const QString token = QStringLiteral("kelvracolor%1").arg(++serial);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // baseService is this connection's unique name, from which the portal builds the path.
    listen(portalRequestPath(bus.baseService(), token));

    // A child of this, so it goes with the request; once finish has run, the fail it triggers
    // emits nothing.
    auto *portalGone = new QDBusServiceWatcher(portalService, bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(portalGone, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { fail(QStringLiteral("le portail de bureau s'est arrêté")); });

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface,
                                                       QStringLiteral("PickColor"));
    // handle_token asks the portal to use the path worked out above; parentWindow may be empty.
    call << parentWindow << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // A reply naming the expected path needs nothing more; an error ends the request once, through
    // fail.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *sent) {
        sent->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *sent;
        if (reply.isError())
            fail(reply.error().message());
        else if (reply.value().path() != m_requestPath)
            listen(reply.value().path());  // a portal older than handle tokens
    });
}

void PortalColorPick::listen(const QString &requestPath)
{
    // Dropping the earlier subscription first leaves only one connection to respond when the
    // portal's own path replaces the computed one.
    stopListening();
    m_requestPath = requestPath;
    // The SLOT string form is used because QDBusConnection::connect takes the slot by its
    // signature.
    QDBusConnection::sessionBus().connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"),
                                          this, SLOT(respond(uint, QVariantMap)));
}

void PortalColorPick::stopListening()
{
    // An empty path means nothing has been subscribed yet.
    if (!m_requestPath.isEmpty())
        QDBusConnection::sessionBus().disconnect(portalService, m_requestPath, requestInterface,
                                                 QStringLiteral("Response"), this, SLOT(respond(uint, QVariantMap)));
}

void PortalColorPick::respond(uint response, const QVariantMap &results)
{
    // A cancel emits cancelled only if no outcome came first.
    if (response == CancelledByUser) {
        if (finish())
            emit cancelled();
        return;
    }
    // Any code other than 0 and 1, including 2, counts as a failure.
    if (response != Success)
        return fail(QStringLiteral("le portail de bureau a mis fin à la demande"));
    const std::optional<QColor> colour = colourOfResults(results);
    if (!colour)
        return fail(QStringLiteral("le portail de bureau n'a pas donné de couleur lisible"));
    if (finish())
        emit picked(*colour);
}

void PortalColorPick::fail(const QString &reason)
{
    if (finish())
        emit failed(reason);
}

bool PortalColorPick::finish()
{
    // Later outcomes, such as the portal leaving after a colour was picked, return false and emit
    // nothing.
    if (m_finished)
        return false;
    m_finished = true;
    stopListening();
    return true;
}
