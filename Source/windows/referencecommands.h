#pragma once

#include <QObject>
#include <QPointer>

class ColorDocument;
class ColorVisionView;
class ContrastReport;
class QAction;
class QWidget;

// The Affichage menu's commands on the reference colour: "Comparer avec
// l'entrée courante" makes the current entry the reference; "Ne plus
// comparer", "Vérifier les contrastes…" (one report at a time, brought to the
// front when asked again) and "Aperçu sur la référence" are off without one.
// Nothing here changes the document: the reference is the window's own.
class ReferenceCommands : public QObject
{
    Q_OBJECT

public:
    // The document, the view and the window must outlive the commands.
    ReferenceCommands(const ColorDocument &document, ColorVisionView &view, QWidget *window);

    QList<QAction *> menuActions() const { return {m_compare, m_stop, m_check, m_over}; }

signals:
    // A row's entry chosen in the contrast report.
    void entryChosen(int entryNumber);

private:
    void compare();
    void checkContrasts();
    void enableItems();

    const ColorDocument &m_document;
    ColorVisionView &m_view;
    QWidget *m_window = nullptr;
    QAction *m_compare = nullptr;
    QAction *m_stop = nullptr;
    QAction *m_check = nullptr;
    QAction *m_over = nullptr;
    QPointer<ContrastReport> m_report;
};
