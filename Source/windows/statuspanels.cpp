#include "statuspanels.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

void ElidedPanel::setWholeText(const QString &text)
{
    setText(text);
    setToolTip(text);
}

// The folders give way before the file name does.
QString ElidedPanel::shownText() const
{
    const QFontMetrics metrics = fontMetrics();
    const QString whole = text();
    const int width = contentsRect().width();
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    const qsizetype nameStart = whole.lastIndexOf(u'/') + 1;
    const int roomForFolders = width - metrics.horizontalAdvance(whole.mid(nameStart));
    if (nameStart == 0 || roomForFolders < metrics.horizontalAdvance(QStringLiteral("/…/")))
        return metrics.elidedText(whole, Qt::ElideMiddle, width);
    return metrics.elidedText(whole.left(nameStart), Qt::ElideMiddle, roomForFolders) + whole.mid(nameStart);
}

// The panel takes the width the status bar gives it, whatever its text.
QSize ElidedPanel::sizeHint() const
{
    return minimumSizeHint();
}

QSize ElidedPanel::minimumSizeHint() const
{
    return QSize(minimumWidth(), QLabel::minimumSizeHint().height());
}

void ElidedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawText(contentsRect(), int(alignment()), shownText());
}

DatePanel::DatePanel(QWidget *parent) : QLabel(parent)
{
    m_midnight.setSingleShot(true);
    m_midnight.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_midnight, &QTimer::timeout, this, &DatePanel::showToday);
    showToday();
}

// A second after midnight, so that a timer firing early still finds the new date.
void DatePanel::showToday()
{
    const QDateTime now = QDateTime::currentDateTime();
    setText(QLocale(QLocale::French).toString(now.date(), QLocale::ShortFormat));
    const QDateTime nextMidnight(now.date().addDays(1), QTime(0, 0, 1));
    m_midnight.start(int(qMax<qint64>(1000, now.msecsTo(nextMidnight))));
}
