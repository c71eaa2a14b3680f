/*
 * Converts between a colour scheme and CSS custom properties. Export walks the scheme and writes
 * one ":root" rule with a "--name: #hex;" line per entry, turning header and entry comments into
 * CSS comments. Import scans the text one character at a time, splitting on braces and semicolons.
 * It turns each "--" declaration whose value parses as a colour into an entry of a section named
 * after its rule's selector, and reports other declarations to the builder as skipped.
 */
#include "csscustomproperties.h"

#include "colortable.h"
#include "readback.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace Interchange {

namespace {

// Kebab case a web page can use: accents dropped, lower case, any other
// character a hyphen, none doubled or at the ends.
QString kebab(const QString &text)
{
    QString name;
    // Decomposition splits "ê" into "e" plus a combining mark, which is then dropped, so "Fenêtre
    // Bleue" gives "fenetre-bleue"; letters with no ASCII base, such as "æ", become hyphens.
    for (QChar c : text.normalized(QString::NormalizationForm_D).toLower()) {
        if (c.isMark())
            continue;
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            name += c;
        else if (!name.isEmpty() && !name.endsWith(u'-'))
            name += u'-';
    }
    // Only a trailing hyphen can remain here, since leading and doubled ones are never added.
    while (name.endsWith(u'-'))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("couleur") : name;
}

QString cssHex(const SchemeEntry &entry)
{
    QString hex(1, u'#');
    const int count = hasAlpha(entry) ? 4 : 3;
    for (int i = 0; i < count; ++i)
        hex += QString::number(componentOf(entry.values[size_t(i)]), 16).rightJustified(2, u'0');
    return hex;
}

// A number of rgb(): 0 to 255, or a percentage of 255.
std::optional<int> cssComponent(const QString &text)
{
    bool ok = false;
    const bool percent = text.endsWith(u'%');
    const double value = (percent ? text.chopped(1) : text).toDouble(&ok);
    if (!ok || value < 0 || value > (percent ? 100 : 255))
        return std::nullopt;
    // A percentage is scaled to 255: "50%" gives 127.5, rounded to 128.
    return int(std::lround(percent ? value * 2.55 : value));
}

// An alpha of rgb(): 0 to 1, or a percentage; any alpha above 0 stays above 0.
std::optional<int> cssAlpha(const QString &text)
{
    bool ok = false;
    const bool percent = text.endsWith(u'%');
    const double value = (percent ? text.chopped(1) : text).toDouble(&ok) / (percent ? 100 : 1);
    if (!ok || value < 0 || value > 1)
        return std::nullopt;
    // 0.001 would round to 0, so qMax keeps it at 1 and a barely visible colour does not become
    // fully transparent.
    return value > 0 ? qMax(1, int(std::lround(value * 255))) : 0;
}

std::optional<Colour> cssFunction(const QString &value)
{
    static const QRegularExpression function(QStringLiteral("^rgba?\\((.*)\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = function.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    const QStringList parts =
        m.captured(1).split(QRegularExpression(QStringLiteral("\\s*[,/]\\s*|\\s+")), Qt::SkipEmptyParts);
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    const auto r = cssComponent(parts[0]), g = cssComponent(parts[1]), b = cssComponent(parts[2]);
    // Without a fourth part the alpha is -1, the same value the hex path gives for six digits.
    const auto a = parts.size() == 4 ? cssAlpha(parts[3]) : std::optional<int>(-1);
    if (!r || !g || !b || !a)
        return std::nullopt;
    return Colour{*r, *g, *b, *a};
}

std::optional<Colour> cssColour(const QString &text)
{
    static const QHash<QString, QString> named = {
        {"black", "#000000"},   {"silver", "#c0c0c0"}, {"gray", "#808080"},         {"grey", "#808080"},
        {"white", "#ffffff"},   {"maroon", "#800000"}, {"red", "#ff0000"},          {"purple", "#800080"},
        {"fuchsia", "#ff00ff"}, {"green", "#008000"},  {"lime", "#00ff00"},         {"olive", "#808000"},
        {"yellow", "#ffff00"},  {"navy", "#000080"},   {"blue", "#0000ff"},         {"teal", "#008080"},
        {"aqua", "#00ffff"},    {"orange", "#ffa500"}, {"transparent", "#00000000"}};
    // A known colour name, in any case, becomes its hex form; any other text passes through
    // unchanged.
    const QString value = named.value(text.toLower(), text);
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (!hex.match(value).hasMatch())
        return cssFunction(value);
    QString digits = value.mid(1);
    // Short forms double each digit: "#f80" becomes "ff8800" and "#f808" becomes "ff880088", so
    // only eight digits carry an alpha.
    if (digits.size() <= 4) {
        QString doubled;
        for (QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    }
    const auto byte = [&](int i) { return digits.mid(2 * i, 2).toInt(nullptr, 16); };
    return Colour{byte(0), byte(1), byte(2), digits.size() == 8 ? byte(3) : -1};
}

class CssReader
{
public:
    explicit CssReader(SchemeBuilder &builder) : m_builder(builder) {}

    void read(const QString &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Comments are checked first, so a brace or semicolon inside one does not split a
            // declaration; an unclosed comment runs to the end of the text.
            if (text.mid(i, 2) == u"/*") {
                const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
                m_builder.comment(text.mid(i + 2, (end < 0 ? text.size() : end) - i - 2).trimmed());
                i = end < 0 ? text.size() : end + 1;
            } else if (text[i] == u'{') {
                m_selector = m_buffer.trimmed();
                m_buffer.clear();
            } else if (text[i] == u';' || text[i] == u'}') {
                // A closing brace also ends a declaration, so one written without a final
                // semicolon is still read; an empty buffer is ignored by declaration().
                declaration(m_buffer.trimmed());
                m_buffer.clear();
            } else {
                m_buffer += text[i];
            }
        }
    }

private:
    void declaration(const QString &text)
    {
        const qsizetype colon = text.indexOf(u':');
        if (text.isEmpty() || colon < 0)
            return;
        const QString property = text.left(colon).trimmed();
        const QString value = text.mid(colon + 1).trimmed();
        if (!property.startsWith(QStringLiteral("--"))) {
            m_builder.skip(QStringLiteral("propriété « %1 » laissée de côté : seules les propriétés personnalisées "
                                          "« --nom » sont lues")
                               .arg(property));
        } else if (const auto colour = cssColour(value)) {
            // The section is the selector in brackets and the entry name drops the leading "--",
            // so "--fond" in ":root" becomes "fond" in "[:root]".
            m_builder.colour(u'[' + m_selector + u']', property.mid(2), *colour);
        } else {
            m_builder.skip(
                QStringLiteral("propriété « %1 » laissée de côté : « %2 » n'est pas une couleur").arg(property, value));
        }
    }

    SchemeBuilder &m_builder;
    QString m_selector;
    QString m_buffer;
};

}  // namespace

Exported exportCss(const Scheme &scheme)
{
    QStringList lines;
    for (const QString &comment : headerComments(scheme, Format::Css))
        lines << QStringLiteral("/* ") + comment + QStringLiteral(" */");
    lines << QStringLiteral(":root {");
    QStringList comments;
    QSet<QString> used;
    walk(
        scheme, Format::Css, comments, [](const SchemeSection &) {},
        [&](const SchemeSection &section, const SchemeEntry &entry) {
            for (const QString &comment : comments)
                lines << QStringLiteral("  /* ") + comment + QStringLiteral(" */");
            comments.clear();
            const QString base = kebab(typedSectionName(section.name) + u' ' + entry.name);
            QString name = base;
            // Names that collide get a numeric suffix: a second "fond" becomes "fond-2", and a
            // third becomes "fond-3".
            for (int n = 2; used.contains(name); ++n)
                name = base + u'-' + QString::number(n);
            used.insert(name);
            lines << QStringLiteral("  --%1: %2;").arg(name, cssHex(entry));
        });
    for (const QString &comment : comments)
        lines << QStringLiteral("  /* ") + comment + QStringLiteral(" */");
    lines << QStringLiteral("}");
    return {(lines.join(u'\n') + u'\n').toUtf8(),
            {QStringLiteral("les noms CSS sont en kebab-case, sans accents ni sections ; les noms exacts et les "
                            "sections sont dans les commentaires")}};
}

Imported importCss(const QString &text)
{
    SchemeBuilder builder(true);
    CssReader(builder).read(text);
    return std::move(builder).result(ColorTable::defaultHeader());
}

}  // namespace Interchange
