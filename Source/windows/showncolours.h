#pragma once

// Colours as the windows show them, as QColor: an entry's colour and opacity
// from its stored texts, a colour as seen in a colour vision or where it lies
// over another, its hex text and its words for screen readers. No widget
// here (QtGui only), so that the document's models and the widgets alike use
// it. Every function is total: any text gives a colour.

#include "colorvision.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringView>

class ColorTable;

// The colour of the rounded numeric values of red, green and blue texts
// (components above 255 count as 255): what the preview and the tree's swatches show.
QColor colorOf(QStringView red, QStringView green, QStringView blue);
// The same of entry n's stored values.
QColor entryColor(const ColorTable &table, int entryNumber);

// The opacity an alpha text gives, 0 to 255: an alpha not above 0 means the
// entry has none, and its colour is drawn opaque.
int opacityOf(QStringView alpha);
int entryOpacity(const ColorTable &table, int entryNumber);

// What is seen, opaque, where colour at opacity (0 to 255, as the preview
// draws it: 0 hides it) lies over behind.
QColor seenOver(const QColor &colour, int opacity, const QColor &behind);
// The contrast ratio of two colours (see ColorVision::contrastRatio); their alpha is ignored.
double contrastRatio(const QColor &first, const QColor &second);

// A colour or picture as seen in that vision; the alpha stays.
QColor seenIn(ColorVision::Vision vision, const QColor &colour);
QImage seenIn(ColorVision::Vision vision, const QImage &picture);

// "#RRGGBB" in capitals; the alpha is left out.
QString hexText(const QColor &colour);
// The colour number the pickers apply: red + 256 * green + 65536 * blue.
qint64 colorNumberOf(const QColor &colour);

// A colour in words: "rouge 214, vert 110, bleu 40, alpha 128". An alpha of
// noAlpha says "sans alpha" in its place; alphaLeftOut says nothing of alpha
// (a palette has none).
inline constexpr int noAlpha = -1;
inline constexpr int alphaLeftOut = -2;
QString colourWords(const QColor &colour, int alpha);
// Entry n's colour and alpha in words, "sans alpha" for an entry without.
QString entryWords(const ColorTable &table, int entryNumber);
