#include "screengrab.h"

#include "showncolours.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <utility>

namespace {

// The magnified view: this many screen pixels each way from the pointer's,
// each drawn this many times larger, this far from the pointer.
constexpr int magnifiedReach = 5;
constexpr int magnification = 9;
constexpr int magnifierGap = 24;
// How far Maj with an arrow key moves the pointer, in pixels.
constexpr int longStep = 10;

const QString hintText = QStringLiteral(
    "Cliquez sur la couleur à prendre, ou déplacez le viseur avec les flèches et appuyez sur Entrée. "
    "Échap annule.");

// Keeps a box of that size on the screen, on the far side of the pointer when the near side has no room.
QPoint besidePointer(QPoint pointer, QSize box, QRect screen)
{
    QPoint at = pointer + QPoint(magnifierGap, magnifierGap);
    if (at.x() + box.width() > screen.right())
        at.setX(pointer.x() - magnifierGap - box.width());
    if (at.y() + box.height() > screen.bottom())
        at.setY(pointer.y() - magnifierGap - box.height());
    return at;
}

}  // namespace

ScreenGrabView::ScreenGrabView(QScreen *screen, QImage shot)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::X11BypassWindowManagerHint)
    , m_shot(std::move(shot))
{
    setObjectName(QStringLiteral("screenGrab"));
    setAccessibleName(QStringLiteral("Prise d'une couleur à l'écran"));
    setAccessibleDescription(hintText);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setScreen(screen);
    setGeometry(screen->geometry());
}

// The shot holds device pixels, which a scaled screen has more of than this window has points.
QPoint ScreenGrabView::shotPixel(QPoint point) const
{
    const int x = std::clamp(point.x() * m_shot.width() / qMax(1, width()), 0, m_shot.width() - 1);
    const int y = std::clamp(point.y() * m_shot.height() / qMax(1, height()), 0, m_shot.height() - 1);
    return {x, y};
}

QColor ScreenGrabView::colourAt(QPoint point) const
{
    return m_shot.pixelColor(shotPixel(point)).toRgb();
}

void ScreenGrabView::paintEvent(QPaintEvent *)
{
    if (std::exchange(m_takesKeyboard, false)) {
        activateWindow();
        grabKeyboard();
    }
    QPainter painter(this);
    painter.drawImage(rect(), m_shot);
    paintHint(painter);
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    if (rect().contains(pointer))
        paintMagnifier(painter, pointer);
}

void ScreenGrabView::paintHint(QPainter &painter) const
{
    const QRect box = painter.fontMetrics()
                          .boundingRect(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter | Qt::TextWordWrap, hintText)
                          .adjusted(-8, -6, 8, 6);
    const QRect placed(QPoint((width() - box.width()) / 2, 12), box.size());
    painter.fillRect(placed, QColor(255, 255, 220));
    painter.setPen(Qt::black);
    painter.drawRect(placed.adjusted(0, 0, -1, -1));
    painter.drawText(placed, Qt::AlignCenter | Qt::TextWordWrap, hintText);
}

// The pixels around the pointer's, enlarged without smoothing, the pointer's
// own outlined, and its colour written under them.
void ScreenGrabView::paintMagnifier(QPainter &painter, QPoint pointer) const
{
    const int side = (2 * magnifiedReach + 1) * magnification;
    const int captionHeight = painter.fontMetrics().height() + 6;
    const QRect box(besidePointer(pointer, QSize(side + 2, side + 2 + captionHeight), rect()),
                    QSize(side + 2, side + 2 + captionHeight));
    const QPoint centre = shotPixel(pointer);
    const QImage around = m_shot.copy(centre.x() - magnifiedReach, centre.y() - magnifiedReach,
                                      2 * magnifiedReach + 1, 2 * magnifiedReach + 1);
    painter.fillRect(box, Qt::white);
    painter.drawImage(QRect(box.topLeft() + QPoint(1, 1), QSize(side, side)), around);
    // Black and white edges show on any colour.
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(box.adjusted(-1, -1, 0, 0));
    const QPoint own = box.topLeft() + QPoint(1 + magnifiedReach * magnification, 1 + magnifiedReach * magnification);
    painter.drawRect(QRect(own, QSize(magnification - 1, magnification - 1)));
    painter.setPen(Qt::white);
    painter.drawRect(QRect(own - QPoint(1, 1), QSize(magnification + 1, magnification + 1)));
    painter.setPen(Qt::black);
    const QColor colour = colourAt(pointer);
    painter.drawText(QRect(box.left(), box.top() + side + 2, box.width(), captionHeight), Qt::AlignCenter,
                     hexText(colour));
}

void ScreenGrabView::mouseMoveEvent(QMouseEvent *)
{
    update();
}

void ScreenGrabView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit chosen(colourAt(event->position().toPoint()));
    else if (event->button() == Qt::RightButton)
        emit cancelled();
}

void ScreenGrabView::keyPressEvent(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? longStep : 1;
    switch (event->key()) {
    case Qt::Key_Escape:
        return emit cancelled();
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return emit chosen(colourAt(mapFromGlobal(QCursor::pos())));
    case Qt::Key_Left:
        return QCursor::setPos(QCursor::pos() - QPoint(step, 0));
    case Qt::Key_Right:
        return QCursor::setPos(QCursor::pos() + QPoint(step, 0));
    case Qt::Key_Up:
        return QCursor::setPos(QCursor::pos() - QPoint(0, step));
    case Qt::Key_Down:
        return QCursor::setPos(QCursor::pos() + QPoint(0, step));
    default:
        QWidget::keyPressEvent(event);
    }
}

ScreenGrab::ScreenGrab(QObject *parent) : QObject(parent) {}

// Every screen is grabbed before any view covers one. The view under the
// pointer takes the keyboard.
void ScreenGrab::start()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QImage> shots;
    for (QScreen *screen : screens) {
        shots.append(screen->grabWindow(0).toImage());
        if (shots.last().isNull())
            return emit failed(QStringLiteral("l'écran « %1 » n'a pas pu être lu").arg(screen->name()));
    }
    QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos());
    for (qsizetype i = 0; i < screens.size(); ++i)
        showView(screens[i], shots[i], screens[i] == underPointer || (!underPointer && i == 0));
}

void ScreenGrab::showView(QScreen *screen, QImage shot, bool takesKeyboard)
{
    auto view = std::make_unique<ScreenGrabView>(screen, std::move(shot));
    connect(view.get(), &ScreenGrabView::chosen, this, [this](const QColor &colour) {
        finish();
        emit picked(colour);
    });
    connect(view.get(), &ScreenGrabView::cancelled, this, [this] {
        finish();
        emit cancelled();
    });
    if (takesKeyboard)
        view->takeKeyboardWhenShown();
    view->show();
    m_views.push_back(std::move(view));
}

ScreenGrab::~ScreenGrab() = default;

// The views go later: the one whose event ends the pick is still in its handler.
void ScreenGrab::finish()
{
    for (auto &view : m_views) {
        view->releaseKeyboard();
        view->hide();
        view.release()->deleteLater();
    }
    m_views.clear();
}
