/*
 * Writes a scheme as a GIMP palette and reads one back into a scheme. Export walks the sections
 * and entries, writing pending comments before each colour row and after the last one. It then
 * lists what GIMP cannot show. Import reads line by line after a required header, and the latest
 * "Name:" names the section of the colours that follow it.
 */
#include "gimppalette.h"

#include "colortable.h"

#include <QRegularExpression>

namespace Interchange {

Exported exportGimp(const Scheme &scheme, const QString &title)
{
    QStringList lines{QStringLiteral("GIMP Palette"), QStringLiteral("Name: ") + title, QStringLiteral("Columns: 0")};
    QStringList comments = headerComments(scheme, Format::Gimp);
    bool sections = false;
    bool alpha = false;
    // The section callback only records whether any section has a name; the entry callback writes
    // rows.
    walk(
        scheme, Format::Gimp, comments, [&](const SchemeSection &s) { sections = sections || !s.name.isEmpty(); },
        [&](const SchemeSection &, const SchemeEntry &entry) {
            alpha = alpha || hasAlpha(entry);
            // Comments pending when an entry comes are written just above its row, then emptied.
            for (const QString &comment : comments)
                lines << QStringLiteral("# ") + comment;
            comments.clear();
            // A field width of 3 right-aligns each component, so 7 becomes "  7"; a tab separates
            // the name.
            lines << QStringLiteral("%1 %2 %3\t%4")
                         .arg(componentOf(entry.values[0]), 3)
                         .arg(componentOf(entry.values[1]), 3)
                         .arg(componentOf(entry.values[2]), 3)
                         .arg(entry.name);
        });
    // Comments left after the last entry close the file.
    for (const QString &comment : comments)
        lines << QStringLiteral("# ") + comment;
    Exported exported{(lines.join(u'\n') + u'\n').toUtf8(), {}};
    if (sections)
        exported.unseen << QStringLiteral("GIMP ne voit pas les sections : elles sont gardées dans les commentaires");
    if (alpha)
        exported.unseen << QStringLiteral("GIMP ne voit pas l'alpha : il est gardé dans les commentaires");
    return exported;
}

Imported importGimp(const QStringList &lines, const QString &title)
{
    SchemeBuilder builder(false);
    // The three colour fields take digits only, and the rest of the line is the name, possibly
    // empty.
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*(.*)$"));
    QString name = title;
    bool started = false;
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        // Blank lines before the header are skipped. The first other line must be the header, or
        // the whole import is refused and reading stops.
        if (!started) {
            if (text.isEmpty())
                continue;
            if (text != u"GIMP Palette") {
                builder.refuse(
                    QStringLiteral("ce n'est pas une palette GIMP : sa première ligne n'est pas « GIMP Palette »"));
                break;
            }
            started = true;
        } else if (text.startsWith(QStringLiteral("Name:"))) {
            // "Name:" is five characters; a later Name line renames the section for the rows after
            // it.
            name = text.mid(5).trimmed();
        } else if (text.startsWith(u'#')) {
            builder.comment(text.mid(1).trimmed());
        } else if (const QRegularExpressionMatch m = row.match(text); m.hasMatch()) {
            // Alpha is -1, since a GIMP row carries none.
            const Colour colour{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), -1};
            // The pattern admits no minus sign, so only the upper bound needs checking.
            if (colour.red > 255 || colour.green > 255 || colour.blue > 255)
                builder.skip(QStringLiteral("ligne « %1 » laissée de côté : une valeur dépasse 255").arg(text));
            else
                builder.colour(u'[' + name + u']', m.captured(4).isEmpty() ? QStringLiteral("Sans nom") : m.captured(4),
                               colour);
        } else if (!text.isEmpty() && !text.startsWith(QStringLiteral("Columns:"))) {
            builder.skip(QStringLiteral("ligne « %1 » laissée de côté : ce n'est pas une couleur").arg(text));
        }
    }
    return std::move(builder).result(ColorTable::defaultHeader());
}

}  // namespace Interchange
