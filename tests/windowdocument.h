#pragma once

#include "colordocument.h"
#include "form1.h"

// The main window's document, which only tests look at from outside: the
// window keeps it to itself and wires its frames and commands to it.
inline const ColorDocument &documentOf(const Form1 &window)
{
    const auto *document = window.findChild<ColorDocument *>(QString(), Qt::FindDirectChildrenOnly);
    if (!document)
        qFatal("the window has no document");
    return *document;
}
