#include "statuspanels.h"

#include "placement.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

namespace {

// A status bar panel at least as wide as the window's layout wants and as its text needs;
// a panel that stretches takes the width the others leave.
template<typename Panel>
Panel *addPanel(QStatusBar *bar, Panel *panel, const char *name, int widthTwips, int stretch)
{
    panel->setObjectName(QLatin1String(name));
    const int width = qMax(px(widthTwips), panel->sizeHint().width());
    if (stretch)
        panel->setMinimumWidth(width);
    else
        panel->setFixedWidth(width);
    bar->addWidget(panel, stretch);
    return panel;
}

}  // namespace

ElidedPanel *addStatusPanels(QStatusBar *bar)
{
    bar->setObjectName(QStringLiteral("Bar"));
    bar->setSizeGripEnabled(false);
    addPanel(bar, new QLabel(QStringLiteral("Kelvra Color V1.0"), bar), "BarPanel1", 1200, 0);
    auto *file = addPanel(bar, new ElidedPanel(QStringLiteral("Prêt"), bar), "BarPanel2", 1440, 1);
    addPanel(bar, new DatePanel(bar), "BarPanel3", 960, 0);
    return file;
}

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

DatePanel::DatePanel(QWidget *parent) : QLabel(parent), m_midnight(new QTimer(this))
{
    m_midnight->setObjectName(QStringLiteral("midnightTimer"));
    m_midnight->setSingleShot(true);
    m_midnight->setTimerType(Qt::VeryCoarseTimer);
    connect(m_midnight, &QTimer::timeout, this, &DatePanel::showToday);
    showToday();
}

// A second after midnight, so that a timer firing early still finds the new date.
void DatePanel::showToday()
{
    const QDateTime now = QDateTime::currentDateTime();
    setText(QLocale(QLocale::French).toString(now.date(), QLocale::ShortFormat));
    const QDateTime nextMidnight(now.date().addDays(1), QTime(0, 0, 1));
    m_midnight->start(int(qMax<qint64>(1000, now.msecsTo(nextMidnight))));
}
