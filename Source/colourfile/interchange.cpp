#include "interchange.h"

#include "codepage.h"
#include "colordiff.h"
#include "colorvalues.h"
#include "readback.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace Interchange {

namespace {

// ---- The document as the formats see it ----

struct SchemeEntry
{
    QString name;
    std::array<QString, 4> values;
};

struct SchemeSection
{
    QString name;  // its header, brackets included; empty for the entries before any section
    QList<SchemeEntry> entries;
};

struct Scheme
{
    QStringList header;  // its lines
    QList<SchemeSection> sections;

    SchemeSection &section(const QString &name)
    {
        for (SchemeSection &s : sections)
            if (s.name == name)
                return s;
        // The entries before any section stand first, as in a file.
        return name.isEmpty() ? *sections.insert(0, SchemeSection{}) : sections.emplaceBack(SchemeSection{name, {}});
    }
};

Scheme schemeOf(const ColorTable &table)
{
    Scheme scheme;
    scheme.header = table.header.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
    const QList<DocumentEntry> entries = documentEntries(table);
    for (qsizetype row = 0; row < table.roots().size(); ++row)
        if (const int position = table.roots()[row]; table.entryNumberAt(position) < 0)
            scheme.section(table.text(position));
    for (const DocumentEntry &entry : entries)
        scheme.section(entry.section).entries << SchemeEntry{entry.name, entry.values};
    return scheme;
}

// Built as the editor builds a document: each node placed at the end of its siblings.
ColorTable tableOf(const Scheme &scheme)
{
    ColorTable table;
    table.header =
        scheme.header.isEmpty() ? QString() : scheme.header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    for (const SchemeSection &section : scheme.sections) {
        int parent = -1;
        if (!section.name.isEmpty()) {
            parent = table.newSection(CodePage::encode(section.name));
            table.placeNode(parent, table.sectionPlace(int(table.roots().size())));
        }
        for (const SchemeEntry &entry : section.entries) {
            const int position = table.newEntry(CodePage::encode(entry.name), entry.values);
            table.placeNode(position, table.entryPlace(parent, int(table.siblingsUnder(parent).size())));
        }
    }
    return table;
}

// ---- The comments that keep what a format cannot hold ----

const QString mark = QStringLiteral("kelvracolor:");
const QString documentKind = QStringLiteral("document");
const QString headerKind = QStringLiteral("en-tête");
const QString sectionKind = QStringLiteral("section");
const QString entryKind = QStringLiteral("entrée");

// A field of a comment: "%", blanks, controls and, in CSS, "*" written as
// the %XX of their UTF-8 bytes; an empty field is a lone "%", which no text
// is written as.
QString encodedField(const QString &text, Format format)
{
    if (text.isEmpty())
        return QStringLiteral("%");
    QString field;
    for (QChar c : text) {
        if (c == u'%' || c.isSpace() || !c.isPrint() || (format == Format::Css && c == u'*'))
            field += QString::fromLatin1(QString(c).toUtf8().toPercentEncoding());
        else
            field += c;
    }
    return field;
}

QString decodedField(const QString &field)
{
    return field == u"%" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(field.toUtf8()));
}

QString commentOf(const QString &kind, const QStringList &fields, Format format)
{
    QString line = mark + kind;
    for (const QString &field : fields)
        line += u' ' + encodedField(field, format);
    return line;
}

// What a format holds: its colour, with or without alpha.
struct Colour
{
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = -1;  // -1: no alpha value
};

// Reads back the comments and the colours in their order, whatever the format.
class SchemeBuilder
{
public:
    explicit SchemeBuilder(bool formatHoldsAlpha) : m_holdsAlpha(formatHoldsAlpha) {}

    // A comment's text, "kelvracolor:" first or not.
    void comment(const QString &text)
    {
        if (!text.startsWith(mark))
            return;
        QStringList fields = text.mid(mark.size()).split(u' ', Qt::SkipEmptyParts);
        const QString kind = fields.isEmpty() ? QString() : fields.takeFirst();
        for (QString &field : fields)
            field = decodedField(field);
        m_commented = true;
        if (kind == headerKind)
            m_scheme.header << fields.value(0);
        else if (kind == sectionKind)
            m_section = m_scheme.section(fields.value(0)).name;
        else if (kind == entryKind && fields.size() == 5)
            m_pending = SchemeEntry{fields[0], {fields[1], fields[2], fields[3], fields[4]}};
    }

    // A colour of the format, named by it and in a section of its making.
    void colour(const QString &section, const QString &name, const Colour &colour)
    {
        if (colour.alpha == 0)
            m_refused << QStringLiteral("« %1 » est entièrement transparente (alpha 0) : un fichier de couleurs ne "
                                        "peut pas la tenir, un alpha de 0 y voulant dire « sans alpha »")
                             .arg(name);
        const QString place = m_pending ? m_section : section;
        SchemeEntry entry = m_pending ? *m_pending : SchemeEntry{name, {}};
        keepOrTake(entry, colour, !m_pending);
        m_pending.reset();
        checkStorable(place, entry.name);
        m_scheme.section(place).entries << entry;
    }

