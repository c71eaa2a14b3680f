#pragma once

#include <QString>

// What screen readers learn of the editor's own controls, beyond Qt's standard
// views: a slider set by an assistive tool moves as a user's move does (its
// field and the entry follow), the palettes are colour choosers that say the
// colour under their picking point, the preview says its colour and alpha,
// a label made a link is a link that can be pressed, and a menu item can tell
// its tooltip.
class QAction;
class QLabel;

namespace AccessibleViews {

// Installs the views once; later calls do nothing.
void install();

// The label is a link to screen readers; pressing it sends it the Return key,
// which its owner handles as a click. Call before the label has a text:
// setting one tells screen readers, which keep the first view they are given.
void markAsLink(QLabel *label);

// The item tells screen readers its tooltip as its description, and tells
// them again when it changes. Call before its menu is first shown.
void tellToolTip(QAction *action);

// A colour in words: "rouge 214, vert 110, bleu 40, alpha 128". An alpha of
// noAlpha says "sans alpha" in its place; alphaLeftOut says nothing of alpha
// (a palette has none).
inline constexpr int noAlpha = -1;
inline constexpr int alphaLeftOut = -2;
QString colourWords(int red, int green, int blue, int alpha);

}  // namespace AccessibleViews
