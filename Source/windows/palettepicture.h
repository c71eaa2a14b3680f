#pragma once

#include "colorvision.h"

#include <QGroupBox>
#include <QImage>
#include <QColor>
#include <QSize>
#include <QWidget>

#include <array>

// A palette's size and the four colours its blend runs between.
struct PaletteBlend
{
    QSize size;
    QColor topLeft;
    QColor topRight;
    QColor bottomRight;
    QColor bottomLeft;
};

// The two palettes of the main window's "Palette:" frame.
inline constexpr PaletteBlend picture2Blend{
    {194, 82}, QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};
inline constexpr PaletteBlend picture3Blend{
    {195, 82}, QColor(0, 255, 255), QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 255, 255)};

// A one-pixel black frame around the bilinear blend of the four corner colours;
// the innermost pixels at the corners hold the corner colours exactly.
QImage drawPalette(const PaletteBlend &blend);

// A palette the user picks a colour from by pressing or dragging with the left
// button, or with the arrow keys. Screen readers hear it as a colour chooser
// that says the colour under its picking point.
class PalettePicture : public QWidget
{
    Q_OBJECT

public:
    explicit PalettePicture(const PaletteBlend &blend, QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    // Where the arrow keys pick: the last point picked, inside the frame.
    QPoint keyPoint() const { return m_keyPoint; }
    // Draws the palette as seen in that vision; picks still take the true colour under the pointer.
    void setVision(ColorVision::Vision vision);

signals:
    // The colour number (red + 256 * green + 65536 * blue) of the pixel under
    // the pointer or the picking point; dragging is false for a press, which
    // starts a drag, and true for its moves and for arrow-key picks, which go
    // on as one edit.
    void colorPicked(qint64 colorNumber, bool dragging);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void pickIfLeftButtonAlone(const QMouseEvent *event);
    void pickAt(QPointF position, bool dragging);

    QPoint insideFrame(QPoint pixel) const;
    void drawKeyPoint(QPainter &painter) const;

    QImage m_picture;
    QImage m_shown;  // m_picture as seen in the chosen vision
    QPoint m_keyPoint;
};

// The frame "Palette:" with its two palettes, Picture2 and Picture3.
class PaletteFrame : public QGroupBox
{
    Q_OBJECT

public:
    explicit PaletteFrame(QWidget *parent = nullptr);

    void setVision(ColorVision::Vision vision);
    // Picture2, then Picture3: the order Tab follows.
    QList<QWidget *> controlsInTabOrder() const { return {m_pictures[0], m_pictures[1]}; }

signals:
    // The colour number a palette picked.
    void colorPicked(qint64 colorNumber, bool dragging);

private:
    std::array<PalettePicture *, 2> m_pictures{};
};
