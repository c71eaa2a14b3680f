#include "form7.h"

#include "accessibleviews.h"
#include "pictures.h"
#include "placement.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

namespace {

const QString authorName = QStringLiteral("L'équipe Kelvra Color");
const QString authorAddress = QStringLiteral("contact@kelvracolor.example");
const QString releaseYear = QStringLiteral("2026");
const QString greetings = QStringLiteral("Amandine, Bastien, Chloé, Djamel, Élodie, Fabrice et tous nos testeurs.");

// A one-pixel line across the box at a height in twips.
QFrame *addLine(QWidget *box, const char *name, const QColor &colour, int top)
{
    auto *line = place(new QFrame(box), name, QRect(px(90), px(top), px(3800) - px(90) + 1, 1));
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    return line;
}

// A left button released over the widget it was pressed on.
bool isClickOn(const QWidget *widget, const QEvent *event)
{
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

// A label as addLabel() places one, made a link before its text tells screen readers of it.
QLabel *addLinkLabel(QWidget *box, const char *name, const QString &text, int left, int top)
{
    QLabel *label = addLabel(box, name, QString(), left, top);
    AccessibleViews::markAsLink(label);
    label->setText(text);
    label->adjustSize();
    return label;
}

// Return, Enter or Space, without modifiers: the keys that open a link.
bool isOpeningKey(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->modifiers() == Qt::NoModifier
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

}  // namespace

Form7::Form7(QWidget *mainWindow, UrlOpener openUrl)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_mainWindow(mainWindow)
    , m_openUrl(std::move(openUrl))
{
    initPictures();
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/about-icon.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    // The outer size the controls were laid out in serves as the client area:
    // the desktop adds its own frame, which would otherwise cover the OK button.
    setFixedSize(px(4035), px(2730));
    addPicture();
    addLabels();
    addSeparator();
    addGreetings();
    addOkButton();
    connect(this, &QDialog::finished, this, [this] {
        if (m_mainWindow)
            m_mainWindow->setEnabled(true);
    });
    if (mainWindow) {
        connect(mainWindow, &QObject::destroyed, this, &QObject::deleteLater);
        stayAbove(mainWindow->window());
    }
    // Qt then also refuses the main window's close box while the box is open.
    setWindowModality(Qt::ApplicationModal);
}

// The window manager keeps a transient window above its parent, so a click on
// the main window cannot hide the box behind it.
void Form7::stayAbove(QWidget *mainWindow)
{
    create();
    if (QWindow *owner = mainWindow->windowHandle())
        windowHandle()->setTransientParent(owner);
}

QUrl Form7::mailLink()
{
    return QUrl(QStringLiteral("mailto:") + authorAddress);
}

void Form7::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
}

// The link lights up blue under the pointer and while it has the keyboard's
// focus; a click, Return or Space opens it.
bool Form7::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_link)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter: m_linkHovered = true; break;
    case QEvent::Leave: m_linkHovered = false; break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: break;
    case QEvent::MouseButtonRelease:
        if (isClickOn(m_link, event))
            openMailLink();
        return QDialog::eventFilter(watched, event);
    case QEvent::KeyPress:
        if (!isOpeningKey(event))
            return QDialog::eventFilter(watched, event);
        openMailLink();
        return true;
    default: return QDialog::eventFilter(watched, event);
    }
    setLinkColour(m_linkHovered || m_link->hasFocus() ? QColor(0, 0, 255) : QColor(Qt::black));
    return QDialog::eventFilter(watched, event);
}

// Without a mail program the desktop cannot open the link: the address is
// then shown where the user can copy it.
void Form7::openMailLink()
{
    if (m_openUrl(mailLink()))
        return;
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Kelvra Color"),
                                QStringLiteral("Aucun programme de messagerie n'a pu être ouvert.\n"
                                               "Écrivez-nous à l'adresse :\n%1")
                                    .arg(authorAddress),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("mailFailure"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Form7::addPicture()
{
    auto *picture = place(new QLabel(this), "Image1", twips(180, 90, 1132, 750));
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/about.png")));
    picture->setScaledContents(true);
}

void Form7::addLabels()
{
    addLabel(this, "R", QStringLiteral("Kelvra Color"), 1440, 225);
    m_link = addLinkLabel(this, "Label2", authorName, 1440, 495);
    m_link->setCursor(Qt::CrossCursor);
    m_link->setToolTip(authorAddress);
    m_link->setFocusPolicy(Qt::StrongFocus);
    m_link->setAccessibleName(authorName);
    m_link->setAccessibleDescription(QStringLiteral("Écrire à ") + authorAddress);
    m_link->installEventFilter(this);
    setLinkColour(Qt::black);
    addLabel(this, "Label1", releaseYear, 1440, 765);
    addLabel(this, "Label3", QStringLiteral("Greatings:"), 135, 1440);
}

// Grey over the window colour: an etched line.
void Form7::addSeparator()
{
    addLine(this, "Line1", QColor(0x80, 0x80, 0x80), 1215);
    addLine(this, "Line2", palette().color(QPalette::Base), 1230);
}

void Form7::addGreetings()
{
    auto *names = place(new QPlainTextEdit(greetings, this), "Text1", twips(90, 1710, 2940, 915));
    names->setReadOnly(true);
}

void Form7::addOkButton()
{
    auto *ok = place(new QPushButton(QStringLiteral("OK"), this), "Command1", twips(3240, 2295, 690, 285));
    ok->setDefault(true);
    // The box opens with OK in focus; Tab from it goes round to the mail link.
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Form7::setLinkColour(const QColor &colour)
{
    QPalette palette = m_link->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_link->setPalette(palette);
}
