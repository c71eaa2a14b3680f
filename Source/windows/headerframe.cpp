#include "headerframe.h"

#include "colordocument.h"
#include "placement.h"
#include "undokeys.h"

#include <QPlainTextEdit>
#include <QScrollBar>

HeaderFrame::HeaderFrame(const ColorDocument &document, QWidget *parent)
    : QGroupBox(QStringLiteral("Commentaire:"), parent)
{
    setObjectName(QStringLiteral("Frame3"));
    m_text = place(new QPlainTextEdit(this), "Text5", twips(135, 225, 2400, 3885));
    m_text->setAccessibleName(QStringLiteral("Commentaire"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control, as everywhere else in the window.
    m_text->setTabChangesFocus(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window's history holds the header's edits.
    m_text->setUndoRedoEnabled(false);
    leaveUndoKeysToWindow(m_text);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            emit headerEdited();
    });
    showHeader(document.table().header);
    connect(&document, &ColorDocument::replaced, this, [this, &document] { showHeader(document.table().header); });
    // A header the box holds already, as the user typed it, is left alone: the cursor stays where the typing goes on.
    connect(&document, &ColorDocument::headerChanged, this, [this, &document] {
        if (header() != document.table().header)
            showHeader(document.table().header);
    });
}

void HeaderFrame::showHeader(const QString &header)
{
    const QString shown = QString(header).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Files of this program mostly share one header: the box showing it already
    // is not laid out and painted again, only brought back to its start.
    if (m_text->document()->toRawText() == QString(shown).replace(u'\n', QChar::ParagraphSeparator)) {
        if (m_text->textCursor().position() != 0 || m_text->textCursor().hasSelection())
            m_text->moveCursor(QTextCursor::Start);
        m_text->horizontalScrollBar()->setValue(0);
        m_text->verticalScrollBar()->setValue(0);
        return;
    }
    m_showing = true;
    m_text->setPlainText(shown);
    m_showing = false;
}

// From the box's raw text, which keeps no-break spaces that plain text would turn into spaces.
QString HeaderFrame::header() const
{
    return m_text->document()
        ->toRawText()
        .replace(QChar::ParagraphSeparator, QLatin1String("\r\n"))
        .replace(QChar::LineSeparator, QLatin1String("\r\n"));
}

QWidget *HeaderFrame::textBox() const
{
    return m_text;
}
