#pragma once

// What value texts mean as numbers: components from 0 to 255, colour numbers
// and the rules that turn any text into them.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Conversions between value texts, components (0 to 255) and colour numbers
// (red + 256 * green + 65536 * blue).
namespace ColorValues {

// The number at the front of text once spaces, tabs and line feeds are dropped:
// an optional sign, digits, an optional "." with digits and an optional
// exponent ("e" or "E", optional sign, digits). Hexadecimal and octal prefixes
// are not numbers here ("0x1F" is 0, "&HFF" is 0). A text that does not begin
// with a number is 0. Never infinite or NaN: overflow gives the largest finite value.
double numericValue(QStringView text);

// To the nearest whole number, halves to even (12.5 -> 12, 13.5 -> 14), clamped to int's range.
int roundHalfEven(double value);

// A text's rounded numeric value clamped to 0..255: slider positions, the
// preview's colour and opacity.
int component(QStringView text);

// red + 256 * green + 65536 * blue; components above 255 count as 255, below 0 as 0.
int packColor(int red, int green, int blue);

// Unpacks a colour number with floor division; -1 gives blue -1, green 255, red 255.
void SplitColor(qint64 color, int &red, int &green, int &blue);

// A character's code, from a text or from a file's bytes.
inline int codeOf(QChar c)
{
    return c.unicode();
}
inline int codeOf(char c)
{
    return uchar(c);
}

// The component a text is when it is written exactly as valueText() writes one
// ("0" to "255": no sign, blank or leading zero); -1 otherwise. The bytes form
// reads a file's field, once for every value read, so it is compiled into its callers.
template<typename View>
int plainComponent(View text)
{
    const qsizetype size = text.size();
    if (size < 1 || size > 3 || (size > 1 && codeOf(text[0]) == '0'))
        return -1;
    int number = 0;
    for (auto c : text) {
        const int code = codeOf(c);
        if (code < '0' || code > '9')
            return -1;
        number = number * 10 + (code - '0');
    }
    return number <= 255 ? number : -1;
}
// The same for the size bytes at text, three of which may be read whatever
// size is: with no branch on the size, which a file's values vary too much
// for the processor to foretell.
inline int plainComponentOfThree(const char *text, qsizetype size)
{
    const unsigned d0 = uchar(text[0]) - '0', d1 = uchar(text[1]) - '0', d2 = uchar(text[2]) - '0';
    const unsigned two = d0 * 10 + d1, three = two * 10 + d2;
    const auto when = [size](qsizetype n) { return 0u - unsigned(size == n); };  // all ones or zero
    const unsigned number = (d0 & when(1)) | (two & when(2)) | (three & when(3));
    const bool digits = (d0 <= 9) & ((size < 2) | (d1 <= 9)) & ((size < 3) | (d2 <= 9));
    const bool plain = digits & (size_t(size - 1) <= 2) & ((size == 1) | (d0 != 0)) & (number <= 255);
    return plain ? int(number) : -1;
}
inline int plainComponent(QStringView text)
{
    return plainComponent<QStringView>(text);
}
inline int plainComponent(QByteArrayView bytes)
{
    return plainComponent<QByteArrayView>(bytes);
}

// Plain decimal text of a component or slider position.
QString valueText(int value);

// The colour number of "#RRGGBB" or "RRGGBB" (hexadecimal, either case, blanks
// around allowed); -1 for any other text.
qint64 hexColor(QStringView text);
// "#RRGGBB" in capitals for a colour number from 0 to 16777215.
QString hexText(qint64 colorNumber);

}  // namespace ColorValues
