/*
 * Lets a widget take a dropped colour file or picture through an event filter that handles its
 * drag-enter and drop events. A drag is accepted as a copy only when it carries exactly one local
 * file that is either an .ini file or, where showPicture is set, a readable image. On the drop,
 * the same checks choose which DropActions callback gets the file.
 */
#include "drops.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QWidget>

namespace {

enum class DropKind { None, ColorFile, Picture };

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
    // The .ini test comes first, so a colour file is never read as a picture; the image test reads
    // the file's contents, not its suffix.
    if (picturesTaken && !QImageReader::imageFormat(path).isEmpty())
        return DropKind::Picture;
    return DropKind::None;
}

void acceptAsCopy(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Takes the drags and drops of the widget it watches in its place.
class DropFilter : public QObject
{
public:
    DropFilter(DropActions actions, QObject *parent) : QObject(parent), m_actions(std::move(actions)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = localFileOf(drop->mimeData());
        const DropKind kind = dropKindOf(path, bool(m_actions.showPicture));
        if (event->type() == QEvent::DragEnter) {
            if (kind != DropKind::None)
                acceptAsCopy(drop);
        } else {
            take(drop, path, kind);
        }
        // Both events stop here, so the widget's own drag and drop handlers never see them.
        return true;
    }

private:
    void take(QDropEvent *drop, const QString &path, DropKind kind)
    {
        if (kind == DropKind::ColorFile) {
            acceptAsCopy(drop);
            m_actions.openColorFile(path);
        } else if (kind == DropKind::Picture) {
            // A picture that fails to load leaves the drop unaccepted and calls nothing.
            if (const QImage picture(path); !picture.isNull()) {
                m_actions.showPicture(picture);
                acceptAsCopy(drop);
            }
        }
    }

    DropActions m_actions;
};

}  // namespace

void takeDropsOn(QWidget *target, DropActions actions)
{
    target->setAcceptDrops(true);
    // The filter is a child of the target, so it is deleted with it.
    target->installEventFilter(new DropFilter(std::move(actions), target));
}
