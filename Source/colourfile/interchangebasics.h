#pragma once
// What the interchange formats and their public header speak of: the formats,
// and what an export and an import give. Below the formats' units and the header.
#include "colortable.h"

#include <QByteArray>
#include <QStringList>

namespace Interchange {

enum class Format { Gimp, Kde, Css };

struct Exported
{
    QByteArray bytes;    // UTF-8
    QStringList unseen;  // what the other program will not see, in French
};

struct Imported
{
    ColorTable table;
    QStringList skipped;  // what was left aside: keys and values that are no colour
    QStringList refused;  // what a colour file cannot hold: nothing should be written
};

}  // namespace Interchange
