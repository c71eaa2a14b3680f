#pragma once

// The colour files' code page: turning their bytes into text and back, and
// telling which characters it cannot hold.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Colour files are one byte per character in Windows-1252. Every byte value
// converts to a character and back unchanged, the five bytes the code page
// leaves undefined included.
namespace CodePage {

QString decode(QByteArrayView bytes);

// The characters of text that the code page cannot hold, each listed once, in
// order of appearance; empty when the whole text can be written.
QString unencodableCharacters(QStringView text);

// Encodes text; characters the code page cannot hold become "?".
QByteArray encode(QStringView text);

}  // namespace CodePage
