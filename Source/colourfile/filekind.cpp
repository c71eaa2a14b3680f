#include "filekind.h"

#include "codepage.h"
#include "colortable.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray byteOrderMark = "\xEF\xBB\xBF";

bool beyondAscii(char c)
{
    return uchar(c) >= 0x80;
}

bool bytesBeyondAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), beyondAscii);
}

bool textBeyondAscii(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
}

}  // namespace

namespace FileKind {

bool holdsBeyondAscii(const ColorTable &table)
{
    if (textBeyondAscii(table.header))
        return true;
    for (int position = 0; position < table.nodeCount(); ++position)
        if (bytesBeyondAscii(table.textBytes(position)))
            return true;
    for (ValueList list : valueLists) {
        const QList<QString> texts = table.nonNumberValues(list);
        if (std::any_of(texts.begin(), texts.end(), textBeyondAscii))
            return true;
    }
    return false;
}

bool looksUtf8(QByteArrayView bytes)
{
    if (!bytes.startsWith(byteOrderMark) && !bytesBeyondAscii(bytes))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);  // decoding happens here, where the result is taken
    return !utf8.hasError();
}

CodePageText fromUtf8(QByteArrayView bytes)
{
    if (bytes.startsWith(byteOrderMark))
        bytes = bytes.sliced(byteOrderMark.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return {CodePage::encode(text), CodePage::unencodableCharacters(text)};
}

EntryCounts countEntries(const ColorTable &table)
{
    EntryCounts counts;
    counts.entries = table.valueCount(ValueList::Rouge);
    for (int n = 0; n < counts.entries; ++n) {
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
    return 2 * counts.colourEntries >= counts.entries;
}

}  // namespace FileKind
