/*
 * Qt Test suite that drives a Form1 window through its actions, sliders, fields, palette, header
 * box, menus and keys, then checks that undo and redo bring back both the stored entry values and
 * the widgets that show them. Each test starts from a fresh window with a copy of
 * editor-two-sections.ini open, entry 0 selected and an empty history, and cleanup closes it.
 * Private helpers stand in for whole user gestures, and verifyEntry0 checks values, selection,
 * fields and the unsaved marker together. Tests that need a popup menu answer it from a zero-delay
 * single-shot timer queued before the menu is opened.
 */
#include "form1fixture.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

// Undo and redo of every change to the document, one step per gesture.
class TestUndo : public Form1Fixture
{
    Q_OBJECT

    const QStringList original = {"10", "20", "30", "40"};  // entry 0 of the fixture

    // Both go through the window's actions, so when the action is disabled the trigger does
    // nothing.
    void undo() { action("undo")->trigger(); }
    void redo() { action("redo")->trigger(); }
    QPlainTextEdit *headerBox() const { return child<QPlainTextEdit>("Text5"); }
    // One gesture: pressing, moving through every position (e.g. 50, 90, 200) and releasing; the
    // tests expect the whole press-to-release run to be a single undo step.
    void dragSlider(int n, const QList<int> &positions)
    {
        slider(n)->setSliderDown(true);
        for (int position : positions)
            slider(n)->setSliderPosition(position);
        slider(n)->setSliderDown(false);
    }
    void dragOverPalette(const QList<QPoint> &points)
    {
        auto *palette = child<QWidget>("Picture2");
        QTest::mousePress(palette, Qt::LeftButton, {}, points.first());
        for (const QPoint &point : points.mid(1)) {
            // Built by hand so each move reports no changed button but the left button held in
            // buttons(), as during a real drag.
            QMouseEvent move(QEvent::MouseMove, point, palette->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(palette, &move);
        }
        QTest::mouseRelease(palette, Qt::LeftButton, {}, points.last());
    }
    // The entry, the fields and the stored values all show these texts, and the marker says whether unsaved.
    void verifyEntry0(const QStringList &expected, bool modified)
    {
        // Stored values, the current tree row, the field texts and the window-modified flag must
        // all agree.
        QCOMPARE(valuesOf(0), expected);
        QCOMPARE(tree()->currentIndex(), entryIndex(0));
        QCOMPARE(texts(), expected);
        QCOMPARE(form->isWindowModified(), modified);
    }

private slots:
    void init()
    {
        showNewWindow();
        openThroughMenu(copyFixture(QStringLiteral("editor-two-sections.ini")));
        clickEntry(0);
        // Precondition for every test: opening the file leaves nothing to undo.
        QVERIFY(!action("undo")->isEnabled());
    }

    void cleanup() { closeWindow(); }

    void editMenuStandsBetweenFileAndPalette()
    {
        QStringList menus;
        for (const QAction *menu : form->menuBar()->actions())
            menus << menu->text();
        // Menu texts include their mnemonics, and the Edit menu sits second.
        QCOMPARE(menus, QStringList({"&Fichier", "&Édition", "&Affichage", "&Palette", "&?"}));
        QCOMPARE(action("undo")->text(), QStringLiteral("&Annuler"));
        QCOMPARE(action("redo")->text(), QStringLiteral("&Rétablir"));
        QCOMPARE(action("undo")->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(action("redo")->shortcut(), QKeySequence(QKeySequence::Redo));
    }

    void sliderDragIsOneStep()
    {
        dragSlider(1, {50, 90, 200});
        verifyEntry0({"200", "20", "30", "40"}, true);
        // Undo disables itself after this one step, which shows the three slider positions were
        // recorded as a single change.
        undo();
        verifyEntry0(original, false);
        // Field 1 and slider 1 carry the entry's first value, so the slider returns to 10.
        QCOMPARE(slider(1)->value(), 10);
        QVERIFY(!action("undo")->isEnabled());
        redo();
        verifyEntry0({"200", "20", "30", "40"}, true);
    }

    // An entry without alpha shows 255 in its alpha field, not the 0 it holds:
    // the fields still count as showing it, and a drag or typing on its other
    // channels stays one step.
    void editsOfAnEntryWithoutAlphaAreOneStep_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("slider drag") << false;
        QTest::newRow("typing") << true;
    }

    void editsOfAnEntryWithoutAlphaAreOneStep()
    {
        QFETCH(bool, typed);
        clickEntry(2);  // Barre: 0, 0, 255, 0
        const QStringList stored{"0", "0", "255", "0"};
        QCOMPARE(valuesOf(2), stored);
        // The stored alpha is 0, yet the field shows 255.
        QCOMPARE(text(4)->text(), QStringLiteral("255"));
        if (typed)
            typeInto(text(1), QStringLiteral("123"));
        else
            dragSlider(1, {50, 90, 123});
        // Only the first value changes, and the alpha field stays disabled for this entry.
        QCOMPARE(valuesOf(2), QStringList({"123", "0", "255", "0"}));
        QCOMPARE(text(1)->text(), QStringLiteral("123"));
        QVERIFY(!text(4)->isEnabled());
        undo();
        QCOMPARE(valuesOf(2), stored);
        // A single undo empties the history, so the drag or the typing was not split into several
        // steps by the 255 shown against the stored 0.
        QVERIFY(!action("undo")->isEnabled());
    }

    void twoDragsAreTwoSteps()
    {
        dragSlider(1, {50});
        dragSlider(1, {60});
        // Each press-to-release run is its own step: undo removes only the move to 60, leaving 50
        // and the marker still set.
        undo();
        verifyEntry0({"50", "20", "30", "40"}, true);
    }

    void typingMergesIntoOneStep()
    {
        typeInto(text(2), QStringLiteral("123"));
        verifyEntry0({"10", "123", "30", "40"}, true);
        // Typing in another field starts a new step, so the first undo only takes back the "7" and
        // the second returns to the saved values.
        typeInto(text(3), QStringLiteral("7"));
        undo();
        verifyEntry0({"10", "123", "30", "40"}, true);
        undo();
        verifyEntry0(original, false);
    }

    void paletteDragIsOneStep()
    {
        dragOverPalette({QPoint(1, 1), QPoint(50, 1), QPoint(100, 1)});
        // The palette changes the colour channels but never the fourth value, which stays 40.
        QVERIFY(valuesOf(0) != original);
        QCOMPARE(valuesOf(0).value(3), QStringLiteral("40"));
        undo();
        verifyEntry0(original, false);
    }

    void colourDialogIsOneStep()
    {
        dialogs.colorAnswers << QColor(0, 0, 255);
        action("win")->trigger();
        verifyEntry0({"0", "0", "255", "40"}, true);
        undo();
        verifyEntry0(original, false);
    }

    // The entry the change belonged to is selected again, with its values shown.
    void undoSelectsTheEntry()
    {
        typeInto(text(1), QStringLiteral("99"));
        clickEntry(3);
        // Entry 3's values, so the undo below must switch the selection back to entry 0.
        QCOMPARE(texts(), QStringList({"1", "2", "3", "200"}));
        undo();
        verifyEntry0(original, false);
    }

    void headerEditsUndo()
    {
        const QString header = documentOf(*form).table().header;
        headerBox()->moveCursor(QTextCursor::End);
        QTest::keyClicks(headerBox(), QStringLiteral("# ajout"));
        QCOMPARE(documentOf(*form).table().header, header + QStringLiteral("# ajout"));
        QVERIFY(form->isWindowModified());
        undo();
        QCOMPARE(documentOf(*form).table().header, header);
        // The box shows line feeds where the header stores CRLF, so the expected text is converted
        // before comparing.
        QCOMPARE(headerBox()->toPlainText(), QString(header).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(!form->isWindowModified());
        redo();
        QCOMPARE(documentOf(*form).table().header, header + QStringLiteral("# ajout"));
        QCOMPARE(headerBox()->toPlainText(),
                 QString(header + QStringLiteral("# ajout")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // The fields follow the entry's values, not the tree: an undo or a redo
    // reaches them even while the filter hides the entry.
    void valuesComeBackUnderAFilterThatHidesTheEntry_data()
    {
        QTest::addColumn<bool>("undoneFirst");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("undo") << false << original;
        QTest::newRow("redo") << true << QStringList{"99", "20", "30", "40"};
    }

    void valuesComeBackUnderAFilterThatHidesTheEntry()
    {
        QFETCH(bool, undoneFirst);
        QFETCH(QStringList, shown);
        typeInto(text(1), QStringLiteral("99"));
        if (undoneFirst)
            undo();
        action("find")->trigger();
        QTest::keyClicks(child<QLineEdit>("Filtre"), QStringLiteral("Barre"));
        // The "Barre" filter hides entry 0, leaving no valid tree index for it.
        QVERIFY(!entryIndex(0).isValid());
        // The undo row takes back the typed 99; the redo row, already undone, reapplies it.
        undoneFirst ? redo() : undo();
        QCOMPARE(valuesOf(0), shown);
        QCOMPARE(texts(), shown);
        QCOMPARE(slider(1)->value(), shown[0].toInt());
        // The preview's red channel follows the first value as well.
        QCOMPARE(preview()->backgroundColor().red(), shown[0].toInt());
    }

    void savedStateIsTheCleanOne()
    {
        typeInto(text(1), QStringLiteral("11"));
        action("save")->trigger();
        QVERIFY(!form->isWindowModified());
        typeInto(text(2), QStringLiteral("22"));
        QVERIFY(form->isWindowModified());
        undo();
        // Saving marks the current history point as clean, so undoing the later "22" clears the
        // marker.
        QVERIFY(!form->isWindowModified());  // back to what was saved
        undo();
        // One more undo goes back past the save, so the original values now count as unsaved.
        verifyEntry0(original, true);
    }

    // With the focus in a field, the keys undo the document, not the field alone.
    void undoKeysInAFieldUndoTheDocument()
    {
        typeInto(text(1), QStringLiteral("99"));
        text(1)->setFocus();
        // The shortcut is sent to the window while a field has focus and still undoes the document
        // change.
        QTest::keySequence(form.get(), QKeySequence::Undo);
        verifyEntry0(original, false);
        QTest::keySequence(form.get(), QKeySequence::Redo);
        verifyEntry0({"99", "20", "30", "40"}, true);
    }

    // Pasting "#RRGGBB" into any field sets red, green and blue in one step; alpha stays.
    void pastedHexColourIsOneStep_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("red field, with #") << 1 << QStringLiteral("#FF8000");
        // FF8000 gives 255, 128 and 0 in either field; the fourth value stays 40.
        QTest::newRow("alpha field, without #") << 4 << QStringLiteral("ff8000");
    }

    void pastedHexColourIsOneStep()
    {
        QFETCH(int, field);
        QFETCH(QString, clipboard);
        QGuiApplication::clipboard()->setText(clipboard);
        text(field)->setFocus();
        QTest::keySequence(text(field), QKeySequence::Paste);
        verifyEntry0({"255", "128", "0", "40"}, true);
        QCOMPARE(QList<int>({slider(1)->value(), slider(2)->value(), slider(3)->value()}), QList<int>({255, 128, 0}));
        undo();
        verifyEntry0(original, false);
    }

    void otherPastesInsertText()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("12"));
        // Selecting all first makes the pasted "12" replace "20" instead of joining it.
        text(2)->selectAll();
        QTest::keySequence(text(2), QKeySequence::Paste);
        verifyEntry0({"10", "12", "30", "40"}, true);
    }

    void entryColourCopiesAsHex()
    {
        QGuiApplication::clipboard()->clear();
        // Queued before the menu opens, so it runs while the menu is up, triggers the hex copy and
        // closes it; without a popup it does nothing.
        QTimer::singleShot(0, [] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menu->findChild<QAction *>(QStringLiteral("copyHex"))->trigger();
                menu->close();
            }
        });
        tree()->scrollTo(entryIndex(1));
        // The signal is emitted directly at entry 1's centre; the scroll first puts that row on
        // screen so its rect is valid.
        emit tree()->customContextMenuRequested(tree()->visualRect(entryIndex(1)).center());  // Texte: 255, 128, 0
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#FF8000"));
    }

