/*
 * Holds the reference entry by its node in the document's table, along with the chosen vision and
 * the preview-over-reference flag, and emits a signal when any of them changes. referenceEntry
 * turns the stored node back into an entry number only while that node lies inside the table and
 * is placed. A node taken out of the tree therefore reads as no reference, but it is not
 * forgotten, so undoing brings the reference back. The two setters that touch the reference or the
 * flag compare previewOverReference before and after, because that value depends on both.
 */
#include "colorvisionview.h"

#include "colordocument.h"
#include "showncolours.h"

using ColorVision::Vision;

ColorVisionView::ColorVisionView(const ColorDocument &document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    // Before the table goes, so that those who show the reference let go of it while its node still stands.
    connect(&document, &ColorDocument::aboutToBeReplaced, this, &ColorVisionView::clearReference);
    connect(&document, &ColorDocument::entryValuesChanged, this, &ColorVisionView::entryValuesChanged);
    // A reference taken out of the tree (deleted, its section deleted) counts as none until undoing brings it back.
    for (auto placing : {&ColorDocument::nodePlaced, &ColorDocument::nodeUnplaced})
        connect(&document, placing, this, [this](int position) {
            if (position == m_referenceNode)
                emit referenceChanged();
        });
}

int ColorVisionView::referenceEntry() const
{
    const ColorTable &table = m_document.table();
    // The bounds check keeps a stored node past the table's end from being looked up. An unplaced
    // node gives -1 while m_referenceNode keeps its value.
    if (m_referenceNode < 0 || m_referenceNode >= table.nodeCount() || !table.isPlaced(m_referenceNode))
        return -1;
    return table.entryNumberAt(m_referenceNode);
}

void ColorVisionView::setReferenceEntry(int entryNumber)
{
    // Negative numbers skip the lookup and clear the reference. Comparing nodes rather than entry
    // numbers lets a repeated choice return without emitting anything.
    const int node = entryNumber >= 0 ? m_document.table().nodeOfEntry(entryNumber) : -1;
    if (node == m_referenceNode)
        return;
    // Read before the node changes, since previewOverReference needs hasReference. With the flag
    // on, clearing the reference makes it go from true to false, so
    // previewOverReferenceChanged(false) is emitted.
    const bool wasOver = previewOverReference();
    m_referenceNode = node;
    emit referenceChanged();
    if (wasOver != previewOverReference())
        emit previewOverReferenceChanged(previewOverReference());
}

void ColorVisionView::clearReference()
{
    setReferenceEntry(-1);
}

QColor ColorVisionView::referenceColor() const
{
    return hasReference() ? entryColor(m_document.table(), referenceEntry()) : QColor(Qt::black);
}

void ColorVisionView::entryValuesChanged(int entryNumber)
{
    // Edits to any other entry leave the reference's colour alone and emit nothing.
    if (hasReference() && entryNumber == referenceEntry())
        emit referenceChanged();
}

void ColorVisionView::setVision(Vision vision)
{
    if (vision == m_vision)
        return;
    m_vision = vision;
    emit visionChanged(vision);
}

void ColorVisionView::setPreviewOverReference(bool over)
{
    // Turning the flag on with no reference keeps the result false and emits nothing. The flag
    // stays stored, and setReferenceEntry emits the change once a reference exists.
    const bool was = previewOverReference();
    m_overReference = over;
    if (was != previewOverReference())
        emit previewOverReferenceChanged(previewOverReference());
}

QString visionName(Vision vision)
{
    switch (vision) {
    case Vision::Normal: return QStringLiteral("Normale");
    case Vision::Protanopia: return QStringLiteral("Protanopie");
    case Vision::Deuteranopia: return QStringLiteral("Deutéranopie");
    case Vision::Tritanopia: return QStringLiteral("Tritanopie");
    case Vision::Achromatopsia: return QStringLiteral("Achromatopsie");
    }
    // Reached only for a value outside the listed enumerators, which gets an empty name.
    return {};
}
