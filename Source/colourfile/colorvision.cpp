#include "colorvision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace ColorVision {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes, "A Physiologically-based Model for
// Simulation of Color Vision Deficiency" (IEEE TVCG, 2009), supplementary
// table of matrices, severity 1.0. They apply to linear sRGB; each row sums to
// 1, so greys keep their value.
constexpr Matrix protanopia{{{0.152286, 1.052583, -0.204868},
                             {0.114503, 0.786281, 0.099216},
                             {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix deuteranopia{{{0.367322, 0.860646, -0.227968},
                               {0.280085, 0.672501, 0.047413},
                               {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix tritanopia{{{1.255528, -0.076749, -0.178779},
                             {-0.078411, 0.930809, 0.147602},
                             {0.004733, 0.691367, 0.303900}}};

using Channels = std::array<int, 3>;

Channels channelsOf(quint32 rgb)
{
    return {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
}

quint32 packed(const Channels &c)
{
    return quint32(c[0]) << 16 | quint32(c[1]) << 8 | quint32(c[2]);
}

// Linear value of each 8-bit sRGB channel, built once: simulating a picture
// linearises every pixel. The 0.04045 threshold of the current sRGB texts and
// the 0.03928 of older ones give the same values for 8-bit channels.
double linear(int channel)
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            values[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table[channel];
}

// The nearest 8-bit sRGB channel of a linear value, clamped to [0, 1] first.
int encoded(double linearValue)
{
    const double v = std::clamp(linearValue, 0.0, 1.0);
    const double c = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return int(std::lround(c * 255));
}

quint32 throughMatrix(quint32 rgb, const Matrix &m)
{
    const Channels in = channelsOf(rgb);
    const double lin[3] = {linear(in[0]), linear(in[1]), linear(in[2])};
    Channels out{};
    for (int row = 0; row < 3; ++row)
        out[row] = encoded(m[row][0] * lin[0] + m[row][1] * lin[1] + m[row][2] * lin[2]);
    return packed(out);
}

quint32 asGrey(quint32 rgb)
{
    const int grey = encoded(relativeLuminance(rgb));
    return packed({grey, grey, grey});
}

// CIELAB's f, which bends the ratio to the white as lightness is seen.
double labF(double t)
{
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

constexpr double pi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * pi / 180;
}

// The hue angle in degrees from 0 to 360; 0 for a grey, as the formula asks.
double hueDegrees(double b, double aPrime)
{
    if (b == 0 && aPrime == 0)
        return 0;
    const double h = std::atan2(b, aPrime) * 180 / pi;
    return h < 0 ? h + 360 : h;
}

// A colour as CIEDE2000 sees it: lightness, chroma and hue after a is
// stretched for colours near the grey axis.
struct Lch
{
    double L, C, h;
};

Lch primed(const Lab &lab, double g)
{
    const double aPrime = (1 + g) * lab.a;
    return {lab.L, std::hypot(aPrime, lab.b), hueDegrees(lab.b, aPrime)};
}

// The weight that grows towards 2 as chroma grows: Cbar^7 / (Cbar^7 + 25^7), square-rooted.
double chromaWeight(double chroma)
{
    const double c7 = std::pow(chroma, 7);
    return std::sqrt(c7 / (c7 + std::pow(25.0, 7)));
}

// The hue difference, the shorter way round, and the mean hue the same way.
std::pair<double, double> hueDifferenceAndMean(const Lch &one, const Lch &two)
{
    if (one.C * two.C == 0)
        return {0, one.h + two.h};
    const double dh = two.h - one.h;
    const double difference = std::abs(dh) <= 180 ? dh : dh > 180 ? dh - 360 : dh + 360;
    const double sum = one.h + two.h;
    const double mean = std::abs(dh) <= 180 ? sum / 2 : sum < 360 ? (sum + 360) / 2 : (sum - 360) / 2;
    return {difference, mean};
}

}  // namespace

Lab toLab(quint32 rgb)
{
    // sRGB's primaries and D65 white as XYZ, to seven decimals. Each row is
    // divided by its sum, the white point, so that greys have a = b = 0.
    constexpr double m[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                {0.2126729, 0.7151522, 0.0721750},
                                {0.0193339, 0.1191920, 0.9503041}};
    const Channels c = channelsOf(rgb);
    const double lin[3] = {linear(c[0]), linear(c[1]), linear(c[2])};
    double f[3];
    for (int row = 0; row < 3; ++row)
        f[row] = labF((m[row][0] * lin[0] + m[row][1] * lin[1] + m[row][2] * lin[2])
                      / (m[row][0] + m[row][1] + m[row][2]));
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

double deltaE2000(const Lab &first, const Lab &second)
{
    const double meanChroma = (std::hypot(first.a, first.b) + std::hypot(second.a, second.b)) / 2;
    const double g = 0.5 * (1 - chromaWeight(meanChroma));
    const Lch one = primed(first, g), two = primed(second, g);
    const auto [dh, meanHue] = hueDifferenceAndMean(one, two);
    const double dL = two.L - one.L;
    const double dC = two.C - one.C;
    const double dH = 2 * std::sqrt(one.C * two.C) * std::sin(radians(dh / 2));

    const double meanL = (one.L + two.L) / 2, meanC = (one.C + two.C) / 2;
    const double t = 1 - 0.17 * std::cos(radians(meanHue - 30)) + 0.24 * std::cos(radians(2 * meanHue))
        + 0.32 * std::cos(radians(3 * meanHue + 6)) - 0.20 * std::cos(radians(4 * meanHue - 63));
    const double rotation = 30 * std::exp(-std::pow((meanHue - 275) / 25, 2));
    const double l50 = (meanL - 50) * (meanL - 50);
    const double sL = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sC = 1 + 0.045 * meanC;
    const double sH = 1 + 0.015 * meanC * t;
    const double rT = -std::sin(radians(2 * rotation)) * 2 * chromaWeight(meanC);
    const double l = dL / sL, c = dC / sC, h = dH / sH;
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

double relativeLuminance(quint32 rgb)
{
    const Channels c = channelsOf(rgb);
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

double contrastRatio(quint32 a, quint32 b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ContrastLevel contrastLevel(double ratio)
{
    if (ratio >= AAARatio)
        return ContrastLevel::AAA;
    if (ratio >= AARatio)
        return ContrastLevel::AA;
    if (ratio >= AALargeRatio)
        return ContrastLevel::AALarge;
    return ContrastLevel::Fails;
}

quint32 composite(quint32 rgb, int alpha, quint32 behind)
{
    if (alpha <= 0 || alpha >= 255)
        return rgb & 0xFFFFFF;
    const Channels front = channelsOf(rgb);
    const Channels back = channelsOf(behind);
    Channels seen{};
    // Whole numbers: (alpha * f + (255 - alpha) * b) / 255 is never exactly
    // a half, so adding 127 before the division rounds to the nearest.
    for (int i = 0; i < 3; ++i)
        seen[i] = (alpha * front[i] + (255 - alpha) * back[i] + 127) / 255;
    return packed(seen);
}

quint32 simulate(quint32 rgb, Vision vision)
{
    const quint32 top = rgb & 0xFF000000;
    switch (vision) {
    case Vision::Protanopia:
        return top | throughMatrix(rgb, protanopia);
    case Vision::Deuteranopia:
        return top | throughMatrix(rgb, deuteranopia);
    case Vision::Tritanopia:
        return top | throughMatrix(rgb, tritanopia);
    case Vision::Achromatopsia:
        return top | asGrey(rgb);
    case Vision::Normal:
        break;
    }
    return rgb;
}

}  // namespace ColorVision
