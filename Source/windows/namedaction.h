#pragma once

#include <QAction>
#include <QObject>
#include <QString>

// Command units name their actions so that tests and the menus' builder can
// tell them apart without relying on captions, which carry mnemonics.
inline QAction *newAction(QObject *parent, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}
