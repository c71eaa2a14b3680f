#include "form1fixture.h"
#include "palettepicture.h"

#include <QAccessible>
#include <QSignalSpy>

// The editor for people who use a screen reader or the keyboard alone.
class TestAccessibility : public Form1Fixture
{
    Q_OBJECT

    static QString accessibleName(QWidget *widget)
    {
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
        return interface ? interface->text(QAccessible::Name) : QString();
    }

private slots:
    void init()
    {
        showNewWindow();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { closeWindow(); }

    void controlsHaveFrenchNames_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("name");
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
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(child<QLabel>(("Label" + QByteArray::number(n)).constData())->buddy(), text(n));
    }

    void tabFollowsTheLayout()
    {
        const QStringList expected = {"TreeView1", "Text5",   "Text1", "Slider1", "Text2",    "Slider2",
                                      "Text3",     "Slider3", "Text4", "Slider4", "Picture2", "Picture3"};
        tree()->setFocus();
        QStringList visited;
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
        PalettePicture palette(picture2Blend);
        QSignalSpy picked(&palette, &PalettePicture::colorPicked);
        const QPoint start = palette.keyPoint();
        const auto colourAt = [&](QPoint point) {
            const QRgb rgb = palette.picture().pixel(point);
            return qint64(qRed(rgb) + 256 * qGreen(rgb) + 65536 * qBlue(rgb));
        };

        QTest::keyClick(&palette, Qt::Key_Right);
        QCOMPARE(palette.keyPoint(), start + QPoint(1, 0));
        QCOMPARE(picked.last().at(0).toLongLong(), colourAt(start + QPoint(1, 0)));
        QCOMPARE(picked.last().at(1).toBool(), false);

        QTest::keyClick(&palette, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(palette.keyPoint(), start + QPoint(1, 10));

        for (int i = 0; i < 30; ++i)
            QTest::keyClick(&palette, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(palette.keyPoint().y(), 1);
        QVERIFY(picked.last().at(0).toLongLong() != 0);
    }

    void paletteKeysSetTheColourFields()
    {
        child<QWidget>("Picture2")->setFocus();
        QTest::keyClick(child<QWidget>("Picture2"), Qt::Key_Left);
        const auto *palette = child<PalettePicture>("Picture2");
        const QColor expected(palette->picture().pixel(palette->keyPoint()));
        QCOMPARE(texts().mid(0, 3),
                 QStringList({QString::number(expected.red()), QString::number(expected.green()),
                              QString::number(expected.blue())}));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
