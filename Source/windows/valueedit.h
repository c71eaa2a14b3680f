#pragma once

#include "channels.h"

#include <QList>
#include <QString>

// A text the user gave one value list of the current entry.
struct ValueEdit
{
    ValueList list;
    QString text;
};
