/*
 * Checks the tree model over a colour table document. Loose entries and section headers form the
 * top level in file order, entries sit under their section, and each entry row carries its name, a
 * swatch colour, a tooltip and a bold font when it is the document's current entry. Each test
 * builds a ColorDocument through replace() and wraps it in a ColorTableModel. It then changes only
 * the document (replace, setCurrentEntry, storeValues, undo and redo) and reads the model back, so
 * the model has to follow the document by itself. The last test paints the tree with
 * SwatchDelegate and inspects the pixels.
 */
#include "colordocument.h"
#include "colortable.h"
#include "colortablemodel.h"
#include "swatchdelegate.h"

#include "tablekeys.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>

#include <memory>

class TestColorTableModel : public QObject
{
    Q_OBJECT

    // Entry 0 stands before any section; [Vide] has no entries.
    static ColorTable sampleTable()
    {
        // Entries are numbered in file order: Seule 0, Premier 1, Second 2, Tardif 3. The second
        // [Un] header folds Tardif into the first [Un] node, so entry 3 shows as the second child
        // of top row 1. Premier's components read 300, abc and 12.5.
        return TableKeys::tableRead("Seule=1, 2, 3, 4\r\n[Un]\r\nPremier=300, abc, 12.5, 0\r\n[Vide]\r\n[Deux]\r\n"
                                    "Second=0, 0, 255, 9\r\n[Un]\r\nTardif=7, 8, 9, 10\r\n");
    }

    // A document holding the table, as if read from a file.
    static std::unique_ptr<ColorDocument> documentOf(ColorTable table)
    {
        auto document = std::make_unique<ColorDocument>();
        // A new document's current entry is 0, and replace keeps that number, so entry 0 starts in
        // bold.
        document->replace(std::move(table), {});
        return document;
    }

    // Collects the display text of column 0 for each child of parent, the root by default, so one
    // comparison checks both order and count.
    static QStringList rowsOf(const QAbstractItemModel &model, const QModelIndex &parent = {})
    {
        QStringList rows;
        for (int row = 0; row < model.rowCount(parent); ++row)
            rows << model.index(row, 0, parent).data().toString();
        return rows;
    }

private slots:
    void treeFollowsTheFileOrder()
    {
        const auto document = documentOf(sampleTable());
        ColorTableModel model(*document);
        // The tester checks the item model contract each time the model changes during this test,
        // and reports failures through QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // There are four top rows, not five, because the repeated [Un] header adds no row of its
        // own.
        QCOMPARE(rowsOf(model), QStringList({"Seule", "[Un]", "[Vide]", "[Deux]"}));
        QCOMPARE(rowsOf(model, model.index(1, 0)), QStringList({"Premier", "Tardif"}));
        QCOMPARE(model.rowCount(model.index(2, 0)), 0);
        QCOMPARE(rowsOf(model, model.index(3, 0)), QStringList({"Second"}));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        // Only the rows there are have an index, in the one column; only a
        // section with entries has children.
        for (const QModelIndex &parent : {QModelIndex(), model.index(0, 0), model.index(1, 0), model.index(2, 0)}) {
            // The parents cover the root, a leaf entry, a section with entries and the empty
            // [Vide]. Row rowCount is one past the end, and hasChildren has to agree with rowCount
            // for each of them.
            const int rows = model.rowCount(parent);
            QVERIFY(!model.index(rows, 0, parent).isValid());
            QVERIFY(!model.index(-1, 0, parent).isValid());
            QVERIFY(!model.index(0, 1, parent).isValid());
            QCOMPARE(model.hasChildren(parent), rows > 0);
        }
    }

    void entriesAndIndexesCorrespond()
    {
        const auto document = documentOf(sampleTable());
        ColorTableModel model(*document);
        // Each entry number maps to a valid index, and that index maps back to the same number.
        for (int n = 0; n < 4; ++n) {
            const QModelIndex index = model.indexOfEntry(n);
            QVERIFY(index.isValid());
            QCOMPARE(model.entryNumber(index), n);
        }
        // Entry 3 is last in the file but belongs to the first [Un] node, at row 1.
        QCOMPARE(model.indexOfEntry(3).parent(), model.index(1, 0));
        // A section row stands for no entry and gives -1.
        QCOMPARE(model.entryNumber(model.index(1, 0)), -1);
        // Number 4 is one past the last entry, so its index is invalid.
        QVERIFY(!model.indexOfEntry(4).isValid());
    }

