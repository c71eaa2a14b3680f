#pragma once

#include <QGroupBox>

class ColorDocument;
class QPlainTextEdit;

// The frame "Commentaire:": the file's comment header as free text in Text5.
// The box shows lines ending in LF; the header is held with CR LF, as a file has it.
// It shows the document's header and follows it; what the user types is told
// through headerEdited, and stored by whoever holds the document.
class HeaderFrame : public QGroupBox
{
    Q_OBJECT

public:
    // The document must outlive the frame.
    explicit HeaderFrame(const ColorDocument &document, QWidget *parent = nullptr);

    QString header() const;
    // The text box, the only control: where Tab comes.
    QWidget *textBox() const;

signals:
    // The user changed the text; header() holds it.
    void headerEdited();

private:
    // Raises no headerEdited.
    void showHeader(const QString &header);

    QPlainTextEdit *m_text = nullptr;
    bool m_showing = false;
};
