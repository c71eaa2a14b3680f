/*
 * Answers the CommonDialog questions with Qt's standard file, colour and message dialogs, turning
 * each dialog's outcome into the plain result the interface promises: an empty path, no value, a
 * choice or an index. Each dialog is modal and is built and run within one call. Message texts
 * pass through shownText, so CR LF line ends display as single line breaks.
 */
#include "dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Message texts use CR LF line ends; a label shows a lone LF as the line break.
QString shownText(QString text)
{
    // The copy taken by value is changed in place and returned.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QMessageBox::Icon iconOf(CommonDialog::MessageKind kind)
{
    switch (kind) {
    case CommonDialog::MessageKind::Information: return QMessageBox::Information;
    case CommonDialog::MessageKind::Warning: return QMessageBox::Warning;
    case CommonDialog::MessageKind::Critical: return QMessageBox::Critical;
    }
    // A kind outside the enum gets no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

QString StandardDialogs::openFile(QWidget *parent, const QString &filter)
{
    // Hiding the filter details shows "Ini Configuration" without "(*.ini)".
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Ouvrir"), QString(), filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString StandardDialogs::saveFile(QWidget *parent, const QString &title, const QString &filter,
                                  const QString &presetName)
{
    QFileDialog dialog(parent, title, presetName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // A name typed without an extension gets ".ini" before the dialog asks whether to replace that file.
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    // value(0) gives an empty path if no file was selected.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The extension follows the type chosen in the list, before the dialog asks whether to replace that file.
CommonDialog::TypedFile StandardDialogs::saveFileOfType(QWidget *parent, const QString &title, const QStringList &types,
                                                        const QString &presetName)
{
    QFileDialog dialog(parent, title, presetName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(types);
    const auto followType = [&dialog](const QString &type) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        // From "Palette GIMP (*.gpl)" the capture is "gpl"; a type with no such pattern clears the
        // default suffix.
        dialog.setDefaultSuffix(pattern.match(type).captured(1));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followType);
    // filterSelected only reports changes, so the first type, which the dialog starts on, is
    // applied by hand; with no types the suffix is cleared.
    followType(types.value(0));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The type index is -1 if the selected filter is not among types.
    return {dialog.selectedFiles().value(0), types.indexOf(dialog.selectedNameFilter())};
}

std::optional<QColor> StandardDialogs::color(QWidget *parent, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour when the user cancels.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void StandardDialogs::message(QWidget *parent, MessageKind kind, const QString &title, const QString &text,
                              const QString &details)
{
    QMessageBox box(iconOf(kind), title, shownText(text), QMessageBox::Ok, parent);
    box.setDetailedText(shownText(details));
    box.exec();
}

CommonDialog::SaveChoice StandardDialogs::askSave(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, shownText(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    // What French desktops say, with an access key; Qt's translation has neither.
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Ne pas enregistrer"));
    // exec returns the standard button that was pressed; Échap, closing the box and any unexpected
    // answer all fall through to Cancel.
    const auto answer = QMessageBox::StandardButton(box.exec());
    if (answer == QMessageBox::Save)
        return SaveChoice::Save;
    if (answer == QMessageBox::Discard)
        return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

bool StandardDialogs::askGoOn(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, shownText(text), QMessageBox::Cancel, parent);
    QPushButton *goOn = box.addButton(QStringLiteral("Continuer"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Échap or closing the box presses Cancel, which is not goOn, so only the Continuer button
    // returns true.
    return box.clickedButton() == goOn;
}

// Échap and the box's close button press "Annuler", its escape button.
std::optional<qsizetype> StandardDialogs::askWay(QWidget *parent, const QString &title, const QString &text,
                                                 const QStringList &ways)
{
    QMessageBox box(QMessageBox::Question, title, shownText(text), QMessageBox::Cancel, parent);
    QList<QAbstractButton *> buttons;
    for (const QString &way : ways)
        buttons << box.addButton(way, QMessageBox::AcceptRole);
    // With no ways, value(0) is null and no default button is set.
    box.setDefaultButton(static_cast<QPushButton *>(buttons.value(0)));
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    // Cancel is not in buttons, so it gives -1 and no value; with the ways "A" and "B", pressing B
    // gives 1.
    return chosen < 0 ? std::nullopt : std::optional(chosen);
}