    // Replacing the document resets the tree around it, and the current entry
    // number stays, as opening a file leaves it; the model follows every edit,
    // undo and replacement consistently.
    void modelFollowsTheDocument()
    {
        // The starting table has one empty section and no entries, so current entry 5 names
        // nothing yet.
        const auto document = documentOf(TableKeys::tableRead("[Ancienne]\r\n"));
        document->setCurrentEntry(5);
        ColorTableModel model(*document);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        ColorTable read = sampleTable();
        read.path = QStringLiteral("/lu.ini");
        // Replacing the document must emit exactly one aboutToBeReset and one reset, and the path
        // comes along from the read table.
        document->replace(std::move(read), {});

        QCOMPARE(aboutToReset.size(), 1);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(rowsOf(model), QStringList({"Seule", "[Un]", "[Vide]", "[Deux]"}));
        QCOMPARE(document->path(), QStringLiteral("/lu.ini"));
        QCOMPARE(document->currentEntry(), 5);
        // The new table has only entries 0 to 3, so the kept number 5 still names no entry.
        QVERIFY(!document->hasCurrentEntry());
        QCOMPARE(model.indexOfEntry(3).data(Qt::DecorationRole).value<QColor>(), QColor(7, 8, 9));

        document->setCurrentEntry(3);
        // The edit sets only the red component of current entry 3 from text. Its decoration
        // follows at once, and undo and redo move it back and forth.
        document->storeValues({{ValueList::Rouge, QStringLiteral("70")}}, false);
        QCOMPARE(model.indexOfEntry(3).data(Qt::DecorationRole).value<QColor>(), QColor(70, 8, 9));
        document->history()->undo();
        QCOMPARE(model.indexOfEntry(3).data(Qt::DecorationRole).value<QColor>(), QColor(7, 8, 9));
        document->history()->redo();
        QCOMPARE(model.indexOfEntry(3).data(Qt::DecorationRole).value<QColor>(), QColor(70, 8, 9));
        // Replacing the document after an edit shows the file's values again.
        document->replace(sampleTable(), {});
        QCOMPARE(model.indexOfEntry(3).data(Qt::DecorationRole).value<QColor>(), QColor(7, 8, 9));
    }

    // The entry that value edits go to stands in bold, and only that one.
    void currentEntryStandsInBold()
    {
        const auto document = documentOf(sampleTable());
        ColorTableModel model(*document);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Reads the FontRole of entry n's index and reports whether that font is bold.
        const auto isBold = [&](int n) { return model.indexOfEntry(n).data(Qt::FontRole).value<QFont>().bold(); };
        QVERIFY(isBold(0));
        document->setCurrentEntry(2);
        QVERIFY(!isBold(0));
        QVERIFY(isBold(2));
        // Moving the current entry gives two dataChanged signals: one for the entry that loses
        // bold and one for the entry that gains it.
        QCOMPARE(changed.size(), 2);
        QVERIFY(!model.index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    }

    void swatchesShowTheEntryColour()
    {
        const auto document = documentOf(sampleTable());
        ColorTableModel model(*document);
        // The fourth value, 4, does not reach the swatch colour, which compares equal to the
        // opaque QColor(1, 2, 3).
        QCOMPARE(model.indexOfEntry(0).data(Qt::DecorationRole).value<QColor>(), QColor(1, 2, 3));
        // For Premier, 300 clamps to 255, abc gives 0, and 12.5 rounds half to even to 12.
        QCOMPARE(model.indexOfEntry(1).data(Qt::DecorationRole).value<QColor>(), QColor(255, 0, 12));
        QVERIFY(!model.index(1, 0).data(Qt::DecorationRole).isValid());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        document->setCurrentEntry(3);
        // Changing the current entry emits its own dataChanged signals for the font, so the spy is
        // emptied before the edit.
        changed.clear();
        document->storeValues({{ValueList::Vert, QStringLiteral("200")}}, false);
        // A value edit signals only the edited entry, whose index is the first argument of the
        // signal.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.indexOfEntry(3));
        QCOMPARE(model.indexOfEntry(3).data(Qt::DecorationRole).value<QColor>(), QColor(7, 200, 9));
    }

    void longNamesShowWholeInTooltip()
    {
        const QByteArray name(300, 'n');
        const auto document = documentOf(TableKeys::tableRead(name + "=1, 1, 1, 1\r\n"));
        ColorTableModel model(*document);
        // The 300-character name has to come back whole from the tooltip role.
        QCOMPARE(model.indexOfEntry(0).data(Qt::ToolTipRole).toString(), QString::fromLatin1(name));
    }

    void swatchShowsTrueColourInFrame_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("selected");
        QTest::newRow("white") << QColor(255, 255, 255) << false;
        QTest::newRow("white, selected") << QColor(255, 255, 255) << true;
        QTest::newRow("turquoise, selected") << QColor(1, 244, 232) << true;
    }

