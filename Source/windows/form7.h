#pragma once

#include <QDesktopServices>
#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

class QLabel;

// The About box. While it is open the main window is disabled and stays below
// it, so the box acts as a modal dialog although it is shown without waiting.
class Form7 : public QDialog
{
    Q_OBJECT

public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    // The box has no parent: a disabled main window would disable its children too.
    explicit Form7(QWidget *mainWindow, UrlOpener openUrl = &QDesktopServices::openUrl);

    // A new mail message to the author.
    static QUrl mailLink();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stayAbove(QWidget *mainWindow);
    void openMailLink();
    void addPicture();
    void addLabels();
    void addSeparator();
    void addGreetings();
    void addOkButton();
    void setLinkColour(const QColor &colour);

    QPointer<QWidget> m_mainWindow;
    UrlOpener m_openUrl;
    QLabel *m_link = nullptr;  // Label2, the mail link
    bool m_linkHovered = false;
};
