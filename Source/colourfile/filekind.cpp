/*
 * Judges an opened file's bytes and table. It runs a fast scan for bytes with the high bit set,
 * then a strict UTF-8 decode when a byte-order mark or such a byte is present. It also counts the
 * entries whose four values are plain numbers, to tell a colour file from another kind of file.
 */
#include "filekind.h"

#include "codepage.h"
#include "colortable.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace {

const QByteArray byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

namespace FileKind {

// Eight bytes at a time, as every file opened passes through here whole: a
// byte beyond ASCII is one whose high bit is set.
bool holdsBeyondAscii(QByteArrayView bytes)
{
    constexpr quint64 highBits = 0x8080808080808080;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8)
        if (qFromUnaligned<quint64>(bytes.data() + i) & highBits)
            return true;
    // The last seven bytes or fewer are checked one by one.
    return std::any_of(bytes.begin() + i, bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

bool looksUtf8(QByteArrayView bytes)
{
    return utf8Text(bytes).has_value();
}

std::optional<CodePageText> utf8Text(QByteArrayView bytes)
{
    const bool marked = bytes.startsWith(byteOrderMark);
    // Unmarked pure ASCII reads the same either way, so it is not decoded.
    if (!marked && !holdsBeyondAscii(bytes))
        return std::nullopt;
    // Stateless, the decoder takes the whole input at once, and hasError tells whether any byte
    // was invalid.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(marked ? bytes.sliced(byteOrderMark.size()) : bytes);
    if (utf8.hasError())
        return std::nullopt;
    return CodePageText{CodePage::encode(text), CodePage::unencodableCharacters(text)};
}

EntryCounts countEntries(const ColorTable &table)
{
    EntryCounts counts;
    // The entry count is the length of the Rouge list.
    counts.entries = table.valueCount(ValueList::Rouge);
    // Most files hold only numbers, four to an entry: no entry needs a look.
    const auto numbersOnly = [&table, &counts](ValueList list) {
        return table.valueCount(list) == counts.entries && table.nonNumberValues(list).isEmpty();
    };
    if (std::all_of(valueLists.begin(), valueLists.end(), numbersOnly)) {
        counts.colourEntries = counts.entries;
        return counts;
    }
    for (int n = 0; n < counts.entries; ++n) {
        // A negative plainNumber marks a value that is not a plain number.
        const auto plain = [&table, n](ValueList list) { return table.plainNumber(list, n) >= 0; };
        if (std::all_of(valueLists.begin(), valueLists.end(), plain))
            ++counts.colourEntries;
    }
    return counts;
}

bool looksLikeColourFile(const EntryCounts &counts, qint64 linesIgnored)
{
    if (counts.entries == 0)
        return linesIgnored == 0;
    // Doubling avoids rounding. Ten entries with five colour entries pass (10 >= 10); ten with
    // four do not.
    return 2 * counts.colourEntries >= counts.entries;
}

}  // namespace FileKind