    // The swatch's top left frame pixel is followed, inside, by the entry's exact colour.
    void swatchShowsTrueColourInFrame()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, selected);
        // Under a section, in a tree whose rows all take the height of its first row,
        // a section's, as the editor's tree does.
        const auto document = documentOf(TableKeys::tableRead(
            QStringLiteral("[Section]\r\nNom=%1, %2, %3, 255\r\n").arg(colour.red()).arg(colour.green()).arg(colour.blue()).toLatin1()));
        ColorTableModel model(*document);
        QTreeView tree;
        tree.setModel(&model);
        tree.setItemDelegate(new SwatchDelegate(&tree));
        // Uniform heights make every row as tall as row 0, here the section header, so the swatch
        // has to fit the height that the header sets.
        tree.setUniformRowHeights(true);
        tree.expandAll();
        tree.show();
        // The grab has to wait until the window is exposed, so that the viewport has been painted.
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const QModelIndex entry = model.indexOfEntry(0);
        if (selected)
            tree.setCurrentIndex(entry);
        QCOMPARE(tree.selectionModel()->isSelected(entry), selected);

        // Only the entry's own rectangle is grabbed, so frame pixels from other rows cannot be
        // found.
        const QImage row = tree.viewport()->grab(tree.visualRect(entry)).toImage();
        // The row-major scan finds the topmost, then leftmost, frame pixel, which is the square's
        // top left corner.
        const QPoint corner = firstPixelOf(row, SwatchDelegate::frameColour.rgb());
        QVERIFY2(corner.x() >= 0, "no swatch frame");
        // The pixels one and three steps diagonally inside the corner must hold the entry's exact
        // colour, untouched by selection highlighting or blending.
        QCOMPARE(QColor(row.pixel(corner + QPoint(1, 1))), colour);
        QCOMPARE(QColor(row.pixel(corner + QPoint(3, 3))), colour);
        // The frame runs along the top as far as down the left side: a whole square in the row.
        int side = 0;
        // Walks right along the top edge while pixels match the frame colour, stopping at the
        // image width.
        while (corner.x() + side < row.width() && isFrame(row.pixel(corner + QPoint(side, 0))))
            ++side;
        // The top edge must be at least 8 pixels long, and a square of that side must fit within
        // the row's height.
        QVERIFY2(side >= 8, qPrintable(QStringLiteral("top edge of %1 pixels").arg(side)));
        QVERIFY(corner.y() + side <= row.height());
        // The frame must also reach the bottom left and bottom right corners at side - 1, which
        // makes it a square and not only a top line.
        QVERIFY(isFrame(row.pixel(corner + QPoint(0, side - 1))));
        QVERIFY(isFrame(row.pixel(corner + QPoint(side - 1, side - 1))));
    }

private:
    // Compares only red, green and blue through RGB_MASK, so the grabbed image's alpha byte plays
    // no part.
    static bool isFrame(QRgb pixel) { return (pixel & RGB_MASK) == (SwatchDelegate::frameColour.rgb() & RGB_MASK); }
    // Scans rows top to bottom and each row left to right. Returns (-1, -1) when no pixel matches,
    // which the caller's x check catches.
    static QPoint firstPixelOf(const QImage &image, QRgb colour)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK))
                    return {x, y};
        return {-1, -1};
    }
};

// QTEST_MAIN builds the application object that the tree view needs, then runs each private slot.
QTEST_MAIN(TestColorTableModel)
#include "test_colortablemodel.moc"
