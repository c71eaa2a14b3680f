#pragma once

#include "colorvision.h"

#include <QColor>
#include <QWidget>

// The preview: a borderless widget that lies exactly on the sample picture and
// paints its colour over it. Like a layered window it is drawn opaque until
// given an opacity, then blends its colour at opacity/255.
class tra : public QWidget
{
    Q_OBJECT

public:
    explicit tra(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_color; }
    void setBackgroundColor(const QColor &color);

    // 255 until an opacity is given.
    int opacity() const { return m_opacity; }
    void setOpacity(int opacity);

    // Paints the colour as seen in that vision; backgroundColor() stays the true one.
    void setVision(ColorVision::Vision vision);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::black;
    int m_opacity = 255;
    ColorVision::Vision m_vision = ColorVision::Vision::Normal;
};
