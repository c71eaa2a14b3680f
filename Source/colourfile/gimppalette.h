#pragma once

// GIMP palettes (.gpl): a line of red, green and blue and a name per colour; the
// palette's name is its only section.

#include "interchangescheme.h"

namespace Interchange {

Exported exportGimp(const Scheme &scheme, const QString &title);
// title names the section when the palette has no "Name:" line.
Imported importGimp(const QStringList &lines, const QString &title);

}  // namespace Interchange
