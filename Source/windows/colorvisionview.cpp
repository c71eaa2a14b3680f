#include "colorvisionview.h"

#include "colordocument.h"
#include "colorvalues.h"
#include "module1.h"

#include <QActionGroup>
#include <QMenu>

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
    if (m_referenceNode < 0 || m_referenceNode >= table.nodeCount() || !table.isPlaced(m_referenceNode))
        return -1;
    return table.entryNumberAt(m_referenceNode);
}

void ColorVisionView::setReferenceEntry(int entryNumber)
{
    const int node = entryNumber >= 0 ? m_document.table().nodeOfEntry(entryNumber) : -1;
    if (node == m_referenceNode)
        return;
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

quint32 ColorVisionView::referenceColor() const
{
    return hasReference() ? entryColor(m_document.table(), referenceEntry()) : 0;
}

void ColorVisionView::entryValuesChanged(int entryNumber)
{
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

QColor seenIn(Vision vision, const QColor &colour)
{
    if (vision == Vision::Normal)
        return colour;
    QColor simulated = QColor::fromRgb(ColorVision::simulate(fromQColor(colour), vision));
    simulated.setAlpha(colour.alpha());
    return simulated;
}

// A picture has few enough colours that each is simulated once.
QImage seenIn(Vision vision, const QImage &picture)
{
    if (vision == Vision::Normal || picture.isNull())
        return picture;
    QImage simulated = picture.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, QRgb> seen;
    for (int y = 0; y < simulated.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(simulated.scanLine(y));
        for (int x = 0; x < simulated.width(); ++x) {
            auto found = seen.constFind(line[x]);
            if (found == seen.constEnd())
                found = seen.insert(line[x], ColorVision::simulate(line[x], vision));
            line[x] = *found;
        }
    }
    return simulated;
}

void ColorVisionView::setPreviewOverReference(bool over)
{
    const bool was = previewOverReference();
    m_overReference = over;
    if (was != previewOverReference())
        emit previewOverReferenceChanged(previewOverReference());
}

quint32 entryColor(const ColorTable &table, int entryNumber)
{
    return fromQColor(Module1::entryColor(table, entryNumber));
}

int entryOpacity(const ColorTable &table, int entryNumber)
{
    return Module1::opacityOf(table.valueView(ValueList::Alpha, entryNumber));
}

// An opacity of 0 hides the colour, where composite() would take 0 for "no alpha".
quint32 seenOver(quint32 rgb, int opacity, quint32 behind)
{
    return opacity <= 0 ? behind & 0xffffff : ColorVision::composite(rgb, opacity, behind);
}

QRgb toQRgb(quint32 rgb)
{
    return 0xff000000u | (rgb & 0xffffff);
}

quint32 fromQColor(const QColor &colour)
{
    return colour.rgb() & 0xffffff;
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
    return {};
}

QKeySequence compareKey()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
}

void addReferenceItems(QMenu &menu, ColorVisionView &view, int entryNumber)
{
    menu.addSeparator();
    QAction *compare = menu.addAction(QStringLiteral("Co&mparer avec cette entrée"));
    compare->setObjectName(QStringLiteral("compareWithEntry"));
    compare->setShortcut(compareKey());
    QObject::connect(compare, &QAction::triggered, &view, [&view, entryNumber] { view.setReferenceEntry(entryNumber); });
    QAction *stop = menu.addAction(QStringLiteral("&Ne plus comparer"));
    stop->setObjectName(QStringLiteral("stopComparingEntry"));
    stop->setEnabled(view.hasReference());
    QObject::connect(stop, &QAction::triggered, &view, &ColorVisionView::clearReference);
}

QMenu *addVisionMenu(QMenu &parent, ColorVisionView &view)
{
    QMenu *menu = parent.addMenu(QStringLiteral("&Vision des couleurs"));
    menu->setObjectName(QStringLiteral("visions"));
    auto *group = new QActionGroup(menu);
    static constexpr struct
    {
        Vision vision;
        const char *name;
        const char *caption;
    } items[] = {{Vision::Normal, "visionNormal", "&Normale"},
                 {Vision::Protanopia, "visionProtanopia", "&Protanopie"},
                 {Vision::Deuteranopia, "visionDeuteranopia", "&Deutéranopie"},
                 {Vision::Tritanopia, "visionTritanopia", "&Tritanopie"},
                 {Vision::Achromatopsia, "visionAchromatopsia", "&Achromatopsie"}};
    for (const auto &item : items) {
        QAction *action = menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
        action->setCheckable(true);
        action->setChecked(item.vision == view.vision());
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, &view, [&view, vision = item.vision] { view.setVision(vision); });
    }
    return menu;
}
