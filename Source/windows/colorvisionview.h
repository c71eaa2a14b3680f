#pragma once

#include "colorvision.h"

#include <QColor>
#include <QObject>

class ColorDocument;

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
    // The reference's colour as stored; black while there is none.
    QColor referenceColor() const;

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

// The vision's name as the menu and the status bar give it: "Protanopie".
QString visionName(ColorVision::Vision vision);
