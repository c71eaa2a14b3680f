#pragma once

#include <QColor>
#include <QWidget>

// The preview: a borderless widget that lies exactly on the sample picture and
// paints its colour over it. Like a layered window it is drawn opaque until
// given either an opacity (the colour blended at opacity/255) or a colour key
// (a colour equal to the key is not drawn at all).
class tra : public QWidget
{
    Q_OBJECT

public:
    enum class Layering { None, Opacity, ColorKey };

    explicit tra(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_color; }
    void setBackgroundColor(const QColor &color);

    Layering layering() const { return m_layering; }
    int opacity() const { return m_opacity; }
    QColor colorKey() const { return m_colorKey; }
    void setLayering(Layering layering, const QColor &colorKey, int opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::black;
    Layering m_layering = Layering::None;
    QColor m_colorKey = Qt::black;
    int m_opacity = 255;
};
