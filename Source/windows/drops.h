#pragma once

#include <QString>

#include <functional>

class QImage;
class QWidget;

// What the window does with a file dropped on one of its widgets: a colour
// file is opened anywhere, a picture shown where pictures are taken (Picture1;
// showPicture is empty elsewhere). Only a drag of one local file of either
// kind is taken, always as a copy: a source that honours "move" would delete
// the dragged file.
struct DropActions
{
    std::function<void(const QString &path)> openColorFile;
    std::function<void(const QImage &picture)> showPicture;
};

void takeDropsOn(QWidget *target, DropActions actions);
