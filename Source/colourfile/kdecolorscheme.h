#pragma once

// KDE colour schemes (.colors): groups of keys whose values are "red,green,blue"
// with an optional alpha.

#include "interchangescheme.h"

namespace Interchange {

Exported exportKde(const Scheme &scheme);
Imported importKde(const QStringList &lines);

}  // namespace Interchange
