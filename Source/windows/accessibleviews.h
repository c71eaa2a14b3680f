#pragma once

// What screen readers learn of the editor's own controls, beyond Qt's standard
// views: a slider set by an assistive tool moves as a user's move does (its
// field and the entry follow), a label made a link is a link that can be
// pressed, and a menu item can tell its tooltip. Widgets of the editor's own
// (the palettes, the preview) say what they are in their own units.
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

}  // namespace AccessibleViews
