/*
 * These GUI tests drive the main colour-editing window through menus, the tree, text fields,
 * sliders and drag-and-drop. They check the document, the bytes written to disk and the state of
 * the widgets. `init` shows a new window before every test function and data row, and `cleanup`
 * closes it afterwards. The scripted `dialogs` object answers from queues it is given
 * (`saveChoices`, `saveAnswers`, `goOnAnswers`) and records every message, question, filter and
 * preset name shown. Per the test comments, a dialog with no queued answer counts as cancelled.
 * Files come from `copyFixture` or `writeBytes` in a temporary folder `dir`, and
 * `documentOf(*form)` exposes the edited table and the current entry number.
 */
#include "form1fixture.h"
#include "tablekeys.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using Choice = CommonDialog::SaveChoice;

namespace {

// These are fixture names for `copyFixture`. The duplicates file holds two sections and causes a
// duplicate report for [A]. The odd-values file holds entries whose values are no colour numbers.
const QString duplicatesFile = QStringLiteral("editor-duplicates.ini");
const QString oddValues = QStringLiteral("editor-odd-values.ini");

// Drops a file on a widget as the window system would deliver it.
void dropFile(QWidget *target, const QString &path)
{
    // The MIME data lives on the stack until the end of the function, which outlasts both events
    // that point to it.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint centre = target->rect().center();
    // The enter event must be accepted before a drop, as in a real drag; a target that refuses it
    // fails here rather than at the drop.
    QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    // Runs any work the drop queued, so the caller's checks see its result.
    QCoreApplication::processEvents();
}

}  // namespace

class TestForm1 : public Form1Fixture
{
    Q_OBJECT

private slots:
    void init() { showNewWindow(); }

    void cleanup()
    {
        closeWindow();
        // A wait cursor left pushed after closing would mean some path set the override cursor
        // without restoring it.
        QVERIFY(!QApplication::overrideCursor());
    }

