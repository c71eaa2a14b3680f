#pragma once

#include <QGroupBox>

class QPlainTextEdit;

// The frame "Commentaire:": the file's comment header as free text in Text5.
// The box shows lines ending in LF; the header is held with CR LF, as a file has it.
class HeaderFrame : public QGroupBox
{
    Q_OBJECT

public:
    explicit HeaderFrame(QWidget *parent = nullptr);

    // Shows a header; raises no headerEdited.
    void showHeader(const QString &header);
    QString header() const;
    // The text box, the only control: where Tab comes.
    QWidget *textBox() const;

signals:
    // The user changed the text; header() holds it.
    void headerEdited();

private:
    QPlainTextEdit *m_text = nullptr;
    bool m_showing = false;
};
