/*
 * Turns an entry's stored value texts into a QColor and an opacity, and wraps ColorVision's
 * 0xRRGGBB routines for compositing, contrast and simulation so they work on QColor and QImage.
 * Texts are read through ColorValues::component and numericValue. Colours are masked to 24 bits
 * before they reach ColorVision and are rebuilt with QColor::fromRgb afterwards. The entry
 * functions read the Rouge, Vert, Bleu and Alpha texts of one entry from the table, and no
 * function keeps any state.
 */
#include "showncolours.h"

#include "colortable.h"
#include "colorvalues.h"

#include <QHash>

using ColorVision::Vision;

namespace {

// ColorVision's colours are 0xRRGGBB.
quint32 rgbOf(const QColor &colour)
{
    // rgb() gives 0xAARRGGBB, so the mask drops the alpha byte: opaque red 0xffff0000 becomes
    // 0xff0000.
    return colour.rgb() & 0xffffff;
}

}  // namespace

QColor colorOf(QStringView red, QStringView green, QStringView blue)
{
    using ColorValues::component;
    return QColor(component(red), component(green), component(blue));
}

QColor entryColor(const ColorTable &table, int entryNumber)
{
    return colorOf(table.valueView(ValueList::Rouge, entryNumber), table.valueView(ValueList::Vert, entryNumber),
                   table.valueView(ValueList::Bleu, entryNumber));
}

int opacityOf(QStringView alpha)
{
    // An alpha whose numeric value is 0 or less counts as absent and gives 255, so the colour is
    // opaque; any other alpha gives its rounded component.
    return ColorValues::numericValue(alpha) > 0 ? ColorValues::component(alpha) : 255;
}

int entryOpacity(const ColorTable &table, int entryNumber)
{
    return opacityOf(table.valueView(ValueList::Alpha, entryNumber));
}

// An opacity of 0 hides the colour, where composite() would take 0 for "no alpha".
QColor seenOver(const QColor &colour, int opacity, const QColor &behind)
{
    if (opacity <= 0)
        return QColor::fromRgb(behind.rgb());
    // fromRgb ignores the alpha byte, so the blend always comes back opaque.
    return QColor::fromRgb(ColorVision::composite(rgbOf(colour), opacity, rgbOf(behind)));
}

double contrastRatio(const QColor &first, const QColor &second)
{
    return ColorVision::contrastRatio(rgbOf(first), rgbOf(second));
}

QColor seenIn(Vision vision, const QColor &colour)
{
    if (vision == Vision::Normal)
        return colour;
    // fromRgb drops the alpha, so the next line puts the original one back.
    QColor simulated = QColor::fromRgb(ColorVision::simulate(rgbOf(colour), vision));
    simulated.setAlpha(colour.alpha());
    return simulated;
}

// A picture has few enough colours that each is simulated once.
QImage seenIn(Vision vision, const QImage &picture)
{
    if (vision == Vision::Normal || picture.isNull())
        return picture;
    // In ARGB32 each pixel is one QRgb word in its scan line, and writing through scanLine()
    // leaves the caller's picture unchanged.
    QImage simulated = picture.convertToFormat(QImage::Format_ARGB32);
    // Keyed by the whole pixel, alpha included, so two pixels that differ only in alpha are
    // simulated separately.
    QHash<QRgb, QRgb> seen;
    for (int y = 0; y < simulated.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(simulated.scanLine(y));
        for (int x = 0; x < simulated.width(); ++x) {
            auto found = seen.constFind(line[x]);
            if (found == seen.constEnd())
                found = seen.insert(line[x], ColorVision::simulate(line[x], vision));
            line[x] = *found;
        }
    }
    return simulated;
}

QString hexText(const QColor &colour)
{
    return ColorValues::hexText(colorNumberOf(colour));
}

qint64 colorNumberOf(const QColor &colour)
{
    return ColorValues::packColor(colour.red(), colour.green(), colour.blue());
}

QString colourWords(const QColor &colour, int alpha)
{
    QString words =
        QStringLiteral("rouge %1, vert %2, bleu %3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    // noAlpha says "sans alpha", an alpha of 0 or more is spoken, and any other negative value
    // such as alphaLeftOut adds nothing.
    if (alpha == noAlpha)
        words += QStringLiteral(", sans alpha");
    else if (alpha >= 0)
        words += QStringLiteral(", alpha %1").arg(alpha);
    return words;
}

QString entryWords(const ColorTable &table, int entryNumber)
{
    const QStringView alpha = table.valueView(ValueList::Alpha, entryNumber);
    // This is the same test opacityOf makes, but an absent alpha is spoken as "sans alpha" rather
    // than as the opacity 255.
    return colourWords(entryColor(table, entryNumber),
                       ColorValues::numericValue(alpha) > 0 ? ColorValues::component(alpha) : noAlpha);
}
