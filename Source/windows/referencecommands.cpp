/*
 * Builds four menu actions that set, clear and use the view's reference colour, and keeps three of
 * them enabled only while the view has a reference.
 */
#include "referencecommands.h"

#include "colordocument.h"
#include "colorvisionview.h"
#include "contrastreport.h"
#include "namedaction.h"
#include "visionmenus.h"

#include <QAction>

ReferenceCommands::ReferenceCommands(const ColorDocument &document, ColorVisionView &view, QWidget *window)
    : QObject(window)
    , m_document(document)
    , m_view(view)
    , m_window(window)
    , m_compare(newAction(this, "compare", QStringLiteral("&Comparer avec l'entrée courante")))
    , m_stop(newAction(this, "stopComparing", QStringLiteral("&Ne plus comparer")))
    , m_check(newAction(this, "checkContrasts", QStringLiteral("Vérifier les con&trastes…")))
    , m_over(newAction(this, "previewOverReference", QStringLiteral("&Aperçu sur la référence")))
{
    m_compare->setShortcut(compareKey());
    // Checkable so its toggled state goes straight to setPreviewOverReference.
    m_over->setCheckable(true);
    connect(m_compare, &QAction::triggered, this, &ReferenceCommands::compare);
    connect(m_stop, &QAction::triggered, &m_view, &ColorVisionView::clearReference);
    connect(m_check, &QAction::triggered, this, &ReferenceCommands::checkContrasts);
    connect(m_over, &QAction::toggled, &m_view, &ColorVisionView::setPreviewOverReference);
    // Each reference change re-enables the items, and the call below sets them for the starting
    // state.
    connect(&m_view, &ColorVisionView::referenceChanged, this, &ReferenceCommands::enableItems);
    enableItems();
}

void ReferenceCommands::compare()
{
    // With no current entry the command does nothing.
    if (m_document.hasCurrentEntry())
        m_view.setReferenceEntry(m_document.currentEntry());
}

void ReferenceCommands::checkContrasts()
{
    if (!m_view.hasReference())
        return;
    // m_report is a QPointer, so a report that was deleted reads as null and a new one is made;
    // otherwise the same report is reused and only brought forward.
    if (!m_report) {
        // Parented to the window, so it is destroyed with the window.
        m_report = new ContrastReport(m_document, m_view, m_window);
        connect(m_report, &ContrastReport::entryChosen, this, &ReferenceCommands::entryChosen);
    }
    m_report->show();
    m_report->raise();
    m_report->activateWindow();
}

void ReferenceCommands::enableItems()
{
    for (QAction *needsReference : {m_stop, m_check, m_over})
        needsReference->setEnabled(m_view.hasReference());
}
