#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class ColorTable;

// What kind of file was opened: text written in UTF-8 rather than in the
// colour files' code page, and files that are no colour file at all (another
// program's settings, a binary file). Opening asks or warns on these before
// the user edits the file.
namespace FileKind {

// Whether bytes hold one beyond ASCII: only a file that does can be UTF-8
// text that reads wrong.
bool holdsBeyondAscii(QByteArrayView bytes);

// Bytes that are all valid UTF-8 and either start with a UTF-8 byte-order
// mark or hold characters beyond ASCII. A mark before bytes that are no
// UTF-8 is a stray one on a code-page file, which reading skips.
bool looksUtf8(QByteArrayView bytes);

// A UTF-8 file's text in the code page, its byte-order mark dropped, ready
// for the ordinary reading. What the code page cannot hold becomes "?", and
// those characters are listed, each once.
struct CodePageText
{
    QByteArray bytes;
    QString unencodable;
};
// The text of bytes that look like UTF-8, decoded once; none for others.
std::optional<CodePageText> utf8Text(QByteArrayView bytes);

// Entries, and those whose four values are each a number from "0" to "255".
struct EntryCounts
{
    qint64 entries = 0;
    qint64 colourEntries = 0;
};
EntryCounts countEntries(const ColorTable &table);

// A colour file has at least half of its entries with four values from 0 to
// 255. One without entries is still one unless reading ignored some of its
// lines: a file holding only a header or sections (as a new file of this
// program) or nothing at all is an empty colour file, while a binary file or
// a text of another kind has lines of no kind.
bool looksLikeColourFile(const EntryCounts &counts, qint64 linesIgnored);

}  // namespace FileKind
