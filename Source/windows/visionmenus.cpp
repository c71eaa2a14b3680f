/*
 * Builds the menu items that drive a ColorVisionView: the entry menu's pair that makes an entry
 * the reference or stops comparing, and a submenu of exclusive vision choices. Each action is
 * connected with the view as its context object, so Qt drops the connection if the view is
 * destroyed first.
 */
#include "visionmenus.h"

#include "colorvisionview.h"

#include <QActionGroup>
#include <QMenu>

using ColorVision::Vision;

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
    // entryNumber is captured by value when the menu is built, so the item acts on the entry the
    // menu was opened for.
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
    // The group, owned by the submenu, is exclusive by default: checking one vision unchecks the
    // others.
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
        // The check shows the view's vision as it stands when the menu is built.
        action->setChecked(item.vision == view.vision());
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, &view, [&view, vision = item.vision] { view.setVision(vision); });
    }
    return menu;
}
