#include "tra.h"

#include "accessibleviews.h"

#include <QAccessible>
#include "colorvisionview.h"

#include <QPainter>

namespace {

// Screen readers hear the preview's colour and alpha in its description.
void tellColourChanged(tra *preview)
{
    QAccessibleEvent changed(preview, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace

tra::tra(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tra"));
    // Clicks and drops belong to the picture underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    AccessibleViews::install();
}

void tra::setBackgroundColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    tellColourChanged(this);
}

void tra::setOpacity(int opacity)
{
    m_opacity = qBound(0, opacity, 255);
    update();
    tellColourChanged(this);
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
