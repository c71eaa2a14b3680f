#pragma once

#include "colorframe.h"
#include "colortablemodel.h"
#include "form1.h"
#include "scripteddialogs.h"
#include "tra.h"
#include "windowdocument.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray fixtureBytes(const QString &name)
{
    return readBytes(QStringLiteral(KELVRA_FIXTURES "/") + name);
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The fixture file with two sections that most window tests open.
inline const QString twoSections = QStringLiteral("editor-two-sections.ini");

// A main window driven through scripted dialogs, with its controls found by name.
class Form1Fixture : public QObject
{
protected:
    ScriptedDialogs dialogs;
    std::unique_ptr<Form1> form;
    std::unique_ptr<QTemporaryDir> dir;  // for the files a test opens and saves

    // A new main window, shown, and an empty folder for the files a test opens and saves.
    void showNewWindow()
    {
        dialogs = ScriptedDialogs();
        dir = std::make_unique<QTemporaryDir>();
        form = std::make_unique<Form1>(dialogs);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // The same, made the active window, as the keyboard's focus and keys need.
    void showNewActiveWindow()
    {
        showNewWindow();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void closeWindow()
    {
        form.reset();
        dir.reset();
    }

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
        QStringList values;
        for (ValueList list : valueLists)
            values << documentOf(*form).table().value(list, n);
        return values;
    }
    QModelIndex entryIndex(int n) const { return static_cast<ColorTableModel *>(tree()->model())->indexOfEntry(n); }
    QAction *action(const char *name) const { return child<QAction>(name); }
    QString panel2() const { return child<QLabel>("BarPanel2")->text(); }
    QString copyFixture(const QString &name, const QString &as = {})
    {
        const QString path = dir->filePath(as.isEmpty() ? name : as);
        QFile::remove(path);
        if (!QFile::copy(QStringLiteral(KELVRA_FIXTURES "/") + name, path))
            qFatal("cannot copy fixture %s", qPrintable(name));
        return path;
    }
    void openThroughMenu(const QString &path)
    {
        dialogs.openAnswers << path;
        action("open")->trigger();
    }
    // Key by key, characters beyond ASCII included.
    void typeInto(QLineEdit *field, const QString &typed)
    {
        field->selectAll();
        for (QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void clickEntry(int n)
    {
        const QModelIndex index = entryIndex(n);
        QVERIFY(index.isValid());
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(index).center());
    }
    // Opens a copy of the two-section file under the name given and makes its
    // first entry's red 77: an unsaved edit.
    QString openAndEdit(const QString &as = twoSections)
    {
        const QString path = copyFixture(twoSections, as);
        openThroughMenu(path);
        clickEntry(0);
        typeInto(text(1), QStringLiteral("77"));
        return path;
    }
    // The folder of that name goes and a plain file takes its name: nothing can be written there.
    void replaceFolderByFile(const QString &name)
    {
        QVERIFY(QDir(dir->filePath(name)).removeRecursively());
        writeBytes(dir->filePath(name), "occupé");
    }
};
