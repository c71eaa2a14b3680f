#pragma once

#include <QLabel>

class QTimer;

class QStatusBar;

// A status panel for a path: a text too long for it is cut in the middle of its
// folders ("Fichier: /home/…/couleurs.ini"), so the file name stays in sight;
// the tooltip holds the whole text. text() is always the whole text.
class ElidedPanel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    void setWholeText(const QString &text);
    // What the panel shows at its present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A status panel with today's date in French. It changes at midnight, woken by
// one single-shot timer, so an idle editor polls nothing.
class DatePanel : public QLabel
{
    Q_OBJECT

public:
    explicit DatePanel(QWidget *parent = nullptr);

private:
    void showToday();

    QTimer *m_midnight;
};

// The status bar's three panels: the program and its version, the open file
// (returned) and the date.
ElidedPanel *addStatusPanels(QStatusBar *bar);
