/*
 * Turns a contrast ratio into the French text the window shows and the phrase a screen reader
 * says, and keeps two labels: one shows the preview's contrast over the reference on the frame's
 * title line, the other shows the simulated vision in the status bar. Both start hidden.
 * showNothing hides the contrast label again and gives it back its plain accessible name.
 */
#include "contrastlabel.h"

#include "colorvisionview.h"
#include "showncolours.h"

#include <QLocale>

#include <cmath>

using ColorVision::ContrastLevel;

QString contrastLevelName(ContrastLevel level)
{
    switch (level) {
    case ContrastLevel::Fails: return QStringLiteral("insuffisant");
    case ContrastLevel::AALarge: return QStringLiteral("AA grand texte");
    case ContrastLevel::AA: return QStringLiteral("AA");
    case ContrastLevel::AAA: return QStringLiteral("AAA");
    }
    // A value outside the four cases gives an empty name.
    return {};
}

// Rounded to the nearest hundredth, unless that would show a level the ratio does not reach.
QString contrastFigure(double ratio)
{
    // For example, 6.998 rounds to 7.00; if 7.00 falls in a higher level than 6.998, the floor
    // 6.99 is shown instead, so the figure and the level name next to it agree.
    double shown = std::round(ratio * 100) / 100;
    if (ColorVision::contrastLevel(shown) != ColorVision::contrastLevel(ratio))
        shown = std::floor(ratio * 100) / 100;
    return QLocale(QLocale::French).toString(shown, 'f', 2);
}

QString contrastText(double ratio)
{
    return QStringLiteral("Contraste %1:1 %2")
        .arg(contrastFigure(ratio), contrastLevelName(ColorVision::contrastLevel(ratio)));
}

QString contrastSpoken(double ratio)
{
    return QStringLiteral("Contraste %1 pour 1, %2")
        .arg(contrastFigure(ratio), contrastLevelName(ColorVision::contrastLevel(ratio)));
}

ContrastLabel::ContrastLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("ContrastLabel"));
    setAccessibleName(QStringLiteral("Contraste"));
    // Over the frame's line, as the title on the left is.
    setAutoFillBackground(true);
    setContentsMargins(3, 0, 3, 0);
    hide();
}

void ContrastLabel::showContrast(const QColor &colour, int opacity, const QColor &reference)
{
    const double ratio = contrastRatio(seenOver(colour, opacity, reference), reference);
    setText(contrastText(ratio));
    setToolTip(QStringLiteral("Contraste de l'aperçu sur la couleur de référence"));
    // Screen readers say "pour 1" where the text shows ":1".
    setAccessibleName(contrastSpoken(ratio));
    setAccessibleDescription(contrastSpoken(ratio));
    // The size is fitted to the new text first, so that width() puts the label's right edge 8
    // pixels from the parent's right edge; a parent widget is needed here.
    adjustSize();
    constexpr int rightMargin = 8;
    move(parentWidget()->width() - width() - rightMargin, 0);
    show();
}

void ContrastLabel::showNothing()
{
    clear();
    setAccessibleName(QStringLiteral("Contraste"));
    setAccessibleDescription(QString());
    hide();
}

VisionPanel::VisionPanel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("BarPanelVision"));
    hide();
}

void VisionPanel::showVision(ColorVision::Vision vision)
{
    const QString said = QStringLiteral("Vision simulée : %1").arg(visionName(vision));
    setText(QStringLiteral("Vision : %1").arg(visionName(vision)));
    setToolTip(said);
    setAccessibleName(said);
    // The text is set even while the panel is hidden, so it is ready when another vision is
    // chosen.
    setVisible(vision != ColorVision::Vision::Normal);
}
