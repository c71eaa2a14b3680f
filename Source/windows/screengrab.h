#pragma once

// The screen pick on X11, where a program may read the screen: every screen is
// grabbed once and shown frozen over itself, full screen, under a cross
// cursor, with a magnified view around the pointer. A click or Entrée takes
// the colour under the pointer; the arrow keys move it by a pixel (ten with
// Maj); Échap or the right button cancel. It answers once, then its windows
// go; a screen that cannot be read fails it before any window shows.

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
    // The keyboard comes here once the window is on the screen: X gives it to no window before.
    void takeKeyboardWhenShown() { m_takesKeyboard = true; }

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
    bool m_takesKeyboard = false;
};

class ScreenGrab : public QObject
{
    Q_OBJECT

public:
    // Grabs the screens and shows them; call start() once its signals are connected.
    explicit ScreenGrab(QObject *parent = nullptr);
    void start();
    ~ScreenGrab() override;

signals:
    void picked(const QColor &colour);
    void cancelled();
    void failed(const QString &reason);

private:
    void showView(QScreen *screen, QImage shot, bool takesKeyboard);
    void finish();

    std::vector<std::unique_ptr<ScreenGrabView>> m_views;
};