    void openingStartsAFreshHistory()
    {
        typeInto(text(1), QStringLiteral("99"));
        // Answers the save prompt raised by the unsaved 99, so the second copy, named autre.ini,
        // opens.
        dialogs.saveChoices << CommonDialog::SaveChoice::Discard;
        openThroughMenu(copyFixture(QStringLiteral("editor-two-sections.ini"), QStringLiteral("autre.ini")));
        QVERIFY(!action("undo")->isEnabled());
    }

    // The field's menu pastes as the keys do: a colour sets red, green and
    // blue in one step; other text goes into the field.
    void pasteFromTheFieldsMenuAsFromTheKeys_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("colour") << QStringLiteral("#FF8000") << QStringList{"255", "128", "0", "40"};
        QTest::newRow("number") << QStringLiteral("12") << QStringList{"12", "20", "30", "40"};
    }

    void pasteFromTheFieldsMenuAsFromTheKeys()
    {
        QFETCH(QString, clipboard);
        QFETCH(QStringList, values);
        QGuiApplication::clipboard()->setText(clipboard);
        text(1)->setFocus();
        text(1)->selectAll();
        QTimer::singleShot(0, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *item : menu->actions())
                if (item->text().startsWith(QLineEdit::tr("&Paste")))
                    item->trigger();
            menu->close();
        });
        const QPoint middle = text(1)->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, middle, text(1)->mapToGlobal(middle));
        QApplication::sendEvent(text(1), &event);
        verifyEntry0(values, true);
        undo();
        verifyEntry0(original, false);
    }

    // A run of arrow-key picks on a palette is one step, as a drag is.
    void paletteKeyRunIsOneStep()
    {
        auto *palette = child<QWidget>("Picture2");
        palette->setFocus();
        // Four key picks in a row, undone below by a single undo.
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right})
            QTest::keyClick(palette, key);
        QVERIFY(valuesOf(0) != original);
        undo();
        verifyEntry0(original, false);
        QVERIFY(!action("undo")->isEnabled());
    }

    // Shift+F10 and the menu key open the current entry's menu, as the right button does.
    void entryMenuOpensFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("shiftF10");
        QTest::newRow("Shift+F10") << true;
        QTest::newRow("menu key") << false;
    }

    void entryMenuOpensFromTheKeyboard()
    {
        QFETCH(bool, shiftF10);
        QGuiApplication::clipboard()->clear();
        tree()->setFocus();
        tree()->setCurrentIndex(entryIndex(1));  // Texte: 255, 128, 0
        QTimer::singleShot(0, [] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menu->findChild<QAction *>(QStringLiteral("copyHex"))->trigger();
                menu->close();
            }
        });
        if (shiftF10) {
            QTest::keyClick(tree(), Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // What the window system sends for the menu key, wherever the pointer is.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(-50, -50), tree()->mapToGlobal(QPoint(-50, -50)));
            QApplication::sendEvent(tree(), &menuKey);
        }
        // Entry 1 holds 255, 128, 0, copied as #FF8000 through the menu's copyHex action.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#FF8000"));
    }
};

// Generates main(), which builds the application object and runs every private slot as a test.
QTEST_MAIN(TestUndo)
#include "test_undo.moc"
