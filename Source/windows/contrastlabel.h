#pragma once

#include "colorvision.h"

#include <QLabel>

// The contrast of the preview against the reference entry, as the window
// shows it in French ("Contraste 4,48:1 AA grand texte") and as a screen
// reader says it ("Contraste 4,48 pour 1, AA grand texte"); the label that
// shows it on the colour frame's title line, and the status panel with the
// simulated vision.

// The level's name: "insuffisant", "AA grand texte", "AA" or "AAA".
QString contrastLevelName(ColorVision::ContrastLevel level);
// The ratio with two decimals and a decimal comma, never shown at or above a
// threshold that it does not reach: 4.499 is "4,49", not "4,50".
QString contrastFigure(double ratio);
QString contrastText(double ratio);
QString contrastSpoken(double ratio);

// The contrast on the right of its frame's title line, where the status bar has
// no room left; hidden while there is nothing to compare with.
class ContrastLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ContrastLabel(QWidget *parent = nullptr);

    // The contrast of what is seen where colour at opacity (0 to 255) lies over reference, against reference.
    void showContrast(const QColor &colour, int opacity, const QColor &reference);
    void showNothing();
};

// A status panel with the vision the window is drawn in, hidden for "Normale".
class VisionPanel : public QLabel
{
    Q_OBJECT

public:
    explicit VisionPanel(QWidget *parent = nullptr);

    void showVision(ColorVision::Vision vision);
};
