#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The file, colour and message dialogs the editor shows. The windows ask
// through this interface only, so that tests can answer in their place.
class CommonDialog
{
public:
    enum class MessageKind { Information, Warning, Critical };
    enum class SaveChoice { Save, Discard, Cancel };

    virtual ~CommonDialog() = default;

    // The chosen file, or an empty text when the user cancelled.
    virtual QString openFile(QWidget *parent, const QString &filter) = 0;
    // The title says what the chosen file is for; presetName may be a folder to start in.
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &filter,
                             const QString &presetName) = 0;
    // A save dialog whose type list (entries as "Palette GIMP (*.gpl)") chooses
    // what is written: the chosen file, with the type's extension when typed
    // without one, and the index of the type; an empty path when the user cancelled.
    struct TypedFile
    {
        QString path;
        qsizetype type = -1;
    };
    virtual TypedFile saveFileOfType(QWidget *parent, const QString &title, const QStringList &types,
                                     const QString &presetName) = 0;
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial) = 0;

    // A box with an OK button only. Lines of text may end with CR LF. Details,
    // when given, are shown on demand below the text, where long lists fit.
    virtual void message(QWidget *parent, MessageKind kind, const QString &title, const QString &text,
                         const QString &details = QString()) = 0;
    // Save, do not save, or cancel the action that would drop unsaved changes.
    virtual SaveChoice askSave(QWidget *parent, const QString &title, const QString &text) = 0;
    // True to go on, false to cancel.
    virtual bool askGoOn(QWidget *parent, const QString &title, const QString &text) = 0;
    // Ways to go on as buttons, in order, the first one the default, then
    // "Annuler": the index of the way chosen, or nothing when the user
    // cancelled, pressed Échap or closed the box, after which the caller
    // leaves everything as it was.
    virtual std::optional<qsizetype> askWay(QWidget *parent, const QString &title, const QString &text,
                                            const QStringList &ways) = 0;
};

// The dialogs of Qt: QFileDialog, QColorDialog and QMessageBox.
class StandardDialogs : public CommonDialog
{
public:
    QString openFile(QWidget *parent, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &filter, const QString &presetName) override;
    TypedFile saveFileOfType(QWidget *parent, const QString &title, const QStringList &types,
                             const QString &presetName) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
    void message(QWidget *parent, MessageKind kind, const QString &title, const QString &text,
                 const QString &details = QString()) override;
    SaveChoice askSave(QWidget *parent, const QString &title, const QString &text) override;
    bool askGoOn(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<qsizetype> askWay(QWidget *parent, const QString &title, const QString &text,
                                    const QStringList &ways) override;
};
