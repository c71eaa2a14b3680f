#pragma once

#include <QtGlobal>

// Whether colours read together, and how they look to people with a
// colour-vision deficiency: the contrast ratio and levels of the web content
// accessibility guidelines, compositing a translucent colour over another, the
// simulation of Machado, Oliveira and Fernandes (2009), and how far apart two
// colours look (CIEDE2000). Colours are
// 0xRRGGBB; a byte above the 24 low bits is not a colour component and is
// ignored. Every function is total: no input fails.
namespace ColorVision {

// Relative luminance from 0 (black) to 1 (white): sRGB channels linearised,
// weighted 0.2126, 0.7152, 0.0722.
double relativeLuminance(quint32 rgb);

// (L1 + 0.05) / (L2 + 0.05) with the lighter first: from 1 (equal
// luminances) to 21 (black and white); the order of the arguments is ignored.
double contrastRatio(quint32 a, quint32 b);

// The level a ratio reaches for text. A ratio is compared as it is, never
// rounded: 4.499 reaches AA large text only.
enum class ContrastLevel { Fails, AALarge, AA, AAA };
constexpr double AALargeRatio = 3.0;
constexpr double AARatio = 4.5;
constexpr double AAARatio = 7.0;
ContrastLevel contrastLevel(double ratio);

// The colour seen where rgb at alpha / 255 lies over behind, per channel and in
// sRGB values as browsers composite, rounded to the nearest. Alpha 0 (or less)
// is an entry without alpha: opaque, rgb itself. Alpha above 255 counts as 255.
quint32 composite(quint32 rgb, int alpha, quint32 behind);

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia, Achromatopsia };

// rgb as seen with that vision. The dichromacies apply the severity-1.0
// matrices of Machado et al. to linear sRGB, clamp to the displayable range and
// round back to sRGB; achromatopsia gives the relative luminance as a grey.
// Normal gives rgb back. Greys stay grey in every vision. The top byte (an
// image pixel's alpha) comes back unchanged.
quint32 simulate(quint32 rgb, Vision vision);

// CIELAB: L from 0 (black) to 100 (white), a from green to red, b from blue to yellow.
struct Lab
{
    double L = 0;
    double a = 0;
    double b = 0;
};

// The colour in CIELAB for the D65 white of sRGB: channels linearised, through
// XYZ (the matrix of sRGB's primaries, each row relative to the white point, so
// that greys have a = b = 0).
Lab toLab(quint32 rgb);

// The CIEDE2000 colour difference (Sharma, Wu and Dalal, 2005, with kL = kC =
// kH = 1): about 1 where two colours side by side start to look different.
// Symmetric; 0 for equal colours.
double deltaE2000(const Lab &first, const Lab &second);

}  // namespace ColorVision
