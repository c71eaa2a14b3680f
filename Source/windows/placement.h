#pragma once

#include <QLabel>
#include <QLayout>
#include <QRect>
#include <QScreen>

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

// Gives a window the outer size in twips, caption and borders included, that
// its controls were laid out for on one particular desktop: the window keeps it
// where this desktop's decorations leave room for its contents, and grows just
// enough where they do not.
inline void fitOuterSize(QWidget *window, int width, int height)
{
    const QSize decorations = window->frameGeometry().size() - window->geometry().size();
    const QSize needed = window->layout()->totalSizeHint();
    window->setFixedSize(needed.expandedTo(QSize(px(width), px(height)) - decorations));
}

// Centres a window, its frame included, on its screen.
inline void centreOnScreen(QWidget *window)
{
    QRect frame = window->frameGeometry();
    frame.moveCenter(window->screen()->availableGeometry().center());
    window->move(frame.topLeft());
}
