#pragma once

#include <QColor>
#include <QStringView>

class ColorTable;
class tra;

// The two procedures that drive the preview, and the colour they show.
namespace Module1 {

// The colour of the rounded numeric values of red, green and blue texts
// (components above 255 count as 255): what the preview and the tree's swatches show.
QColor colorOf(QStringView red, QStringView green, QStringView blue);
// The same of entry n's stored values.
QColor entryColor(const ColorTable &table, int entryNumber);

// The opacity an alpha text gives, 0 to 255: an alpha not above 0 means the
// entry has none, and its colour is drawn opaque.
int opacityOf(QStringView alpha);

// Colours the preview with colorOf the red, green and blue texts.
void UpdateColor(tra &window, QStringView red, QStringView green, QStringView blue);

// The preview is drawn at opacity/255 (0 to 255). False when there is no window.
bool SetTranslucency(tra *window, int opacity);

}  // namespace Module1
