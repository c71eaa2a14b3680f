/*
 * drawPalette makes an image with a one-pixel black frame and fills the inside with a blend of
 * four corner colours. PalettePicture shows that image, or a copy filtered for a colour vision,
 * and keeps a picking point on the inner area. It emits colorPicked on mouse and arrow keys, and
 * screen readers hear the colour there through an accessibility factory. PaletteFrame holds two
 * pictures, forwards their picks and passes the vision to both.
 */
#include "palettepicture.h"

#include "placement.h"
#include "showncolours.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

// Bilinear: blends along the top and bottom edges by u, then between them by v. With corners 0,
// 255, 0 and 0 at u = v = 0.5, top is 127.5, bottom is 0, and the result is qRound(63.75) = 64.
int blendChannel(int topLeft, int topRight, int bottomRight, int bottomLeft, double u, double v)
{
    const double top = topLeft + (topRight - topLeft) * u;
    const double bottom = bottomLeft + (bottomRight - bottomLeft) * u;
    return qRound(top + (bottom - top) * v);
}

QRgb blendAt(const PaletteBlend &blend, double u, double v)
{
    // Applies the blend to red, green and blue through member pointers; qRgb makes the pixel
    // opaque.
    const auto channel = [&](int (QColor::*of)() const) {
        return blendChannel((blend.topLeft.*of)(), (blend.topRight.*of)(), (blend.bottomRight.*of)(),
                            (blend.bottomLeft.*of)(), u, v);
    };
    return qRgb(channel(&QColor::red), channel(&QColor::green), channel(&QColor::blue));
}

// Where a pixel lies between the first (0) and last (1) of count pixels.
double fraction(int index, int count)
{
    // For 5 pixels, index 4 gives 1.0 and index 2 gives 0.5; a single pixel gives 0 instead of
    // dividing by zero.
    return count > 1 ? double(index) / (count - 1) : 0.0;
}

// Screen readers hear a palette as a control to pick with, which says the
// colour under its picking point.
class PaletteView : public QAccessibleWidget
{
public:
    explicit PaletteView(PalettePicture *palette) : QAccessibleWidget(palette, QAccessible::ColorChooser) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return QStringLiteral("Au point de choix : ") + pickedWords();
        if (t == QAccessible::Help)
            return QStringLiteral("Les flèches déplacent le point de choix et prennent sa couleur ; "
                                  "Maj les fait aller dix fois plus loin.");
        return QAccessibleWidget::text(t);
    }

private:
    QString pickedWords() const
    {
        const auto *palette = static_cast<const PalettePicture *>(widget());
        // Reads the unfiltered picture, so the description names the true colour whatever vision
        // is shown.
        const QColor colour = palette->picture().pixelColor(palette->keyPoint());
        return colourWords(colour, alphaLeftOut);
    }
};

QAccessibleInterface *paletteView(const QString &className, QObject *object)
{
    // Returning nullptr for any other class leaves those widgets to Qt's other factories.
    return className == QLatin1String("PalettePicture") ? new PaletteView(static_cast<PalettePicture *>(object))
                                                        : nullptr;
}

}  // namespace

QImage drawPalette(const PaletteBlend &blend)
{
    QImage picture(blend.size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // The frame takes one pixel on each side: a 100×50 picture blends 98×48 pixels, and x = 97
    // lands at u = 1.
    const int innerWidth = blend.size.width() - 2;
    const int innerHeight = blend.size.height() - 2;
    for (int y = 0; y < innerHeight; ++y) {
        // Row y+1 and offset 1 skip the frame's top row and left column, which keep the black
        // fill.
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y + 1)) + 1;
        for (int x = 0; x < innerWidth; ++x)
            line[x] = blendAt(blend, fraction(x, innerWidth), fraction(y, innerHeight));
    }
    return picture;
}

PalettePicture::PalettePicture(const PaletteBlend &blend, QWidget *parent)
    : QWidget(parent)
    , m_picture(drawPalette(blend))
    , m_shown(m_picture)
    , m_keyPoint(m_picture.rect().center())
{
    setFixedSize(blend.size);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    QAccessible::installFactory(paletteView);
}

void PalettePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_shown);
    if (hasFocus())
        drawKeyPoint(painter);
}