    void startsEmptyWithSaveItemsDisabled()
    {
        // "[*]" is the placeholder where Qt shows the modified mark. It is hidden here because
        // nothing is modified yet.
        QCOMPARE(form->windowTitle(), QStringLiteral(" Kelvra Color[*]"));
        QVERIFY(!form->isWindowModified());
        QCOMPARE(texts(), QStringList({"0", "0", "0", "255"}));
        QCOMPARE(child<QPlainTextEdit>("Text5")->toPlainText(),
                 QStringLiteral("#################\n# Generer par Kelvra Color\n#################\n"));
        QCOMPARE(panel2(), QStringLiteral("Prêt"));
        QCOMPARE(child<QLabel>("BarPanel1")->text(), QStringLiteral("Kelvra Color V1.0"));
        QCOMPARE(tree()->model()->rowCount(), 0);
        // The file, palette and help menus keep their access keys only, but for
        // the screen pick (Ctrl+Maj+P); the Édition menu's items have the desktop's keys.
        for (const char *menu : {"file", "palette", "aide"})
            for (const QAction *item : child<QMenu>(menu)->actions())
                if (item->objectName() != QLatin1String("screenPick"))
                    QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text()));
        QCOMPARE(action("screenPick")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        // Every item of the edit menu other than a separator must carry a shortcut.
        for (const QAction *item : child<QMenu>("edit")->actions())
            QVERIFY2(item->isSeparator() || !item->shortcut().isEmpty(), qPrintable(item->text()));

        // Save and Save As stay disabled until a file has been opened.
        QVERIFY(!action("save")->isEnabled());
        QVERIFY(!action("saveas")->isEnabled());
        openThroughMenu(copyFixture(twoSections));
        QVERIFY(action("save")->isEnabled());
        QVERIFY(action("saveas")->isEnabled());
    }

    void layoutHoldsEveryControl()
    {
        // The outer size is at least the design size of 428 x 550 pixels.
        QVERIFY(form->frameGeometry().width() >= 428);
        QVERIFY(form->frameGeometry().height() >= 550);
        QWidget *client = form->centralWidget();
        // The central widget sits at its minimum size, so the layout does not stretch the
        // fixed-size controls.
        QCOMPARE(client->size(), client->minimumSize());
        // The client area lies between the menu bar and the status bar without overlapping either.
        QVERIFY(client->geometry().top() >= form->menuBar()->geometry().bottom());
        QVERIFY(client->geometry().bottom() < form->statusBar()->geometry().top());
        QVERIFY(form->rect().contains(form->statusBar()->geometry()));
        for (const char *name : {"Frame1", "Frame2", "Frame3", "Frame4"})
            QVERIFY2(client->rect().contains(child<QWidget>(name)->geometry()), name);
        for (const char *name : {"TreeView1", "Text5", "Picture1", "Picture2", "Picture3", "Text1", "Text4", "Slider1",
                                 "Slider4", "Label1", "Label4"}) {
            QWidget *control = child<QWidget>(name);
            QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), name);
        }
        // The three pictures keep their exact pixel sizes; the drop test at the end relies on
        // Picture1 being 150 x 80.
        QCOMPARE(child<QWidget>("Picture1")->size(), QSize(150, 80));
        QCOMPARE(child<QWidget>("Picture2")->size(), QSize(194, 82));
        QCOMPARE(child<QWidget>("Picture3")->size(), QSize(195, 82));
    }

    void openShowsSectionsAndEntriesInFileOrder()
    {
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);

        // `dialogs.filters` records one filter list per open dialog; this checks the first one
        // offered.
        QCOMPARE(dialogs.filters.value(0), QStringLiteral("Ini Configuration (*.ini)"));
        const QAbstractItemModel *model = tree()->model();
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex first = model->index(0, 0);
        const QModelIndex second = model->index(1, 0);
        QCOMPARE(first.data().toString(), QStringLiteral("[Fenêtre]"));
        QCOMPARE(second.data().toString(), QStringLiteral("[Menu]"));
        QCOMPARE(model->index(0, 0, first).data().toString(), QStringLiteral("Fond"));
        QCOMPARE(model->index(1, 0, first).data().toString(), QStringLiteral("Texte"));
        QCOMPARE(model->index(0, 0, second).data().toString(), QStringLiteral("Barre"));
        QCOMPARE(model->index(1, 0, second).data().toString(), QStringLiteral("Survol"));
        // The tree's decoration for Texte is built from its first three values.
        QCOMPARE(model->index(1, 0, first).data(Qt::DecorationRole).value<QColor>(), QColor(255, 128, 0));
        QCOMPARE(child<QPlainTextEdit>("Text5")->toPlainText(),
                 QStringLiteral("#################\n# Fichier d'essai\n#################\n"));
        QCOMPARE(panel2(), QStringLiteral("Fichier: ") + path);
        QCOMPARE(documentOf(*form).table().path, path);
        QVERIFY(!form->isWindowModified());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void cancelledOpenChangesNothing()
    {
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);
        action("open")->trigger();  // no answer: the dialog was cancelled

        // A second filter list recorded proves the second dialog was shown; with no answer queued,
        // the open changed nothing.
        QCOMPARE(dialogs.filters.size(), 2);
        QCOMPARE(documentOf(*form).table().path, path);
        QCOMPARE(panel2(), QStringLiteral("Fichier: ") + path);
        QCOMPARE(tree()->model()->rowCount(), 2);
        // Survol keeps its values from the first open.
        QCOMPARE(valuesOf(3), QStringList({"1", "2", "3", "200"}));
    }

    void failedOpenKeepsTheDocument_data()
    {
        QTest::addColumn<QString>("unreadable");
        QTest::newRow("missing file") << QStringLiteral("absent.ini");
        QTest::newRow("folder") << QStringLiteral("dossier.ini");
    }

    void failedOpenKeepsTheDocument()
    {
        QFETCH(QString, unreadable);
        // The folder is made for both rows; only the "folder" row opens it.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("dossier.ini")));
        // `openAndEdit` leaves the document modified, with Fond's red set to 77, as the later
        // checks show.
        const QString path = openAndEdit();
        const QString badPath = dir->filePath(unreadable);
        // The unsaved edit makes the open ask first; Discard lets it go on to the failing read.
        dialogs.saveChoices << Choice::Discard;
        openThroughMenu(badPath);

        QCOMPARE(dialogs.messages.size(), 1);
        const ScriptedDialogs::Shown &shown = dialogs.messages.first();
        QCOMPARE(shown.kind, CommonDialog::MessageKind::Critical);
        QCOMPARE(shown.title, QStringLiteral("Kelvra Color"));
        QVERIFY(shown.text.startsWith(QStringLiteral("Impossible d'ouvrir le fichier « ") + badPath + " »"));
        // The message's second line, after CRLF, must carry the reason the file could not be read.
        QVERIFY2(shown.text.split(QStringLiteral("\r\n")).value(1).size() > 0, "the reason is given");
        // The message must come after the wait cursor is restored.
        QVERIFY(!shown.waitCursor);
        QCOMPARE(documentOf(*form).table().path, path);
        QCOMPARE(panel2(), QStringLiteral("Fichier: ") + path);
        QCOMPARE(tree()->model()->rowCount(), 2);
        // The unsaved edit survives the failed open.
        QCOMPARE(valuesOf(0), QStringList({"77", "20", "30", "40"}));
        QCOMPARE(child<QPlainTextEdit>("Text5")->toPlainText(),
                 QStringLiteral("#################\n# Fichier d'essai\n#################\n"));

        // A later save goes to the document's own file, never to the unreadable one.
        action("save")->trigger();
        QVERIFY(readBytes(path).contains("Fond=77, 20, 30, 40\r\n"));
        QVERIFY(!QFileInfo(badPath).isFile());
    }

    void duplicatesAreReported()
    {
        openThroughMenu(copyFixture(duplicatesFile));

        // A single information message lists the duplicated section. The tree still shows two
        // sections, the first holding two entries, the second of them named z.
        QCOMPARE(dialogs.messages.size(), 1);
        const ScriptedDialogs::Shown &shown = dialogs.messages.first();
        QCOMPARE(shown.kind, CommonDialog::MessageKind::Information);
        QCOMPARE(shown.title, QStringLiteral("Kelvra Color"));
        QCOMPARE(shown.text, QStringLiteral("Les entrées suivantes ont été trouvé en doubles:\r\n[A]\r\n"));
        QVERIFY(!shown.waitCursor);
        const QAbstractItemModel *model = tree()->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->rowCount(model->index(0, 0)), 2);
        QCOMPARE(model->index(1, 0, model->index(0, 0)).data().toString(), QStringLiteral("z"));
    }

    void selectingAnEntryLoadsIt_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("keyboard") << true;
    }

    void selectingAnEntryLoadsIt()
    {
        // The keyboard row first loads entry 1, then puts the current index on the section row,
        // which must not load anything. Down then moves to the section's first child, entry 0.
        QFETCH(bool, byKeyboard);
        openThroughMenu(copyFixture(twoSections));
        if (byKeyboard) {
            clickEntry(1);
            tree()->setFocus();
            tree()->setCurrentIndex(tree()->model()->index(0, 0));  // the section: nothing to load
            QCOMPARE(documentOf(*form).currentEntry(), 1);
            QTest::keyClick(tree(), Qt::Key_Down);
        } else {
            clickEntry(0);
        }

        QCOMPARE(documentOf(*form).currentEntry(), 0);
        QCOMPARE(texts(), QStringList({"10", "20", "30", "40"}));
        QCOMPARE(slider(1)->value(), 10);
        QCOMPARE(slider(2)->value(), 20);
        QCOMPARE(slider(3)->value(), 30);
        QCOMPARE(slider(4)->value(), 40);
        // The preview takes red, green and blue from the first three values and its opacity from
        // the fourth.
        QCOMPARE(preview()->backgroundColor(), QColor(10, 20, 30));
        QCOMPARE(preview()->opacity(), 40);
        QVERIFY(!form->isWindowModified());

        // A click on a section changes nothing.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                          tree()->visualRect(tree()->model()->index(1, 0)).center());
        QCOMPARE(texts(), QStringList({"10", "20", "30", "40"}));
        QCOMPARE(documentOf(*form).currentEntry(), 0);
    }

    // After opening, the fields show the entry that keeps the current number,
    // selected, and an edit changes that one; in a file without it the colour
    // controls are off until an entry is chosen.
    void editsAfterOpeningGoWhereTheUserSees()
    {
        openThroughMenu(copyFixture(twoSections));
        clickEntry(3);  // Survol
        // The second open has no unsaved change, so no question is asked. Entry number 3 exists in
        // the copy too and is shown and selected there.
        openThroughMenu(copyFixture(twoSections, QStringLiteral("autre.ini")));
        QCOMPARE(tree()->currentIndex(), entryIndex(3));
        QCOMPARE(texts(), QStringList({"1", "2", "3", "200"}));
        typeInto(text(1), QStringLiteral("77"));
        QCOMPARE(valuesOf(3), QStringList({"77", "2", "3", "200"}));

        writeBytes(dir->filePath(QStringLiteral("une.ini")), "[A]\r\nSeule=5, 6, 7, 8\r\n");
        // The edit at 77 left the document modified, so Discard is queued for the question the
        // next open asks.
        dialogs.saveChoices << CommonDialog::SaveChoice::Discard;
        openThroughMenu(dir->filePath(QStringLiteral("une.ini")));
        // The one-entry file has no entry 3, so nothing is selected and the fields are disabled.
        QCOMPARE(documentOf(*form).table().valueCount(ValueList::Rouge), 1);
        QVERIFY(!tree()->currentIndex().isValid());
        QVERIFY(!text(1)->isEnabled());
        typeInto(text(1), QStringLiteral("99"));
        // The disabled field keeps the 77 left from the previous file, and the table is untouched.
        QCOMPARE(text(1)->text(), QStringLiteral("77"));
        QCOMPARE(valuesOf(0), QStringList({"5", "6", "7", "8"}));
        QVERIFY(!form->isWindowModified());
    }

    void entryWithoutAlphaKeepsIt()
    {
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);
        clickEntry(1);  // alpha 255
        clickEntry(2);  // Barre: alpha 0

        // For this entry the alpha controls are disabled, and the field and preview show 255. The
        // save below writes the stored fourth value, 0, back unchanged.
        QVERIFY(!text(4)->isEnabled());
        QVERIFY(!slider(4)->isEnabled());
        QCOMPARE(texts(), QStringList({"0", "0", "255", "255"}));
        QCOMPARE(preview()->opacity(), 255);
        typeInto(text(1), QStringLiteral("9"));
        action("save")->trigger();
        QVERIFY(readBytes(path).contains("Barre=9, 0, 255, 0\r\n"));

        clickEntry(3);
        // An entry with its own alpha enables the alpha controls again.
        QVERIFY(text(4)->isEnabled());
        QVERIFY(slider(4)->isEnabled());
        QCOMPARE(text(4)->text(), QStringLiteral("200"));
    }

    void sliderMoveStoresAndRecolours_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");
        // Red starts at 10. An arrow key steps it to 11 and Page Up to 15, so the step is 1 and
        // the page step 5. A drag goes straight to the released position, 200.
        QTest::newRow("drag") << "drag" << 200;
        QTest::newRow("arrow key") << "arrow" << 11;
        QTest::newRow("page key") << "page" << 15;
    }

    void sliderMoveStoresAndRecolours()
    {
        QFETCH(QString, how);
        QFETCH(int, expected);
        openThroughMenu(copyFixture(twoSections));
        clickEntry(0);  // red 10
        if (how == "drag") {
            // Pressing, moving and releasing the slider makes the move count as the user's, unlike
            // the `setValue` at the end.
            slider(1)->setSliderDown(true);
            slider(1)->setSliderPosition(200);
            slider(1)->setSliderDown(false);
        } else {
            QTest::keyClick(slider(1), how == "arrow" ? Qt::Key_Right : Qt::Key_PageUp);
        }

        // The field, the table, the preview and the tree icon must all follow the new red value.
        QCOMPARE(text(1)->text(), QString::number(expected));
        QCOMPARE(valuesOf(0).value(0), QString::number(expected));
        QCOMPARE(preview()->backgroundColor(), QColor(expected, 20, 30));
        QCOMPARE(entryIndex(0).data(Qt::DecorationRole).value<QColor>(), QColor(expected, 20, 30));
        QVERIFY(form->isWindowModified());

        // A position the program sets raises nothing.
        slider(1)->setValue(3);
        QCOMPARE(text(1)->text(), QString::number(expected));
    }

    void typingStoresWithoutMovingTheSlider()
    {
        openThroughMenu(copyFixture(twoSections));
        clickEntry(0);
        typeInto(text(2), QStringLiteral("12"));

        QCOMPARE(valuesOf(0), QStringList({"10", "12", "30", "40"}));
        // Typing stores the value but leaves the slider where it was, at 20.
        QCOMPARE(slider(2)->value(), 20);
        QCOMPARE(preview()->backgroundColor(), QColor(10, 12, 30));
        QVERIFY(form->isWindowModified());

        typeInto(text(4), QStringLiteral("128"));
        QCOMPARE(valuesOf(0).value(3), QStringLiteral("128"));
        QCOMPARE(preview()->opacity(), 128);
    }

    void oddValuesNeverCarryOver()
    {
        openThroughMenu(copyFixture(oddValues));
        clickEntry(0);  // alpha 40
        clickEntry(1);  // abc, 300, 12.5, -5

        // The fields show the stored texts, the sliders their rounded, clamped positions.
        QCOMPARE(texts(), QStringList({"abc", "300", "12.5", "255"}));
        // The values "abc", "300" and "12.5" put the sliders at 0, 255 and 12. The alpha "-5" is
        // handled like a missing alpha: the field shows 255 and is disabled while the table keeps
        // "-5".
        QCOMPARE(QList<int>({slider(1)->value(), slider(2)->value(), slider(3)->value(), slider(4)->value()}),
                 QList<int>({0, 255, 12, 255}));
        QVERIFY(!text(4)->isEnabled());
        QCOMPARE(valuesOf(1), QStringList({"abc", "300", "12.5", "-5"}));
        QVERIFY(!form->isWindowModified());
        QCOMPARE(preview()->backgroundColor(), QColor(0, 255, 12));
        QCOMPARE(preview()->opacity(), 255);

        clickEntry(2);  // an empty alpha
        QCOMPARE(texts(), QStringList({"5", "6", "7", "255"}));
        // The empty alpha stays empty in the table, although the field shows 255.
        QCOMPARE(valuesOf(2).value(3), QString());
    }

    // Before any file, or with no entry at the current number, the colour
    // controls take no edit: the preview and the document stay.
    void noEditWithoutAnEntry()
    {
        // Before any file is open, typing neither recolours the preview nor marks the window
        // modified.
        typeInto(text(1), QStringLiteral("200"));
        QCOMPARE(preview()->backgroundColor(), QColor(0, 0, 0));
        QVERIFY(!form->isWindowModified());

        // Entry 3 of the first file does not exist in the second one.
        openThroughMenu(copyFixture(twoSections));
        clickEntry(3);
        openThroughMenu(copyFixture(duplicatesFile));
        // Clears the duplicate report from this open, so only what the typing causes remains.
        dialogs.messages.clear();
        typeInto(text(2), QStringLiteral("99"));
        // The preview keeps Survol's green, 2, from the previous file, and the three green values
        // in the table stay as they were.
        QCOMPARE(preview()->backgroundColor().green(), 2);
        QCOMPARE(documentOf(*form).table().valueCount(ValueList::Vert), 3);
        QCOMPARE(TableKeys::values(documentOf(*form).table(), ValueList::Vert), QStringList({"2", "6", "10"}));
        QVERIFY(!form->isWindowModified());
    }

    void applyColorSetsRedGreenBlue_data()
    {
        QTest::addColumn<qint64>("colorNumber");
        QTest::addColumn<QStringList>("expected");
        // The colour number holds red in its low byte and blue in its third byte. 0xFF0000 gives
        // blue 255, and 0x0080FF gives red 255 and green 128. Alpha stays 40 in every row.
        QTest::newRow("pure blue") << qint64(0xFF0000) << QStringList({"0", "0", "255", "40"});
        QTest::newRow("orange") << qint64(0x0080FF) << QStringList({"255", "128", "0", "40"});
        // Outside a picture: blue -1 is skipped and keeps its value.
        QTest::newRow("outside a picture") << qint64(-1) << QStringList({"255", "255", "30", "40"});
    }

    void applyColorSetsRedGreenBlue()
    {
        QFETCH(qint64, colorNumber);
        QFETCH(QStringList, expected);
        openThroughMenu(copyFixture(twoSections));
        clickEntry(0);  // 10, 20, 30, 40
        child<ColorFrame>("Frame2")->applyColor(colorNumber);

        QCOMPARE(texts(), expected);
        QCOMPARE(valuesOf(0), expected);
        QCOMPARE(slider(1)->value(), expected.value(0).toInt());
        QCOMPARE(slider(3)->value(), expected.value(2).toInt());
        QCOMPARE(preview()->backgroundColor(),
                 QColor(expected.value(0).toInt(), expected.value(1).toInt(), expected.value(2).toInt()));
    }

    void saveWritesTheTable()
    {
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);
        action("save")->trigger();
        // Saving an unchanged document reproduces the fixture byte for byte.
        QCOMPARE(readBytes(path), fixtureBytes(twoSections));

        clickEntry(1);
        typeInto(text(1), QStringLiteral("7"));
        child<QPlainTextEdit>("Text5")->setPlainText(QStringLiteral("# Nouveau\n"));
        QVERIFY(form->isWindowModified());
        action("save")->trigger();

        QByteArray expected = fixtureBytes(twoSections);
        expected.replace("Texte=255, 128", "Texte=7, 128");
        // Everything up to and including the header's last CRLF becomes the single new line, and
        // the blank line after it stays. The box's "\n" is written as CRLF.
        expected.replace(0, expected.indexOf("\r\n\r\n") + 2, "# Nouveau\r\n");
        QCOMPARE(readBytes(path), expected);
        QCOMPARE(panel2(), QStringLiteral("Fichier: ") + path);
        QVERIFY(!form->isWindowModified());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void saveAsThenSave()
    {
        const QString original = openAndEdit();
        // The answer has no extension; the saved path gains ".ini", as `copy` below expects.
        dialogs.saveAnswers << dir->filePath(QStringLiteral("copie"));
        action("saveas")->trigger();

        const QString copy = dir->filePath(QStringLiteral("copie.ini"));
        // The Save As dialog is preset with the current file's path.
        QCOMPARE(dialogs.presetNames, QStringList{original});
        QCOMPARE(documentOf(*form).table().path, copy);
        QCOMPARE(panel2(), QStringLiteral("Fichier: ") + copy);
        QVERIFY(readBytes(copy).contains("Fond=77, 20"));
        // The original file is never touched, neither by Save As nor by the later Save, which goes
        // to the copy.
        QCOMPARE(readBytes(original), fixtureBytes(twoSections));
        QVERIFY(!form->isWindowModified());

        typeInto(text(2), QStringLiteral("88"));
        action("save")->trigger();
        QVERIFY(readBytes(copy).contains("Fond=77, 88"));
        QCOMPARE(readBytes(original), fixtureBytes(twoSections));
    }

    void cancelledSaveAsKeepsThePath()
    {
        const QString path = openAndEdit();
        // No answer is queued, so the Save As dialog counts as cancelled.
        action("saveas")->trigger();  // no answer: cancelled

        QCOMPARE(documentOf(*form).table().path, path);
        QCOMPARE(readBytes(path), fixtureBytes(twoSections));
        // No file is created, and the document stays modified.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{twoSections});
        QVERIFY(form->isWindowModified());
    }

    void failedSaveKeepsFileAndDocument_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("save into a removed folder") << false;
        QTest::newRow("save as onto a folder") << true;
    }

    void failedSaveKeepsFileAndDocument()
    {
        QFETCH(bool, saveAs);
        // Two failures are tested. For Save, the folder holding the file is replaced by a plain
        // file. For Save As, the chosen target already exists as a folder.
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("sous")));
        const QString path = openAndEdit(QStringLiteral("sous/") + twoSections);
        QString target = path;
        if (saveAs) {
            target = dir->filePath(QStringLiteral("pris.ini"));
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("pris.ini")));
            dialogs.saveAnswers << target;
            action("saveas")->trigger();
        } else {
            replaceFolderByFile(QStringLiteral("sous"));
            action("save")->trigger();
        }

        QCOMPARE(dialogs.messages.size(), 1);
        const ScriptedDialogs::Shown &shown = dialogs.messages.first();
        QCOMPARE(shown.kind, CommonDialog::MessageKind::Critical);
        QVERIFY(shown.text.startsWith(QStringLiteral("Impossible d'enregistrer le fichier « ") + target + " »"));
        QVERIFY2(shown.text.split(QStringLiteral("\r\n")).value(1).size() > 0, "the reason is given");
        QCOMPARE(documentOf(*form).table().path, path);
        QCOMPARE(panel2(), QStringLiteral("Fichier: ") + path);
        QCOMPARE(valuesOf(0).value(0), QStringLiteral("77"));
        QVERIFY(form->isWindowModified());
        if (saveAs) {
            // After Save As fails, the target is still a folder and the original file is
            // unchanged.
            QVERIFY(QFileInfo(target).isDir());
            QCOMPARE(readBytes(path), fixtureBytes(twoSections));
        } else {
            // The file that took the folder's place is left as it was.
            QCOMPARE(readBytes(dir->filePath(QStringLiteral("sous"))), QByteArray("occupé"));
        }
    }

    void unencodableCharactersAreNeverWrittenSilently_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("go on") << true;
        QTest::newRow("cancel") << false;
    }

    void unencodableCharactersAreNeverWrittenSilently()
    {
        QFETCH(bool, goOn);
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);
        // The header holds two characters with no code-page byte and a euro sign that has one.
        child<QPlainTextEdit>("Text5")->setPlainText(QStringLiteral("# Flèche → et Ω, mais € passe\n"));
        dialogs.goOnAnswers << goOn;
        action("save")->trigger();

        // One question names the path and the two unencodable characters, but not the euro sign.
        QCOMPARE(dialogs.questions.size(), 1);
        const QString asked = dialogs.questions.first().text;
        QVERIFY(asked.contains(path));
        QVERIFY(asked.contains(QStringLiteral("→")));
        QVERIFY(asked.contains(QStringLiteral("Ω")));
        QVERIFY(!asked.contains(QStringLiteral("€")));
        if (goOn) {
            // When saving goes on, each unencodable character is written as '?' and the others as
            // single code-page bytes, and the save completes.
            QVERIFY(readBytes(path).startsWith("# Fl\xe8"
                                               "che ? et ?, mais \x80 passe\r\n"));
            QVERIFY(!form->isWindowModified());
        } else {
            // When cancelled, the file is untouched and the document stays modified.
            QCOMPARE(readBytes(path), fixtureBytes(twoSections));
            QVERIFY(form->isWindowModified());
        }
    }

    void unsavedChangesAreNotDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<Choice>("choice");
        // Four ways of leaving the document times three answers gives twelve rows.
        for (const char *how : {"quit", "close", "open", "drop"}) {
            QTest::addRow("%s, save", how) << how << Choice::Save;
            QTest::addRow("%s, discard", how) << how << Choice::Discard;
            QTest::addRow("%s, cancel", how) << how << Choice::Cancel;
        }
    }

    void unsavedChangesAreNotDropped()
    {
        QFETCH(QString, how);
        QFETCH(Choice, choice);
        const QString path = openAndEdit();
        QVERIFY(form->isWindowModified());
        const QString other = copyFixture(duplicatesFile);
        // The single queued choice answers the one question every way must ask.
        dialogs.saveChoices << choice;
        if (how == "quit")
            action("quit")->trigger();
        else if (how == "close")
            form->close();
        else if (how == "open")
            openThroughMenu(other);
        else
            dropFile(form.get(), other);

        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(dialogs.questions.first().text.contains(path));
        // The edited value reaches the file only when the answer is Save.
        QCOMPARE(readBytes(path).contains("Fond=77,"), choice == Choice::Save);
        const bool goesOn = choice != Choice::Cancel;
        if (how == "quit" || how == "close") {
            // Quitting or closing hides the window unless the answer is Cancel.
            QCOMPARE(form->isVisible(), !goesOn);
        } else {
            // Opening or dropping replaces the document unless the answer is Cancel, in which case
            // the edited one stays modified.
            QCOMPARE(documentOf(*form).table().path, goesOn ? other : path);
            QCOMPARE(form->isWindowModified(), !goesOn);
        }
    }

    void selectingAndSavingLeaveNothingToAsk()
    {
        openThroughMenu(copyFixture(twoSections));
        // Selecting entries alone must not mark the window modified.
        for (int n = 0; n < 4; ++n)
            clickEntry(n);
        QVERIFY(!form->isWindowModified());
        typeInto(text(1), QStringLiteral("5"));
        action("save")->trigger();
        form->close();
        // After a save nothing is unsaved, so closing asks nothing.
        QVERIFY(dialogs.questions.isEmpty());
        QVERIFY(!form->isVisible());
    }

    void droppedPictureBecomesTheSample()
    {
        // A 40 x 20 green image is dropped and must fill the whole 150 x 80 label, as both corner
        // pixels show.
        QImage green(40, 20, QImage::Format_RGB32);
        green.fill(QColor(0, 200, 0));
        const QString picturePath = dir->filePath(QStringLiteral("vert.png"));
        QVERIFY(green.save(picturePath));
        auto *picture1 = child<QLabel>("Picture1");
        dropFile(picture1, picturePath);

        const QImage shown = picture1->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(150, 80));
        QCOMPARE(QColor(shown.pixel(0, 0)), QColor(0, 200, 0));
        QCOMPARE(QColor(shown.pixel(149, 79)), QColor(0, 200, 0));
    }

    void droppedColorFileOpens()
    {
        const QString path = copyFixture(twoSections);
        // A colour file dropped on the picture opens as the document instead of becoming the
        // sample.
        dropFile(child<QLabel>("Picture1"), path);
        QCOMPARE(documentOf(*form).table().path, path);
        QCOMPARE(tree()->model()->rowCount(), 2);
    }

    // The box shows the header of the file opened, from its start, whatever
    // the previous file's header and wherever the user left the box.
    void openedFileShowsItsHeaderFromTheStart_data()
    {
        QTest::addColumn<QByteArray>("firstHeader");
        QTest::addColumn<QByteArray>("secondHeader");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cursorLeftAtStart");  // else at the end, the text selected
        // The 41-line header is long and wide enough to give the box both scroll bars.
        QByteArray longHeader = "# Une ligne plus longue que la boite n'est large\r\n";
        for (int line = 0; line < 40; ++line)
            longHeader += "#\r\n";
        // The box shows each CRLF as a newline.
        const QString longShown = QString::fromLatin1(longHeader).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // With the same header the text may be unchanged, yet the cursor, selection and scroll
        // position must still be reset.
        QTest::newRow("the same header") << longHeader << longHeader << longShown << false;
        QTest::newRow("the same header, scrolled") << longHeader << longHeader << longShown << true;
        QTest::newRow("another header") << QByteArray("# Un\r\n") << QByteArray("# Autre\r\n")
                                        << QStringLiteral("# Autre\n") << false;
        // These headers differ only by a no-break space, in either direction, and the box must
        // still show the new one.
        QTest::newRow("a no-break space for a space") << QByteArray("# a b\r\n") << QByteArray("# a\xA0" "b\r\n")
                                                      << QStringLiteral("# a\u00A0b\n") << false;
        QTest::newRow("a space for a no-break space") << QByteArray("# a\xA0" "b\r\n") << QByteArray("# a b\r\n")
                                                      << QStringLiteral("# a b\n") << false;
        QTest::newRow("one more line") << QByteArray("# a\r\n") << QByteArray("# a\r\n#\r\n")
                                       << QStringLiteral("# a\n#\n") << false;
    }

    void openedFileShowsItsHeaderFromTheStart()
    {
        QFETCH(QByteArray, firstHeader);
        QFETCH(QByteArray, secondHeader);
        QFETCH(QString, shown);
        QFETCH(bool, cursorLeftAtStart);
        const QByteArray entries = "\r\n[S]\r\nA=1, 2, 3, 4\r\n";
        const QString first = dir->filePath(QStringLiteral("premier.ini"));
        const QString second = dir->filePath(QStringLiteral("second.ini"));
        writeBytes(first, firstHeader + entries);
        writeBytes(second, secondHeader + entries);
        openThroughMenu(first);
        auto *box = child<QPlainTextEdit>("Text5");
        // Selects from the start to the end, leaving the cursor at the end with the text selected.
        if (!cursorLeftAtStart)
            box->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
        for (QScrollBar *bar : {box->horizontalScrollBar(), box->verticalScrollBar()})
            bar->setValue(bar->maximum());
        openThroughMenu(second);

        // `toRawText` separates paragraphs with U+2029, so it is turned into '\n' before
        // comparing.
        QCOMPARE(box->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), shown);
        QCOMPARE(box->textCursor().position(), 0);
        QVERIFY(!box->textCursor().hasSelection());
        QCOMPARE(box->horizontalScrollBar()->value(), 0);
        QCOMPARE(box->verticalScrollBar()->value(), 0);
        // The header stored in the table converts back to the second file's exact bytes.
        QCOMPARE(documentOf(*form).table().header.toLatin1(), secondHeader);
        QVERIFY(!form->isWindowModified());
        QVERIFY(dialogs.messages.isEmpty() && dialogs.questions.isEmpty());
    }

    // A value that is no colour number is kept as typed, and its field says
    // so: a warning style, and a tooltip and a screen-reader description
    // naming what the preview uses instead.
    void fieldSaysWhenAValueIsNoColourNumber_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        // A value is a colour number when it is an integer from 0 to 255, leading zeros allowed,
        // as "007" shows.
        QTest::addColumn<QString>("previewUses");  // empty: a colour number, nothing said
        QTest::newRow("letters") << 1 << QStringLiteral("abc") << QStringLiteral("0");
        QTest::newRow("above 255") << 2 << QStringLiteral("300") << QStringLiteral("255");
        QTest::newRow("negative") << 3 << QStringLiteral("-5") << QStringLiteral("0");
        QTest::newRow("alpha above 255") << 4 << QStringLiteral("256") << QStringLiteral("255");
        QTest::newRow("empty") << 1 << QString() << QStringLiteral("0");
        QTest::newRow("in range") << 2 << QStringLiteral("255") << QString();
        QTest::newRow("leading zero") << 3 << QStringLiteral("007") << QString();
    }

    void fieldSaysWhenAValueIsNoColourNumber()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, previewUses);
        openThroughMenu(copyFixture(twoSections));
        clickEntry(0);
        const QColor normalBase = text(field)->palette().color(QPalette::Base);
        typeInto(text(field), typed);
        // For the empty row a Backspace follows, and the stored value must then be empty.
        if (typed.isEmpty())
            QTest::keyClick(text(field), Qt::Key_Backspace);
        QCOMPARE(valuesOf(0)[field - 1], typed);

        const QString tip = text(field)->toolTip();
        QCOMPARE(tip.isEmpty(), previewUses.isEmpty());
        if (!previewUses.isEmpty())
            QVERIFY2(tip.endsWith(QStringLiteral("l'aperçu utilise %1.").arg(previewUses)), qPrintable(tip));
        // Screen readers are given the same text as the tooltip.
        QCOMPARE(QAccessible::queryAccessibleInterface(text(field))->text(QAccessible::Description), tip);
        // The field's base colour changes exactly when a warning is given.
        QCOMPARE(text(field)->palette().color(QPalette::Base) != normalBase, !previewUses.isEmpty());

        clickEntry(0);  // shown again from the table: still said
        QCOMPARE(text(field)->toolTip(), tip);
        clickEntry(1);  // an entry of colour numbers: nothing said
        QVERIFY(text(field)->toolTip().isEmpty());
        QCOMPARE(text(field)->palette().color(QPalette::Base), normalBase);
    }
};

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