    void skip(const QString &why) { m_skipped << why; }
    void refuse(const QString &why) { m_refused << why; }

    Imported result(const QString &defaultHeader) &&
    {
        if (!m_commented)
            m_scheme.header = defaultHeader.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return {tableOf(m_scheme), m_skipped, m_refused};
    }

private:
    // The comment's values where the colour is still theirs, else the colour's.
    void keepOrTake(SchemeEntry &entry, const Colour &colour, bool uncommented) const
    {
        const int rgb[3] = {colour.red, colour.green, colour.blue};
        for (int i = 0; i < 3; ++i)
            if (uncommented || ColorValues::component(entry.values[size_t(i)]) != rgb[i])
                entry.values[size_t(i)] = QString::number(rgb[i]);
        const int alpha = qMax(colour.alpha, 0);
        if (uncommented || (m_holdsAlpha && ColorValues::component(entry.values[3]) != alpha))
            entry.values[3] = QString::number(alpha);
    }

    void checkStorable(const QString &section, const QString &name)
    {
        if (!section.isEmpty() && !m_checkedSections.contains(section)) {
            m_checkedSections.insert(section);
            if (const QString problem = nameProblem(NodeKind::Section, typedSectionName(section)); !problem.isEmpty())
                m_refused << QStringLiteral("section « %1 » : %2").arg(section, problem);
        }
        if (const QString problem = nameProblem(NodeKind::Entry, name); !problem.isEmpty())
            m_refused << QStringLiteral("nom « %1 » : %2").arg(name, problem);
    }

    bool m_holdsAlpha;
    bool m_commented = false;
    Scheme m_scheme;
    QString m_section;
    std::optional<SchemeEntry> m_pending;
    QSet<QString> m_checkedSections;
    QStringList m_skipped;
    QStringList m_refused;
};

// The comments of a whole scheme, in the order a format writes them, around
// what writeColour writes of each entry.
template<typename WriteSection, typename WriteEntry>
void walk(const Scheme &scheme, Format format, QStringList &lines, WriteSection writeSection, WriteEntry writeEntry)
{
    for (const SchemeSection &section : scheme.sections) {
        writeSection(section);
        if (!section.name.isEmpty())
            lines << commentOf(sectionKind, {section.name}, format);
        for (const SchemeEntry &entry : section.entries) {
            lines << commentOf(
                entryKind, {entry.name, entry.values[0], entry.values[1], entry.values[2], entry.values[3]}, format);
            writeEntry(section, entry);
        }
    }
}

QStringList headerComments(const Scheme &scheme, Format format)
{
    QStringList lines{commentOf(documentKind, {}, format)};
    for (const QString &line : scheme.header)
        lines << commentOf(headerKind, {line}, format);
    return lines;
}

int componentOf(const QString &text)
{
    return ColorValues::component(text);
}

bool hasAlpha(const SchemeEntry &entry)
{
    return componentOf(entry.values[3]) != 0;
}

QString notNumbers(const Scheme &scheme)
{
    for (const SchemeSection &section : scheme.sections)
        for (const SchemeEntry &entry : section.entries)
            for (const QString &value : entry.values)
                if (ColorValues::plainComponent(value) < 0)
                    return QStringLiteral("des valeurs qui ne sont pas des nombres de 0 à 255 (ainsi dans « %1 ») "
                                          "sont écrites arrondies ; le texte exact est dans les commentaires")
                        .arg(entry.name);
    return {};
}

// ---- GIMP palettes ----

