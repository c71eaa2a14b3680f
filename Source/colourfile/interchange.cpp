/*
 * Picks among the GIMP, KDE and CSS interchange formats and hands export and import to each
 * format's own code. A format comes from its short name, or, for a file, from its suffix and
 * failing that from a look at its text. Export also adds the scheme's note on values that are not
 * numbers to what the target cannot show.
 */
#include "interchange.h"

#include "csscustomproperties.h"
#include "gimppalette.h"
#include "interchangescheme.h"
#include "kdecolorscheme.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace Interchange {

std::optional<Format> formatNamed(const QString &name)
{
    // The keys are the short names. "colors", KDE's suffix, is not among them and gives none.
    static const QHash<QString, Format> formats = {{QStringLiteral("gpl"), Format::Gimp},
                                                   {QStringLiteral("kde"), Format::Kde},
                                                   {QStringLiteral("css"), Format::Css}};
    const auto found = formats.constFind(name);
    return found == formats.constEnd() ? std::nullopt : std::optional(*found);
}

QString suffixOf(Format format)
{
    return format == Format::Gimp ? QStringLiteral("gpl")
        : format == Format::Kde   ? QStringLiteral("colors")
                                  : QStringLiteral("css");
}

std::optional<Format> formatOfFile(const QString &fileName, QByteArrayView bytes)
{
    // The suffix is compared in lower case, so "Palette.GPL" is GIMP, and it is checked before any
    // content.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (Format format : {Format::Gimp, Format::Kde, Format::Css})
        if (suffix == suffixOf(format))
            return format;
    const QString text = QString::fromUtf8(bytes);
    if (text.trimmed().startsWith(u"GIMP Palette"))
        return Format::Gimp;
    // Tests run in order GIMP, KDE, CSS, so a text that matches several gets the first.
    // MultilineOption lets any line starting with [Colors:, [General] or [KDE] match.
    static const QRegularExpression kdeGroup(QStringLiteral("^\\s*\\[(Colors:|General\\]|KDE\\])"),
                                             QRegularExpression::MultilineOption);
    if (kdeGroup.match(text).hasMatch())
        return Format::Kde;
    // A property such as "--accent: #fff" counts when "--" opens the text or follows ";", "{" or
    // whitespace.
    static const QRegularExpression customProperty(QStringLiteral("(^|[;{\\s])--[\\w-]+\\s*:"));
    if (customProperty.match(text).hasMatch())
        return Format::Css;
    return std::nullopt;
}

Exported exportTable(const ColorTable &table, Format format, const QString &title)
{
    const Scheme scheme = schemeOf(table);
    Exported exported = format == Format::Gimp ? exportGimp(scheme, title)
        : format == Format::Kde                ? exportKde(scheme)
                                               : exportCss(scheme);
    if (const QString rounded = notNumbers(scheme); !rounded.isEmpty())
        exported.unseen << rounded;
    return exported;
}

Imported importText(QByteArrayView bytes, Format format, const QString &title)
{
    const QString text = QString::fromUtf8(bytes);
    // CSS is parsed as one text, not as lines.
    if (format == Format::Css)
        return importCss(text);
    // "\r\n" is tried first, so a CRLF ending counts as one break rather than two with an empty
    // line between.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Any format other than GIMP goes to the KDE reader.
    return format == Format::Gimp ? importGimp(lines, title) : importKde(lines);
}

}  // namespace Interchange
