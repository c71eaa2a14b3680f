#pragma once

// Colour schemes in other programs' formats, each with its reader and
// writer: GIMP palettes (.gpl), KDE colour schemes (.colors) and CSS custom
// properties. What a format cannot hold (sections, alpha, exact names, the
// header) is kept in comments of its own, "kelvracolor:" and a line of
// fields, which the reader takes back, so that a scheme exported and imported
// again is the same document. A comment stands for the colour that follows
// it; where another program changed that colour, the colour counts.
//
// Alpha: in a colour file an alpha of 0 means "no alpha". An entry without
// alpha is written as an opaque colour without an alpha value, and a colour
// without an alpha value is read as an entry without alpha; a fully
// transparent colour, which a colour file cannot hold, is refused.

#include "interchangebasics.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Interchange {

// The format named "gpl", "kde" or "css".
std::optional<Format> formatNamed(const QString &name);

// The extension of the format's files, without its dot: "gpl", "colors", "css".
QString suffixOf(Format format);
// The format of a file by its name's extension, or by its content when the
// extension names none of them: a first line "GIMP Palette", a KDE group such
// as "[Colors:Window]", or a CSS custom property "--name:".
std::optional<Format> formatOfFile(const QString &fileName, QByteArrayView bytes);

// The table in the format; title names a GIMP palette.
Exported exportTable(const ColorTable &table, Format format, const QString &title);

// Reads text in the format (UTF-8); title names the section of a GIMP palette
// that has no "Name:" line, as GIMP names it after its file.
Imported importText(QByteArrayView bytes, Format format, const QString &title);

}  // namespace Interchange
