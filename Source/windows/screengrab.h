#pragma once

// The screen pick on X11, where a program may read the screen: every screen is
// grabbed once and shown frozen over itself, full screen, under a cross
// cursor, with a magnified view around the pointer. A click or Entrée takes
// the colour under the pointer; the arrow keys move it by a pixel (ten with
// Maj); Échap or the right button cancel. It answers once, then its windows go.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <memory>
#include <vector>

class QScreen;

// One screen's frozen picture under the cross cursor.
class ScreenGrabView : public QWidget
{
    Q_OBJECT

public:
    ScreenGrabView(QScreen *screen, QImage shot);

    // The grabbed colour at a point of this window.
    QColor colourAt(QPoint point) const;

signals:
    void chosen(const QColor &colour);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPoint shotPixel(QPoint point) const;
    void paintMagnifier(QPainter &painter, QPoint pointer) const;
    void paintHint(QPainter &painter) const;

    QImage m_shot;
};

class ScreenGrab : public QObject
{
    Q_OBJECT

public:
    // Grabs the screens and shows them at once.
    explicit ScreenGrab(QObject *parent = nullptr);
    ~ScreenGrab() override;

signals:
    void picked(const QColor &colour);
    void cancelled();

private:
    void finish();

    std::vector<std::unique_ptr<ScreenGrabView>> m_views;
};
