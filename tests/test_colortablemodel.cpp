#include "colortable.h"
#include "colortablemodel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QTest>

class TestColorTableModel : public QObject
{
    Q_OBJECT

    // Entry 0 stands before any section; [Vide] has no entries.
    static ColorTable sampleTable()
    {
        ColorTable table;
        table.addEntry("", 0, "Seule");
        table.addSection("[Un]");
        table.addEntry("[Un]", 1, "Premier");
        table.addSection("[Vide]");
        table.addSection("[Deux]");
        table.addEntry("[Deux]", 2, "Second");
        table.addEntry("[Un]", 3, "Tardif");
        const QStringList values[] = {{"1", "2", "3", "4"}, {"300", "abc", "12.5", "0"}, {"0", "0", "255", "9"},
                                      {"7", "8", "9", "10"}};
        for (const QStringList &entry : values) {
            table.appendValue(ValueList::Rouge, entry[0]);
            table.appendValue(ValueList::Vert, entry[1]);
            table.appendValue(ValueList::Bleu, entry[2]);
            table.appendValue(ValueList::Alpha, entry[3]);
        }
        return table;
    }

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
        const ColorTable table = sampleTable();
        ColorTableModel model(table);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(rowsOf(model), QStringList({"Seule", "[Un]", "[Vide]", "[Deux]"}));
        QCOMPARE(rowsOf(model, model.index(1, 0)), QStringList({"Premier", "Tardif"}));
        QCOMPARE(model.rowCount(model.index(2, 0)), 0);
        QCOMPARE(rowsOf(model, model.index(3, 0)), QStringList({"Second"}));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    }

    void entriesAndIndexesCorrespond()
    {
        const ColorTable table = sampleTable();
        ColorTableModel model(table);
        for (int n = 0; n < 4; ++n) {
            const QModelIndex index = model.indexOfEntry(n);
            QVERIFY(index.isValid());
            QCOMPARE(model.entryNumber(index), n);
        }
        QCOMPARE(model.indexOfEntry(3).parent(), model.index(1, 0));
        QCOMPARE(model.entryNumber(model.index(1, 0)), -1);
        QVERIFY(!model.indexOfEntry(4).isValid());
    }

    void swatchesShowTheEntryColour()
    {
        ColorTable table = sampleTable();
        ColorTableModel model(table);
        QCOMPARE(model.indexOfEntry(0).data(Qt::DecorationRole).value<QColor>(), QColor(1, 2, 3));
        QCOMPARE(model.indexOfEntry(1).data(Qt::DecorationRole).value<QColor>(), QColor(255, 0, 12));
        QVERIFY(!model.index(1, 0).data(Qt::DecorationRole).isValid());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        table.setValue(ValueList::Vert, 3, QStringLiteral("200"));
        model.entryValuesChanged(3);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.indexOfEntry(3));
        QCOMPARE(model.indexOfEntry(3).data(Qt::DecorationRole).value<QColor>(), QColor(7, 200, 9));
    }
};

QTEST_MAIN(TestColorTableModel)
#include "test_colortablemodel.moc"
