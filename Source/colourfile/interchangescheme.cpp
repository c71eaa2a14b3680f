/*
 * Converts between a ColorTable and the flat Scheme the interchange formats write, and carries the
 * "kelvracolor:" comments between the two. On export, schemeOf flattens the table, then
 * headerComments and walk interleave the comments with what a format writes of each section and
 * entry. On import, a format feeds a SchemeBuilder its comments and colours in file order. An
 * entry comment waits in m_pending for the next colour, which decides whether the comment's values
 * or the colour's numbers are kept, and result() rebuilds a table with tableOf.
 */
#include "interchangescheme.h"

#include "codepage.h"
#include "colordiff.h"
#include "colorvalues.h"
#include "readback.h"

#include <QRegularExpression>

namespace Interchange {

namespace {

// A comment is this mark with its kind glued on, no blank between, then blank-separated fields,
// e.g. "kelvracolor:section [Colors:Window]".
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
    // Fields are split on blanks with empty parts dropped, so an empty field needs a visible
    // token; "%" itself encodes as "%25", so a lone "%" cannot come from text.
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

// Built as the editor builds a document: each node placed at the end of its siblings.
ColorTable tableOf(const Scheme &scheme)
{
    ColorTable table;
    // Each header line is ended by CRLF, the last one too; an empty header stays empty.
    table.header =
        scheme.header.isEmpty() ? QString() : scheme.header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    for (const SchemeSection &section : scheme.sections) {
        // Entries of the unnamed section get no section node: parent -1 puts them at the top
        // level.
        int parent = -1;
        if (!section.name.isEmpty()) {
            parent = table.newSection(CodePage::encode(section.name));
            // The place index equals the current count, so each node goes after its siblings and
            // file order is kept.
            table.placeNode(parent, table.sectionPlace(int(table.roots().size())));
        }
        for (const SchemeEntry &entry : section.entries) {
            const int position = table.newEntry(CodePage::encode(entry.name), entry.values);
            table.placeNode(position, table.entryPlace(parent, int(table.siblingsUnder(parent).size())));
        }
    }
    return table;
}

}  // namespace

SchemeSection &Scheme::section(const QString &name)
{
    // Lookup is by exact name, first match. The unnamed section is inserted at index 0 and a named
    // one appended.
    for (SchemeSection &s : sections)
        if (s.name == name)
            return s;
    // The entries before any section stand first, as in a file.
    return name.isEmpty() ? *sections.insert(0, SchemeSection{}) : sections.emplaceBack(SchemeSection{name, {}});
}

Scheme schemeOf(const ColorTable &table)
{
    Scheme scheme;
    // Any line ending splits the header, and empty lines are dropped.
    scheme.header = table.header.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
    const QList<DocumentEntry> entries = documentEntries(table);
    // Sections are made first from the top-level nodes that are not entries, so empty sections
    // survive and sections keep the table's order.
    for (qsizetype row = 0; row < table.roots().size(); ++row)
        if (const int position = table.roots()[row]; table.entryNumberAt(position) < 0)
            scheme.section(table.text(position));
    // Entries with an empty section name land in the unnamed section, which section() puts first.
    for (const DocumentEntry &entry : entries)
        scheme.section(entry.section).entries << SchemeEntry{entry.name, entry.values};
    return scheme;
}

void SchemeBuilder::comment(const QString &text)
{
    // Ordinary comments of the other program are ignored and do not count as commented.
    if (!text.startsWith(mark))
        return;
    QStringList fields = text.mid(mark.size()).split(u' ', Qt::SkipEmptyParts);
    const QString kind = fields.isEmpty() ? QString() : fields.takeFirst();
    for (QString &field : fields)
        field = decodedField(field);
    // Any marked comment counts, the "document" one included, so result() keeps the header read
    // from comments even when it is empty.
    m_commented = true;
    if (kind == headerKind)
        m_scheme.header << fields.value(0);
    else if (kind == sectionKind)
        m_section = m_scheme.section(fields.value(0)).name;
    else if (kind == entryKind && fields.size() == 5)
        m_pending = SchemeEntry{fields[0], {fields[1], fields[2], fields[3], fields[4]}};
}

void SchemeBuilder::colour(const QString &section, const QString &name, const Colour &colour)
{
    if (colour.alpha == 0)
        m_refused << QStringLiteral("« %1 » est entièrement transparente (alpha 0) : un fichier de couleurs ne "
                                    "peut pas la tenir, un alpha de 0 y voulant dire « sans alpha »")
                         .arg(name);
    // A commented entry goes to the section of the last section comment, not to the group the
    // format reports; with no section comment yet, that is the unnamed section.
    const QString place = m_pending ? m_section : section;
    SchemeEntry entry = m_pending ? *m_pending : SchemeEntry{name, {}};
    // With no entry comment, all four values come from the colour; otherwise keepOrTake decides
    // each value on its own.
    keepOrTake(entry, colour, !m_pending);
    m_pending.reset();
    checkStorable(place, entry.name);
    m_scheme.section(place).entries << entry;
}

Imported SchemeBuilder::result(const QString &defaultHeader) &&
{
    // Only a file with no marked comment at all gets the default header.
    if (!m_commented)
        m_scheme.header = defaultHeader.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return {tableOf(m_scheme), m_skipped, m_refused};
}

// The comment's values where the colour is still theirs, else the colour's.
void SchemeBuilder::keepOrTake(SchemeEntry &entry, const Colour &colour, bool uncommented) const
{
    // A commented value is kept while it still gives the colour's component; e.g. comment "200"
    // and red 200 keep "200", while red 201, changed elsewhere, gives "201".
    const int rgb[3] = {colour.red, colour.green, colour.blue};
    for (int i = 0; i < 3; ++i)
        if (uncommented || ColorValues::component(entry.values[size_t(i)]) != rgb[i])
            entry.values[size_t(i)] = QString::number(rgb[i]);
    // An alpha of -1, "no alpha value", becomes 0. A format that holds no alpha keeps the
    // commented alpha as it is.
    const int alpha = qMax(colour.alpha, 0);
    if (uncommented || (m_holdsAlpha && ColorValues::component(entry.values[3]) != alpha))
        entry.values[3] = QString::number(alpha);
}

void SchemeBuilder::checkStorable(const QString &section, const QString &name)
{
    // Each section's name is checked once per builder, however many entries it holds.
    if (!section.isEmpty() && !m_checkedSections.contains(section)) {
        m_checkedSections.insert(section);
        if (const QString problem = nameProblem(NodeKind::Section, typedSectionName(section)); !problem.isEmpty())
            m_refused << QStringLiteral("section « %1 » : %2").arg(section, problem);
    }
    // Entry names are checked at every colour, so a bad name is reported each time it occurs.
    if (const QString problem = nameProblem(NodeKind::Entry, name); !problem.isEmpty())
        m_refused << QStringLiteral("nom « %1 » : %2").arg(name, problem);
}

void walk(const Scheme &scheme, Format format, QStringList &lines, const WriteSection &writeSection,
          const WriteEntry &writeEntry)
{
    for (const SchemeSection &section : scheme.sections) {
        // writeSection runs before the section comment is added to lines, and each entry comment
        // comes before writeEntry, so a comment always stands before the colour it describes.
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
    // This field-less comment marks the file as commented even when the header is empty.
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
    // An alpha value of 0, or one that component reads as 0, means no alpha.
    return componentOf(entry.values[3]) != 0;
}

QString notNumbers(const Scheme &scheme)
{
    // Reports only the first entry holding a value that plainComponent rejects, in one message.
    for (const SchemeSection &section : scheme.sections)
        for (const SchemeEntry &entry : section.entries)
            for (const QString &value : entry.values)
                if (ColorValues::plainComponent(value) < 0)
                    return QStringLiteral("des valeurs qui ne sont pas des nombres de 0 à 255 (ainsi dans « %1 ») "
                                          "sont écrites arrondies ; le texte exact est dans les commentaires")
                        .arg(entry.name);
    return {};
}

}  // namespace Interchange
