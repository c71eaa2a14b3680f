#pragma once

// What the interchange formats share: the document as they see it (a header
// and sections of named entries), and the "kelvracolor:" comments that keep
// what a format cannot hold. Every format writes its scheme through walk() and
// reads it back through a SchemeBuilder, so that the comments mean the same
// in all of them.

#include "interchangebasics.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace Interchange {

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

    // The section of that name, added when there is none yet.
    SchemeSection &section(const QString &name);
};

Scheme schemeOf(const ColorTable &table);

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
    void comment(const QString &text);
    // A colour of the format, named by it and in a section of its making.
    void colour(const QString &section, const QString &name, const Colour &colour);

    void skip(const QString &why) { m_skipped << why; }
    void refuse(const QString &why) { m_refused << why; }

    Imported result(const QString &defaultHeader) &&;

private:
    void keepOrTake(SchemeEntry &entry, const Colour &colour, bool uncommented) const;
    void checkStorable(const QString &section, const QString &name);

    bool m_holdsAlpha;
    bool m_commented = false;
    Scheme m_scheme;
    QString m_section;
    std::optional<SchemeEntry> m_pending;
    QSet<QString> m_checkedSections;
    QStringList m_skipped;
    QStringList m_refused;
};

// The comments of a whole scheme, in the order a format writes them, added to
// lines around what writeSection and writeEntry write of each section and entry.
using WriteSection = std::function<void(const SchemeSection &)>;
using WriteEntry = std::function<void(const SchemeSection &, const SchemeEntry &)>;
void walk(const Scheme &scheme, Format format, QStringList &lines, const WriteSection &writeSection,
          const WriteEntry &writeEntry);
// The comments that open a scheme: the document's mark and its header's lines.
QStringList headerComments(const Scheme &scheme, Format format);

// A value text as a component, 0 to 255.
int componentOf(const QString &text);
bool hasAlpha(const SchemeEntry &entry);
// What an export says of values that are not plain numbers; empty when there are none.
QString notNumbers(const Scheme &scheme);

}  // namespace Interchange
