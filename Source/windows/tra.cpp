#include "tra.h"

#include "colorvisionview.h"

#include <QPainter>

tra::tra(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tra"));
    // Clicks and drops belong to the picture underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void tra::setBackgroundColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void tra::setOpacity(int opacity)
{
    m_opacity = qBound(0, opacity, 255);
    update();
}

void tra::setVision(ColorVision::Vision vision)
{
    m_vision = vision;
    update();
}

void tra::paintEvent(QPaintEvent *)
{
    QColor shown = seenIn(m_vision, m_color);
    shown.setAlpha(m_opacity);
    QPainter(this).fillRect(rect(), shown);
}
