/*
 * Converts value texts into numbers and colour numbers, and colour numbers back into text.
 * numericValue drops blanks, measures the leading decimal number with numberLength and digitRun,
 * and parses only that prefix. roundHalfEven and component then turn the result into a 0..255
 * component. packColor and SplitColor convert between components and a colour number, and hexColor
 * and hexText use them to go between that number and "#RRGGBB". The functions share no state.
 */
#include "colorvalues.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text without spaces, tabs and line feeds.
QString withoutBlanks(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n')
            kept += c;
    return kept;
}

// Length of the digits that start at i.
qsizetype digitRun(QStringView s, qsizetype i)
{
    qsizetype n = 0;
    while (i + n < s.size() && isDigit(s[i + n]))
        ++n;
    return n;
}

// Length of the number at the front of s: sign, digits, fraction, exponent.
qsizetype numberLength(QStringView s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = digitRun(s, i);
    i += digits;
    if (i < s.size() && s[i] == u'.') {
        const qsizetype fraction = digitRun(s, i + 1);
        // A "." with no digits on either side is not part of a number, so "." or "+.e5" has length
        // 0 and reads as 0.
        if (fraction > 0 || digits > 0) {
            i += 1 + fraction;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        // An "e" with no digits after it is left out of the number: "12e" reads as 12 and "3e+x"
        // reads as 3.
        if (const qsizetype exponent = digitRun(s, j); exponent > 0)
            i = j + exponent;
    }
    return i;
}

}  // namespace

namespace ColorValues {

double numericValue(QStringView text)
{
    const QString s = withoutBlanks(text);
    const qsizetype length = numberLength(s);
    if (length == 0)
        return 0.0;
    // toDouble() reads in the C locale whatever the user's locale; overflow gives an infinity.
    const double value = QStringView(s).first(length).toDouble();
    // "1e999" overflows to an infinity and comes back as DBL_MAX, which component then clamps to
    // 255.
    if (std::isinf(value))
        return value > 0 ? DBL_MAX : -DBL_MAX;
    return value;
}

int roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
    // The rounded double is compared before the int cast, so a value such as 1e10 is clamped
    // rather than converted out of range.
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return int(rounded);
}

int component(QStringView text)
{
    return qBound(0, roundHalfEven(numericValue(text)), 255);
}

int packColor(int red, int green, int blue)
{
    return qBound(0, red, 255) + 256 * qBound(0, green, 255) + 65536 * qBound(0, blue, 255);
}

void SplitColor(qint64 color, int &red, int &green, int &blue)
{
    // Division rounded toward negative infinity: for -256, b is -1, rest is 65280, green is 255
    // and red is 0.
    auto floorDiv = [](qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    const qint64 b = floorDiv(color, 65536);
    const qint64 rest = color - 65536 * b;
    const qint64 g = floorDiv(rest, 256);
    blue = int(b);
    green = int(g);
    red = int(rest - 256 * g);
}

QString valueText(int value)
{
    return QString::number(value);
}

qint64 hexColor(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'#'))
        text = text.sliced(1);
    // Exactly six hex digits are required before toUInt is called, so the parsed value always fits
    // in 24 bits.
    const bool sixHexDigits = text.size() == 6 && std::all_of(text.begin(), text.end(), [](QChar c) {
                                  return isDigit(c) || (c.toLower() >= u'a' && c.toLower() <= u'f');
                              });
    if (!sixHexDigits)
        return -1;
    const uint rgb = text.toUInt(nullptr, 16);
    // "#1A2B3C" gives red 26, green 43 and blue 60, which packs to 26 + 256 * 43 + 65536 * 60.
    return packColor(int(rgb >> 16), int(rgb >> 8) & 0xFF, int(rgb & 0xFF));
}

QString hexText(qint64 colorNumber)
{
    int red = 0, green = 0, blue = 0;
    SplitColor(colorNumber, red, green, blue);
    // Red comes from the low byte, so hexText(255) is "#FF0000".
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

}  // namespace ColorValues
