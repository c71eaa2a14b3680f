#pragma once

// CSS custom properties: "--name: colour;" in a rule, the colour in any of the
// forms a style sheet writes a plain colour in.

#include "interchangescheme.h"

namespace Interchange {

Exported exportCss(const Scheme &scheme);
Imported importCss(const QString &text);

}  // namespace Interchange
