#include "drops.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QWidget>

namespace {

QString localFileOf(const QMimeData *mime)
{
    const QList<QUrl> urls = mime->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

DropKind dropKindOf(const QString &path, bool picturesTaken)
{
    if (path.isEmpty())
        return DropKind::None;
    if (QFileInfo(path).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
        return DropKind::ColorFile;
    if (picturesTaken && !QImageReader::imageFormat(path).isEmpty())
        return DropKind::Picture;
    return DropKind::None;
}

// Takes the drags and drops of the widget it watches in its place.
class DropFilter : public QObject
{
public:
    DropFilter(std::function<void(QDropEvent *)> drop, QObject *parent) : QObject(parent), m_drop(std::move(drop)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DragEnter) {
            auto *enter = static_cast<QDragEnterEvent *>(event);
            if (droppedFile(enter->mimeData(), true).kind != DropKind::None)
                acceptAsCopy(enter);
            return true;
        }
        if (event->type() == QEvent::Drop) {
            m_drop(static_cast<QDropEvent *>(event));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QDropEvent *)> m_drop;
};

}  // namespace

DroppedFile droppedFile(const QMimeData *mime, bool picturesTaken)
{
    const QString path = localFileOf(mime);
    return {path, dropKindOf(path, picturesTaken)};
}

void acceptAsCopy(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void takeDropsOn(QWidget *target, std::function<void(QDropEvent *)> drop)
{
    target->setAcceptDrops(true);
    target->installEventFilter(new DropFilter(std::move(drop), target));
}
