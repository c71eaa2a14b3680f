/*
 * Checks the editor's window as people using a screen reader or only the keyboard meet it. Helpers
 * it calls, such as openThroughMenu, child, clickEntry and typeInto, open files, find controls and
 * type. init shows a fresh active window before each test and cleanup closes it, so no focus or
 * selection carries over between tests. Most tests first open a copy of twoSections through the
 * menu, because the colour controls and tree cells need entries. They then read names,
 * descriptions, roles and states from QAccessible interfaces, or drive controls with key clicks
 * and with the accessible value interface, as an assistive tool would.
 */
#include "form1fixture.h"
#include "palettepicture.h"

#include <QAccessible>
#include <QSignalSpy>

#include <memory>

// The editor for people who use a screen reader or the keyboard alone.
class TestAccessibility : public Form1Fixture
{
    Q_OBJECT

    static QString accessibleName(QWidget *widget)
    {
        // With no accessible interface the name is empty, so the comparison fails with a readable
        // difference rather than crashing.
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
        return interface ? interface->text(QAccessible::Name) : QString();
    }
    static QAccessibleInterface *viewOf(const QObject *object)
    {
        // queryAccessibleInterface takes a non-const pointer. Every caller uses the result at
        // once, so a missing interface stops the run with qFatal naming the object.
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(const_cast<QObject *>(object));
        if (!interface)
            qFatal("no accessible view of %s", qPrintable(object->objectName()));
        return interface;
    }
    static QString description(const QObject *object) { return viewOf(object)->text(QAccessible::Description); }
    // The tree's cell of entry n, as screen readers reach it.
    QAccessibleInterface *entryCell(int n) const
    {
        // A cell is looked up only when the entry's index has a valid visual rect, that is when
        // the tree shows it. Otherwise the result is nullptr.
        QAccessibleTableInterface *table = viewOf(tree())->tableInterface();
        const int row = tree()->visualRect(entryIndex(n)).isValid() ? rowOfEntry(n) : -1;
        return row >= 0 ? table->cellAt(row, 0) : nullptr;
    }
    // Rows of the accessible table run over the visible tree, sections included.
    int rowOfEntry(int n) const
    {
        // Walks indexBelow from the first top-level index and counts every visible row, sections
        // included, so the count matches the accessible table's rows. With one section above
        // entries 0 and 1, entry 0 is row 1 and entry 1 is row 2. The result is -1 when the entry
        // is never reached.
        int row = 0;
        for (QModelIndex index = tree()->model()->index(0, 0); index.isValid(); index = tree()->indexBelow(index), ++row)
            if (index == entryIndex(n))
                return row;
        return -1;
    }
    void openTwoSections()
    {
        // An empty messages list confirms that no dialog was raised while the file opened; the
        // later steps depend on a cleanly opened document.
        openThroughMenu(copyFixture(twoSections));
        QVERIFY(dialogs.messages.isEmpty());
    }

private slots:
    void init()
    {
        // Focus and key clicks reach a widget only when its window is shown and active.
        showNewActiveWindow();
    }

    void cleanup() { closeWindow(); }