Exported exportGimp(const Scheme &scheme, const QString &title)
{
    QStringList lines{QStringLiteral("GIMP Palette"), QStringLiteral("Name: ") + title, QStringLiteral("Columns: 0")};
    QStringList comments = headerComments(scheme, Format::Gimp);
    bool sections = false;
    bool alpha = false;
    walk(
        scheme, Format::Gimp, comments, [&](const SchemeSection &s) { sections = sections || !s.name.isEmpty(); },
        [&](const SchemeSection &, const SchemeEntry &entry) {
            alpha = alpha || hasAlpha(entry);
            for (const QString &comment : comments)
                lines << QStringLiteral("# ") + comment;
            comments.clear();
            lines << QStringLiteral("%1 %2 %3\t%4")
                         .arg(componentOf(entry.values[0]), 3)
                         .arg(componentOf(entry.values[1]), 3)
                         .arg(componentOf(entry.values[2]), 3)
                         .arg(entry.name);
        });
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
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*(.*)$"));
    QString name = title;
    bool started = false;
    for (const QString &line : lines) {
        const QString text = line.trimmed();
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
            name = text.mid(5).trimmed();
        } else if (text.startsWith(u'#')) {
            builder.comment(text.mid(1).trimmed());
        } else if (const QRegularExpressionMatch m = row.match(text); m.hasMatch()) {
            const Colour colour{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), -1};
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

// ---- KDE colour schemes ----

// A key holds no "=", no brackets (a key's "[fr]" is its translation) and no
// blanks at its ends, and does not start with "#".
QString kdeKey(const QString &name)
{
    QString key = name.trimmed();
    for (QChar &c : key)
        if (c == u'=' || c == u'[' || c == u']')
            c = u'_';
    if (key.isEmpty() || key.startsWith(u'#') || key.startsWith(u';'))
        key.prepend(u'_');
    return key;
}

Exported exportKde(const Scheme &scheme)
{
    QStringList lines;
    for (const QString &comment : headerComments(scheme, Format::Kde))
        lines << QStringLiteral("# ") + comment;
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
            if (hasAlpha(entry))
                value += u',' + QString::number(componentOf(entry.values[3]));
            renamed = renamed || kdeKey(entry.name) != entry.name;
            lines << kdeKey(entry.name) + u'=' + value;
        });
    for (const QString &comment : comments)
        lines << QStringLiteral("# ") + comment;
    Exported exported{(lines.join(u'\n') + u'\n').toUtf8(), {}};
    if (renamed)
        exported.unseen << QStringLiteral("des noms qu'une clé KDE ne peut pas tenir (« = », crochets, blancs aux "
                                          "extrémités) y sont changés ; le nom exact est dans les commentaires");
    return exported;
}

std::optional<Colour> kdeColour(const QString &value)
{
    static const QRegularExpression colour(
        QStringLiteral("^(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})(?:\\s*,\\s*(\\d{1,3}))?$"));
    const QRegularExpressionMatch m = colour.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    const Colour c{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   m.captured(4).isEmpty() ? -1 : m.captured(4).toInt()};
    if (qMax(qMax(c.red, c.green), qMax(c.blue, c.alpha)) > 255)
        return std::nullopt;
    return c;
}

Imported importKde(const QStringList &lines)
{
    SchemeBuilder builder(true);
    QString group;
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.startsWith(u'#') || text.startsWith(u';')) {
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
    return std::move(builder).result(ColorTable::defaultHeader());
}

// ---- CSS custom properties ----

// Kebab case a web page can use: accents dropped, lower case, any other
// character a hyphen, none doubled or at the ends.
QString kebab(const QString &text)
{
    QString name;
    for (QChar c : text.normalized(QString::NormalizationForm_D).toLower()) {
        if (c.isMark())
            continue;
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            name += c;
        else if (!name.isEmpty() && !name.endsWith(u'-'))
            name += u'-';
    }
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

// A number of rgb(): 0 to 255, or a percentage of 255.
std::optional<int> cssComponent(const QString &text)
{
    bool ok = false;
    const bool percent = text.endsWith(u'%');
    const double value = (percent ? text.chopped(1) : text).toDouble(&ok);
    if (!ok || value < 0 || value > (percent ? 100 : 255))
        return std::nullopt;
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
    const QString value = named.value(text.toLower(), text);
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (!hex.match(value).hasMatch())
        return cssFunction(value);
    QString digits = value.mid(1);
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
            if (text.mid(i, 2) == u"/*") {
                const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
                m_builder.comment(text.mid(i + 2, (end < 0 ? text.size() : end) - i - 2).trimmed());
                i = end < 0 ? text.size() : end + 1;
            } else if (text[i] == u'{') {
                m_selector = m_buffer.trimmed();
                m_buffer.clear();
            } else if (text[i] == u';' || text[i] == u'}') {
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

Imported importCss(const QString &text)
{
    SchemeBuilder builder(true);
    CssReader(builder).read(text);
    return std::move(builder).result(ColorTable::defaultHeader());
}

}  // namespace

std::optional<Format> formatNamed(const QString &name)
{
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
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (Format format : {Format::Gimp, Format::Kde, Format::Css})
        if (suffix == suffixOf(format))
            return format;
    const QString text = QString::fromUtf8(bytes);
    if (text.trimmed().startsWith(u"GIMP Palette"))
        return Format::Gimp;
    static const QRegularExpression kdeGroup(QStringLiteral("^\\s*\\[(Colors:|General\\]|KDE\\])"),
                                             QRegularExpression::MultilineOption);
    if (kdeGroup.match(text).hasMatch())
        return Format::Kde;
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
    if (format == Format::Css)
        return importCss(text);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    return format == Format::Gimp ? importGimp(lines, title) : importKde(lines);
}

}  // namespace Interchange
