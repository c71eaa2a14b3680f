#pragma once

#include "colorframe.h"
#include "colortablemodel.h"
#include "form1.h"
#include "scripteddialogs.h"
#include "tra.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTreeView>

#include <memory>

// A main window driven through scripted dialogs, with its controls found by name.
class Form1Fixture : public QObject
{
protected:
    ScriptedDialogs dialogs;
    std::unique_ptr<Form1> form;

    template<typename T>
    T *child(const char *name) const
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit *text(int n) const { return child<QLineEdit>(("Text" + QByteArray::number(n)).constData()); }
    QSlider *slider(int n) const { return child<QSlider>(("Slider" + QByteArray::number(n)).constData()); }
    QTreeView *tree() const { return child<QTreeView>("TreeView1"); }
    tra *preview() const { return child<tra>("tra"); }
    QStringList texts() const { return {text(1)->text(), text(2)->text(), text(3)->text(), text(4)->text()}; }
    QStringList valuesOf(int n) const
    {
        const ColorTable &t = form->table();
        return {t.value(ValueList::Rouge, n), t.value(ValueList::Vert, n), t.value(ValueList::Bleu, n),
                t.value(ValueList::Alpha, n)};
    }
    QModelIndex entryIndex(int n) const
    {
        return static_cast<ColorTableModel *>(tree()->model())->indexOfEntry(n);
    }
    void clickEntry(int n)
    {
        const QModelIndex index = entryIndex(n);
        QVERIFY(index.isValid());
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(index).center());
    }
};
