#include "tra.h"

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

void tra::setLayering(Layering layering, const QColor &colorKey, int opacity)
{
    m_layering = layering;
    m_colorKey = colorKey;
    m_opacity = qBound(0, opacity, 255);
    update();
}

void tra::paintEvent(QPaintEvent *)
{
    QColor shown = m_color;
    if (m_layering == Layering::Opacity)
        shown.setAlpha(m_opacity);
    else if (m_layering == Layering::ColorKey && m_color.rgb() == m_colorKey.rgb())
        return;
    QPainter(this).fillRect(rect(), shown);
}
