#include "tra.h"

#include "showncolours.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {

// Screen readers hear the preview as a picture of the current colour at its alpha.
class PreviewView : public QAccessibleWidget
{
public:
    explicit PreviewView(tra *preview) : QAccessibleWidget(preview, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return QAccessibleWidget::text(t);
        const auto *preview = static_cast<const tra *>(widget());
        return colourWords(preview->backgroundColor(), preview->opacity());
    }
};

QAccessibleInterface *previewView(const QString &className, QObject *object)
{
    return className == QLatin1String("tra") ? new PreviewView(static_cast<tra *>(object)) : nullptr;
}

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
    QAccessible::installFactory(previewView);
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
