/*
 * Stands in for the editor's dialogs in tests. Each override first appends what it was asked to a
 * record list, then takes the front of its answer queue. A test fills the queues before the action
 * that opens the dialogs, in the order they will appear, and reads the records afterwards.
 * Messages and all three kinds of question are kept as Shown, with whether an override cursor was
 * set at that moment.
 */
#pragma once

#include "dialogs.h"

#include <QApplication>
#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

// Answers the editor's dialogs from queues filled by a test, and records what
// was shown. An empty queue answers as a cancel would.
class ScriptedDialogs : public CommonDialog
{
public:
    struct Shown
    {
        MessageKind kind = MessageKind::Information;
        QString title;
        QString text;
        bool waitCursor = false;  // whether the wait cursor was up while it showed
        QString details;
    };

    // One queue per kind of dialog. Each call takes at most one answer, so an answer left over
    // goes to the next dialog of that kind.
    QStringList openAnswers;
    QStringList saveAnswers;
    QList<TypedFile> typedSaveAnswers;
    QList<std::optional<QColor>> colorAnswers;
    QList<SaveChoice> saveChoices;
    QList<bool> goOnAnswers;
    // Runs once, while the next yes-or-no question is open: what another program does meanwhile.
    std::function<void()> whileAsking;
    // Which way askWay takes; nothing, as when the queue is empty, cancels.
    QList<std::optional<qsizetype>> wayAnswers;

    // Both openFile and saveFile append to this list, so it holds their filters mixed in the order
    // of the calls.
    QStringList filters;
    QStringList presetNames;
    QStringList saveTitles;
    QList<QStringList> typeLists;
    QList<QColor> colorInitials;
    QList<Shown> messages;
    QList<Shown> questions;

    QString openFile(QWidget *, const QString &filter) override
    {
        filters << filter;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }

    QString saveFile(QWidget *, const QString &title, const QString &filter, const QString &presetName) override
    {
        saveTitles << title;
        filters << filter;
        presetNames << presetName;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    TypedFile saveFileOfType(QWidget *, const QString &, const QStringList &types, const QString &presetName) override
    {
        typeLists << types;
        presetNames << presetName;
        return typedSaveAnswers.isEmpty() ? TypedFile() : typedSaveAnswers.takeFirst();
    }

    std::optional<QColor> color(QWidget *, const QColor &initial) override
    {
        colorInitials << initial;
        return colorAnswers.isEmpty() ? std::nullopt : colorAnswers.takeFirst();
    }

    void message(QWidget *, MessageKind kind, const QString &title, const QString &text,
                 const QString &details = QString()) override
    {
        messages << Shown{kind, title, text, waitCursorUp(), details};
    }

    SaveChoice askSave(QWidget *, const QString &title, const QString &text) override
    {
        questions << Shown{MessageKind::Warning, title, text, waitCursorUp()};
        return saveChoices.isEmpty() ? SaveChoice::Cancel : saveChoices.takeFirst();
    }

    bool askGoOn(QWidget *, const QString &title, const QString &text) override
    {
        questions << Shown{MessageKind::Warning, title, text, waitCursorUp()};
        // The hook is cleared before it runs, so it fires only once. A new hook that it sets stays
        // for the next question. It runs after the question is recorded.
        if (whileAsking)
            std::exchange(whileAsking, nullptr)();
        // An empty queue gives false, the same as a cancel.
        return !goOnAnswers.isEmpty() && goOnAnswers.takeFirst();
    }

    std::optional<qsizetype> askWay(QWidget *, const QString &title, const QString &text,
                                    const QStringList &ways) override
    {
        // The ways follow the text in brackets: text "Which?" with ways A and B records
        // "Which?\r\n[A] [B]".
        questions << Shown{MessageKind::Information, title,
                           text + QStringLiteral("\r\n[") + ways.join(QStringLiteral("] [")) + u']', waitCursorUp()};
        return wayAnswers.isEmpty() ? std::nullopt : wayAnswers.takeFirst();
    }

private:
    // True for any override cursor, not only the wait cursor.
    static bool waitCursorUp() { return QApplication::overrideCursor() != nullptr; }
};