void PalettePicture::setVision(ColorVision::Vision vision)
{
    // Only the shown copy changes; picking still reads m_picture.
    m_shown = seenIn(vision, m_picture);
    update();
}

// A ring in black and white, seen on every colour of the gradient.
void PalettePicture::drawKeyPoint(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    // The half-pixel shift centres the ring on the pixel, with the thin white ring drawn over the
    // thick black one.
    painter.drawEllipse(QPointF(m_keyPoint) + QPointF(0.5, 0.5), 4, 4);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawEllipse(QPointF(m_keyPoint) + QPointF(0.5, 0.5), 4, 4);
}

// The arrow keys move the picking point by a pixel, or ten with Shift, and pick
// there; a run of them goes on as a drag does, one step to undo.
void PalettePicture::keyPressEvent(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPoint move;
    switch (event->key()) {
    case Qt::Key_Left: move = QPoint(-step, 0); break;
    case Qt::Key_Right: move = QPoint(step, 0); break;
    case Qt::Key_Up: move = QPoint(0, -step); break;
    case Qt::Key_Down: move = QPoint(0, step); break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Clamping keeps keys off the frame, and dragging is true so a run of keys joins like a drag.
    pickAt(insideFrame(m_keyPoint + move), true);
}

void PalettePicture::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repaints so the ring appears with focus and goes when focus leaves.
    update();
}

void PalettePicture::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void PalettePicture::mousePressEvent(QMouseEvent *event)
{
    pickIfLeftButtonAlone(event);
}

void PalettePicture::mouseMoveEvent(QMouseEvent *event)
{
    pickIfLeftButtonAlone(event);
}

// Right, middle or several buttons at once pick nothing, so a stray click cannot
// overwrite the colour.
void PalettePicture::pickIfLeftButtonAlone(const QMouseEvent *event)
{
    // Exact equality rejects any other button held along with the left; a press starts a pick, and
    // a move continues it as a drag.
    if (event->buttons() == Qt::LeftButton)
        pickAt(event->position(), event->type() == QEvent::MouseMove);
}

// A point on the picture picks its pixel, the black frame included; a drag that
// leaves the picture picks the nearest pixel of the gradient inside the frame.
void PalettePicture::pickAt(QPointF position, bool dragging)
{
    // Flooring maps 9.7 to pixel 9; a point outside the picture, such as x = -5, is clamped to x =
    // 1.
    QPoint pixel(qFloor(position.x()), qFloor(position.y()));
    if (!m_picture.rect().contains(pixel))
        pixel = insideFrame(pixel);
    m_keyPoint = insideFrame(pixel);
    update();
    // The description reads the key point, so screen readers are told it changed.
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    // The pixel itself is sent, so a click on the frame picks black, while the key point stays
    // inside.
    emit colorPicked(colorNumberOf(m_picture.pixelColor(pixel)), dragging);
}

QPoint PalettePicture::insideFrame(QPoint pixel) const
{
    // Limits x to 1 through width-2 and y to 1 through height-2, the blended area.
    return QPoint(qBound(1, pixel.x(), m_picture.width() - 2), qBound(1, pixel.y(), m_picture.height() - 2));
}

PaletteFrame::PaletteFrame(QWidget *parent) : QGroupBox(QStringLiteral("Palette:"), parent)
{
    setObjectName(QStringLiteral("Frame4"));
    // Each picture takes its blend's size, at a fixed position in the frame.
    m_pictures = {
        place(new PalettePicture(picture2Blend, this), "Picture2", QRect(QPoint(px(135), px(270)), picture2Blend.size)),
        place(new PalettePicture(picture3Blend, this), "Picture3", QRect(QPoint(px(3150), px(270)), picture3Blend.size))};
    m_pictures[0]->setAccessibleName(QStringLiteral("Palette rouge, vert, bleu et blanc"));
    m_pictures[1]->setAccessibleName(QStringLiteral("Palette cyan, magenta, jaune et blanc"));
    // Picks from either picture come out as the frame's own colorPicked.
    for (PalettePicture *picture : m_pictures)
        connect(picture, &PalettePicture::colorPicked, this, &PaletteFrame::colorPicked);
}

void PaletteFrame::setVision(ColorVision::Vision vision)
{
    for (PalettePicture *palette : m_pictures)
        palette->setVision(vision);
}
