// libFuzzer target: any bytes, read as a colour file, must leave the value
// lists aligned with the entries, and once a table has been saved, reading the
// saved bytes and saving again must give the same bytes.

#include "colorreader.h"
#include "colortable.h"
#include "colorwriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void violation(const char *stage, const QString &what)
{
    std::fprintf(stderr, "\n*** colour file property broken after %s: %s\n", stage, qPrintable(what));
    std::abort();
}

// Every entry node's number n has an item n in all four lists, entry numbers
// are used once each, and the lists hold exactly one item per entry read.
void checkInvariant(const ColorTable &table, const char *stage)
{
    const int listLength = table.valueCount(ValueList::Rouge);
    for (ValueList list : {ValueList::Vert, ValueList::Bleu, ValueList::Alpha})
        if (table.valueCount(list) != listLength)
            violation(stage, QStringLiteral("value lists of different lengths (%1 red, %2 in list %3)")
                                 .arg(listLength).arg(table.valueCount(list)).arg(int(list)));
    std::vector<bool> used(size_t(listLength), false);
    int entries = 0;
    for (int position = 0; position < table.nodeCount(); ++position) {
        const ColorTable::Node &node = table.node(position);
        if (!node.isEntry())
            continue;
        const int n = node.entryNumber;
        if (n >= listLength)
            violation(stage, QStringLiteral("entry %1 (\"%2\") has no values; the lists hold %3")
                                 .arg(n).arg(table.text(position)).arg(listLength));
        if (used[size_t(n)])
            violation(stage, QStringLiteral("entry number %1 is used twice").arg(n));
        used[size_t(n)] = true;
        ++entries;
    }
    if (entries != listLength)
        violation(stage, QStringLiteral("%1 entries read but %2 items in each value list").arg(entries).arg(listLength));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    ColorTable table;
    readColorText(input, table);
    checkInvariant(table, "reading the input");

    const QByteArray saved = colorFileBytes(table);
    ColorTable reread;
    readColorText(saved, reread);
    checkInvariant(reread, "reading the saved bytes");

    const QByteArray savedAgain = colorFileBytes(reread);
    if (savedAgain != saved)
        violation("saving again", QStringLiteral("the bytes changed:\n--- first save\n%1\n--- second save\n%2")
                                      .arg(QString::fromLatin1(saved.toPercentEncoding(" \r\n=,[]#\"")),
                                           QString::fromLatin1(savedAgain.toPercentEncoding(" \r\n=,[]#\""))));
    return 0;
}
