#pragma once

#include <QString>

#include <functional>

class QDropEvent;
class QMimeData;
class QWidget;

// What the window takes from a drag: one local file, a colour file anywhere,
// a picture only where pictures are taken (Picture1).
enum class DropKind { None, ColorFile, Picture };

struct DroppedFile
{
    QString path;
    DropKind kind = DropKind::None;
};

DroppedFile droppedFile(const QMimeData *mime, bool picturesTaken);

// Drags and drops are always taken as copies: a source that honours "move"
// would delete the dragged file.
void acceptAsCopy(QDropEvent *event);

// Lets a widget inside the window take the drags of colour files and pictures;
// their drops go to the function given.
void takeDropsOn(QWidget *target, std::function<void(QDropEvent *)> drop);
