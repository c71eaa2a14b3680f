/*
 * Writes a Scheme as a KDE colour scheme and reads one back line by line into a SchemeBuilder.
 * Export writes the mark comments as "# " lines, puts each section's bracketed header after a
 * blank line, and writes each entry as key=red,green,blue with walk's comments flushed just above
 * it. Import sorts trimmed lines into comments, group headers, key=value pairs and leftovers, and
 * passes each colour with its current group.
 */
#include "kdecolorscheme.h"

#include "colortable.h"

#include <QRegularExpression>

namespace Interchange {

namespace {

// A key holds no "=", no brackets (a key's "[fr]" is its translation) and no
// blanks at its ends, and does not start with "#".
QString kdeKey(const QString &name)
{
    // E.g. " Foo[x]=" becomes "Foo_x__": trimmed, then each "=", "[" and "]" is replaced.
    QString key = name.trimmed();
    for (QChar &c : key)
        if (c == u'=' || c == u'[' || c == u']')
            c = u'_';
    // A leading "_" keeps the key from being empty or read as a comment line.
    if (key.isEmpty() || key.startsWith(u'#') || key.startsWith(u';'))
        key.prepend(u'_');
    return key;
}

std::optional<Colour> kdeColour(const QString &value)
{
    // One to three digits per component and an optional fourth for alpha; blanks are allowed
    // around the commas.
    static const QRegularExpression colour(
        QStringLiteral("^(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})(?:\\s*,\\s*(\\d{1,3}))?$"));
    const QRegularExpressionMatch m = colour.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    const Colour c{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   m.captured(4).isEmpty() ? -1 : m.captured(4).toInt()};
    // Alpha is -1 when absent, so it never fails this test; "300,0,0" is rejected and "10, 20,30"
    // accepted.
    if (qMax(qMax(c.red, c.green), qMax(c.blue, c.alpha)) > 255)
        return std::nullopt;
    return c;
}

}  // namespace

Exported exportKde(const Scheme &scheme)
{
    QStringList lines;
    for (const QString &comment : headerComments(scheme, Format::Kde))
        lines << QStringLiteral("# ") + comment;
    // walk adds its section and entry comments here, not to lines, so they are written next to the
    // key they describe.
    QStringList comments;
    bool renamed = false;
    walk(
        scheme, Format::Kde, comments,
        [&](const SchemeSection &s) {
            if (!s.name.isEmpty())
                lines << QString() << s.name;
        },
        [&](const SchemeSection &, const SchemeEntry &entry) {
            for (const QString &comment : comments)
                lines << QStringLiteral("# ") + comment;
            comments.clear();
            QString value = QStringLiteral("%1,%2,%3")
                                .arg(componentOf(entry.values[0]))
                                .arg(componentOf(entry.values[1]))
                                .arg(componentOf(entry.values[2]));
            // Alpha is written only when nonzero, since 0 means no alpha.
            if (hasAlpha(entry))
                value += u',' + QString::number(componentOf(entry.values[3]));
            renamed = renamed || kdeKey(entry.name) != entry.name;
            lines << kdeKey(entry.name) + u'=' + value;
        });
    // Comments left after the last key, such as those of empty trailing sections, end the file.
    for (const QString &comment : comments)
        lines << QStringLiteral("# ") + comment;
    Exported exported{(lines.join(u'\n') + u'\n').toUtf8(), {}};
    if (renamed)
        exported.unseen << QStringLiteral("des noms qu'une clé KDE ne peut pas tenir (« = », crochets, blancs aux "
                                          "extrémités) y sont changés ; le nom exact est dans les commentaires");
    return exported;
}

Imported importKde(const QStringList &lines)
{
    // True because a KDE value can hold alpha.
    SchemeBuilder builder(true);
    QString group;
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.startsWith(u'#') || text.startsWith(u';')) {
            // The "#" or ";" and the blanks after it are cut off before the mark is looked for.
            builder.comment(text.mid(1).trimmed());
        } else if (text.startsWith(u'[')) {
            group = text;
        } else if (const qsizetype eq = text.indexOf(u'='); eq > 0) {
            const QString key = text.left(eq).trimmed();
            const QString value = text.mid(eq + 1).trimmed();
            if (const auto colour = kdeColour(value))
                builder.colour(group, key, *colour);
            else
                builder.skip(QStringLiteral("clé « %1 »%2 laissée de côté : « %3 » n'est pas une couleur")
                                 .arg(key, group.isEmpty() ? QString() : QStringLiteral(" de ") + group, value));
        } else if (!text.isEmpty()) {
            builder.skip(QStringLiteral("ligne « %1 » laissée de côté : ni groupe, ni clé").arg(text));
        }
    }
    // Keys before any group go to the unnamed section, since group is still empty.
    return std::move(builder).result(ColorTable::defaultHeader());
}

}  // namespace Interchange
