// libFuzzer target: any bytes, read as a colour file, must leave the value
// lists aligned with the entries, and once a table has been saved, reading the
// saved bytes and saving again must give the same bytes. The same holds
// through files on disk: reading a file and writing the table to a file.

#include "colorreader.h"
#include "colortable.h"
#include "colorwriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder for the files of every run; in memory where the system offers one,
// since every save waits for the disk.
const QTemporaryDir &workFolder()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/kelvra-fuzz-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/kelvra-fuzz-XXXXXX"));
    return folder;
}

// The input as a file: it reads as the same table as in memory, the table
// written to a file holds exactly the bytes the writer builds, and that file
// reads back to the same bytes.
void checkThroughFiles(QByteArrayView input)
{
    const QString inputPath = workFolder().filePath(QStringLiteral("entree.ini"));
    const QString savedPath = workFolder().filePath(QStringLiteral("sortie.ini"));
    QFile inputFile(inputPath);
    if (!inputFile.open(QIODevice::WriteOnly) || inputFile.write(input.data(), input.size()) != input.size()
        || !inputFile.flush())
        violation("writing the input file", inputFile.errorString());
    inputFile.close();

    ColorTable fromFile;
    if (const ReadResult read = readColorFile(inputPath, fromFile); !read.ok)
        violation("reading the input file", read.error);
    checkInvariant(fromFile, "reading the input file");
    ColorTable inMemory;
    readColorText(input, inMemory);
    const QByteArray expected = colorFileBytes(inMemory);
    fromFile.path = savedPath;
    if (const WriteResult written = writeColorFile(fromFile, Unencodable::Replace); !written.ok)
        violation("writing the file", written.error);
    if (fileBytes(savedPath) != expected)
        violation("writing the file", QStringLiteral("the file differs from the text of the table read in memory"));

    ColorTable reread;
    if (const ReadResult read = readColorFile(savedPath, reread); !read.ok)
        violation("reading the written file", read.error);
    if (colorFileBytes(reread) != expected)
        violation("reading the written file", QStringLiteral("saving it again gives other bytes"));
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

    checkThroughFiles(input);
    return 0;
}