    void controlsHaveFrenchNames_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("name");
        // Text n and Slider n share caption n - 1, so channel 1 is red and channel 4 is alpha.
        const QStringList captions = {"Rouge", "Vert", "Bleu", "Alpha"};
        for (int n = 1; n <= 4; ++n) {
            QTest::addRow("Text%d", n) << "Text" + QByteArray::number(n) << captions[n - 1];
            QTest::addRow("Slider%d", n) << "Slider" + QByteArray::number(n) << captions[n - 1];
        }
        QTest::newRow("tree") << QByteArray("TreeView1") << QStringLiteral("Catégories et entrées");
        QTest::newRow("header") << QByteArray("Text5") << QStringLiteral("Commentaire");
        QTest::newRow("preview") << QByteArray("tra") << QStringLiteral("Aperçu de la couleur sur l'image d'essai");
        QTest::newRow("sample") << QByteArray("Picture1") << QStringLiteral("Image d'essai");
        QTest::newRow("first palette") << QByteArray("Picture2")
                                       << QStringLiteral("Palette rouge, vert, bleu et blanc");
        QTest::newRow("second palette") << QByteArray("Picture3")
                                        << QStringLiteral("Palette cyan, magenta, jaune et blanc");
    }

    void controlsHaveFrenchNames()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, name);
        QCOMPARE(accessibleName(child<QWidget>(control.constData())), name);
    }

    void captionsAreBuddiesOfTheirFields()
    {
        // Label n must be the buddy of field n, so that its mnemonic moves focus to the field and
        // the label is announced with it.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(child<QLabel>(("Label" + QByteArray::number(n)).constData())->buddy(), text(n));
    }

    void tabFollowsTheLayout()
    {
        // From the tree, focus goes to the comment field, then to each channel's field before its
        // slider, then to the two palettes.
        const QStringList expected = {"TreeView1", "Text5",   "Text1", "Slider1", "Text2",    "Slider2",
                                      "Text3",     "Slider3", "Text4", "Slider4", "Picture2", "Picture3"};
        openTwoSections();  // the colour controls need an entry
        tree()->setFocus();
        QStringList visited;
        // One Tab is pressed per expected name, and each name is recorded before its Tab, so where
        // the last Tab lands is not checked.
        for (int i = 0; i < expected.size(); ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
    }

    // The arrow keys move a picking point over the gradient, which picks as a
    // press would; it never reaches the black frame.
    void paletteWorksWithoutAMouse()
    {
        // A palette on its own, outside the window, so this test needs no open file.
        PalettePicture palette(picture2Blend);
        QSignalSpy picked(&palette, &PalettePicture::colorPicked);
        const QPoint start = palette.keyPoint();
        // Packs the pixel as red + 256 × green + 65536 × blue, the form that colorPicked's first
        // argument is compared in; pure blue 255 gives 16711680.
        const auto colourAt = [&](QPoint point) {
            const QRgb rgb = palette.picture().pixel(point);
            return qint64(qRed(rgb) + 256 * qGreen(rgb) + 65536 * qBlue(rgb));
        };

        QTest::keyClick(&palette, Qt::Key_Right);
        QCOMPARE(palette.keyPoint(), start + QPoint(1, 0));
        QCOMPARE(picked.last().at(0).toLongLong(), colourAt(start + QPoint(1, 0)));
        QCOMPARE(picked.last().at(1).toBool(), true);  // goes on as a drag does

        // Shift moves ten pixels, so one Right and then Shift+Down land at start + (1, 10).
        QTest::keyClick(&palette, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(palette.keyPoint(), start + QPoint(1, 10));

        // Thirty Shift+Up presses make 300 pixels, more than any start can climb; the point must
        // stop at y 1, and the last pick must not be 0.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(&palette, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(palette.keyPoint().y(), 1);
        QVERIFY(picked.last().at(0).toLongLong() != 0);
    }

    void paletteKeysSetTheColourFields()
    {
        openTwoSections();
        // Focus is set first so that the key reaches the palette inside the window. The expected
        // colour is read at the palette's final point, so the test does not depend on where that
        // point starts.
        child<QWidget>("Picture2")->setFocus();
        QTest::keyClick(child<QWidget>("Picture2"), Qt::Key_Left);
        const auto *palette = child<PalettePicture>("Picture2");
        const QColor expected(palette->picture().pixel(palette->keyPoint()));
        // Only red, green and blue are compared with the palette's pixel.
        QCOMPARE(texts().mid(0, 3),
                 QStringList({QString::number(expected.red()), QString::number(expected.green()),
                              QString::number(expected.blue())}));
    }

    // Each entry says its colour in words, alpha or none, and the current one
    // says so; entries are leaves, and the tree's column has a French name.
    void treeSaysEachEntrysColour_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("words");
        // After opening, entry 0 is the current one, so its words end with "entrée courante".
        // Entry 2 holds alpha 0, which is said as "sans alpha".
        QTest::newRow("Fond, current") << 0 << QStringLiteral("Fond")
                                       << QStringLiteral("rouge 10, vert 20, bleu 30, alpha 40, entrée courante");
        QTest::newRow("Barre, alpha 0") << 2 << QStringLiteral("Barre")
                                        << QStringLiteral("rouge 0, vert 0, bleu 255, sans alpha");
    }

    void treeSaysEachEntrysColour()
    {
        QFETCH(int, entry);
        QFETCH(QString, name);
        QFETCH(QString, words);
        openTwoSections();
        // entryCell gives nullptr for an entry the tree does not show, so this also checks that
        // entry n is visible after opening.
        QAccessibleInterface *cell = entryCell(entry);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), name);
        QCOMPARE(cell->text(QAccessible::Description), words);
        QVERIFY(!cell->state().expandable);
        QVERIFY(!cell->state().expanded);
        QCOMPARE(tree()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nom"));
    }

    void treeWordsFollowAnEdit()
    {
        openTwoSections();
        // Entry 0 is selected so the typed red goes to it; its cell's words must change without
        // the file being reopened.
        clickEntry(0);
        typeInto(text(1), QStringLiteral("214"));
        QCOMPARE(entryCell(0)->text(QAccessible::Description),
                 QStringLiteral("rouge 214, vert 20, bleu 30, alpha 40, entrée courante"));
    }

    // The palettes are colour choosers that say the colour under their picking
    // point; the preview, a picture, says its colour and alpha.
    void palettesAndPreviewSayTheirColour()
    {
        openTwoSections();
        auto *palette = child<PalettePicture>("Picture2");
        QCOMPARE(viewOf(palette)->role(), QAccessible::ColorChooser);
        QVERIFY(viewOf(palette)->state().focusable);
        palette->setFocus();
        QTest::keyClick(palette, Qt::Key_Left);
        const QColor picked = palette->picture().pixelColor(palette->keyPoint());
        QCOMPARE(description(palette), QStringLiteral("Au point de choix : rouge %1, vert %2, bleu %3")
                                           .arg(picked.red())
                                           .arg(picked.green())
                                           .arg(picked.blue()));
        // Alpha is set to 128 so the preview's words end with a known alpha, while red, green and
        // blue still come from the palette pick above.
        typeInto(text(4), QStringLiteral("128"));
        QCOMPARE(viewOf(preview())->role(), QAccessible::Graphic);
        QCOMPARE(description(preview()), QStringLiteral("rouge %1, vert %2, bleu %3, alpha 128")
                                             .arg(picked.red())
                                             .arg(picked.green())
                                             .arg(picked.blue()));
    }

    // An alpha of 0 is no alpha: its disabled field and slider say so.
    void disabledAlphaSaysWhy_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("said");
        // Entry 2 holds alpha 0 and entry 3 alpha 200. Only the first gets the description, and
        // the tooltip is non-empty exactly when the description is.
        QTest::newRow("alpha 0") << 2 << QStringLiteral("sans alpha");
        QTest::newRow("alpha 200") << 3 << QString();
    }

    void disabledAlphaSaysWhy()
    {
        QFETCH(int, entry);
        QFETCH(QString, said);
        openTwoSections();
        clickEntry(entry);
        QCOMPARE(description(text(4)), said);
        QCOMPARE(description(slider(4)), said);
        QCOMPARE(text(4)->toolTip().isEmpty(), said.isEmpty());
    }

    // A slider that an assistive tool sets moves as the user's: the field,
    // the entry and the preview follow; a disabled one does not move.
    void sliderSetByAScreenReaderIsAnEdit_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("shown");  // by the slider's field
        // Entry 0 holds 10, 20, 30, 40, and setting red or alpha to 214 changes only that item.
        // Entry 2's alpha is 0 and disabled: its values stay as they are, while its field and
        // slider show 255.
        QTest::newRow("red") << 0 << 1 << QStringList{"214", "20", "30", "40"} << QStringLiteral("214");
        QTest::newRow("alpha") << 0 << 4 << QStringList{"10", "20", "30", "214"} << QStringLiteral("214");
        QTest::newRow("alpha of an entry without") << 2 << 4 << QStringList{"0", "0", "255", "0"}
                                                   << QStringLiteral("255");
    }

    void sliderSetByAScreenReaderIsAnEdit()
    {
        QFETCH(int, entry);
        QFETCH(int, channel);
        QFETCH(QStringList, values);
        QFETCH(QString, shown);
        openTwoSections();
        clickEntry(entry);
        // The value interface is what assistive tools use to set a slider; it is checked before
        // use because a widget need not expose one.
        QAccessibleValueInterface *value = viewOf(slider(channel))->valueInterface();
        QVERIFY(value);
        value->setCurrentValue(214);
        QCOMPARE(valuesOf(entry), values);
        QCOMPARE(text(channel)->text(), shown);
        QCOMPARE(value->currentValue().toString(), shown);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
