#pragma once

#include "colorvision.h"

#include <QColor>
#include <QImage>
#include <QKeySequence>
#include <QObject>

class ColorDocument;
class ColorTable;
class QMenu;

// How the window draws the scheme, without changing the document: the
// reference entry that contrasts are measured against, the colour vision the
// swatches, preview and palettes are drawn in, and whether the preview lies
// over the reference instead of the sample picture. The reference is held by
// its node, so that it stays with its entry; it goes when the document is
// replaced.
class ColorVisionView : public QObject
{
    Q_OBJECT

public:
    // The document must outlive the view.
    explicit ColorVisionView(const ColorDocument &document, QObject *parent = nullptr);

    bool hasReference() const { return referenceEntry() >= 0; }
    // The reference's entry number, or -1 while there is none.
    int referenceEntry() const;
    int referenceNode() const { return m_referenceNode; }
    // Entry n becomes the reference; a number without an entry clears it.
    void setReferenceEntry(int entryNumber);
    void clearReference();
    // The reference's colour (0xRRGGBB) as stored; black while there is none.
    quint32 referenceColor() const;

    ColorVision::Vision vision() const { return m_vision; }
    void setVision(ColorVision::Vision vision);

    // The preview lies over the reference's colour; only while there is a reference.
    bool previewOverReference() const { return m_overReference && hasReference(); }
    void setPreviewOverReference(bool over);

signals:
    // The reference was set, cleared, or its colour changed.
    void referenceChanged();
    void visionChanged(ColorVision::Vision vision);
    void previewOverReferenceChanged(bool over);

private:
    void entryValuesChanged(int entryNumber);

    const ColorDocument &m_document;
    int m_referenceNode = -1;
    ColorVision::Vision m_vision = ColorVision::Vision::Normal;
    bool m_overReference = false;
};

// Entry n's colour (0xRRGGBB) from its stored red, green and blue texts, as its swatch shows it.
quint32 entryColor(const ColorTable &table, int entryNumber);
// Entry n's opacity as the preview draws it: its alpha rounded into 0..255,
// or 255 for an entry without alpha (alpha not above 0).
int entryOpacity(const ColorTable &table, int entryNumber);
// What is seen where rgb at opacity (0 to 255, as the preview draws it) lies over behind.
quint32 seenOver(quint32 rgb, int opacity, quint32 behind);

QRgb toQRgb(quint32 rgb);
quint32 fromQColor(const QColor &colour);

// A colour or picture as seen in that vision; the alpha stays.
QColor seenIn(ColorVision::Vision vision, const QColor &colour);
QImage seenIn(ColorVision::Vision vision, const QImage &picture);

// The vision's name as the menu and the status bar give it: "Protanopie".
QString visionName(ColorVision::Vision vision);

// The entry menu's items that make entry n the reference or clear it.
void addReferenceItems(QMenu &menu, ColorVisionView &view, int entryNumber);
// The submenu "Vision des couleurs": one radio item per vision.
QMenu *addVisionMenu(QMenu &parent, ColorVisionView &view);
// The key that makes the current entry the reference.
QKeySequence compareKey();
