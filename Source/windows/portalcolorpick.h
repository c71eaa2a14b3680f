#pragma once

// The desktop portal's colour pick (org.freedesktop.portal.Screenshot,
// PickColor) over the session bus. A request answers once: a colour, a cancel
// by the user, or the reason it failed, in French; a portal that leaves the
// bus while the user picks fails the request rather than leaving it waiting.

#include <QColor>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

// The first version of the portal's Screenshot interface that has PickColor.
inline constexpr uint firstPortalVersionWithPickColor = 2;

// A portal colour's components, 0 to 1, as 0 to 255 to the nearest whole
// number, a half going up (0.331 is 84.4: 84). A component outside 0 to 1 is
// held to the nearer end; one that is no number gives no colour.
std::optional<QColor> colourFromPortal(double red, double green, double blue);

// Where the portal puts the request made with this handle token by the
// connection of that unique bus name (":1.42" gives ".../request/1_42/TOKEN").
QString portalRequestPath(const QString &uniqueName, const QString &token);

// Asks the session bus for the version of the portal's Screenshot interface
// and calls answer with it, with 0 when there is no portal or no bus.
void askPortalVersion(QObject *context, const std::function<void(uint)> &answer);

// One PickColor request, sent when it is made.
class PortalColorPick : public QObject
{
    Q_OBJECT

public:
    // parentWindow names the window the portal's dialog belongs to, as the
    // portal writes it ("x11:3a00007"), or is empty.
    explicit PortalColorPick(const QString &parentWindow, QObject *parent = nullptr);

signals:
    void picked(const QColor &colour);
    void cancelled();
    void failed(const QString &reason);

private slots:
    // The Response signal of the request: 0 picked, 1 cancelled by the user, 2 ended otherwise.
    void respond(uint response, const QVariantMap &results);

private:
    void listen(const QString &requestPath);
    void stopListening();
    void fail(const QString &reason);
    // True the first time only: the request answers once.
    bool finish();

    QString m_requestPath;
    bool m_finished = false;
};
