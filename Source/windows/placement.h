#pragma once

#include <QLabel>
#include <QRect>

// The windows lay out their controls in twips, 15 to a logical pixel.

constexpr int px(int twips)
{
    return twips / 15;
}

inline QRect twips(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

template<typename Widget>
Widget *place(Widget *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// A label at a position in twips, sized to its text.
inline QLabel *addLabel(QWidget *parent, const char *name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(px(left), px(top));
    label->adjustSize();
    return label;
}
