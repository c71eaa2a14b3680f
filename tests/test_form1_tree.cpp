// The Édition menu's commands on the tree, driven by their keys as a user
// would: adding, renaming, duplicating, deleting and moving entries and
// sections, copying and pasting colours, the filter, and a new file.

#include "form1fixture.h"

#include "colortable.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QStatusBar>
#include <QToolButton>
#include <QAccessible>
#include <QTimer>

#include <memory>

class TestForm1Tree : public Form1Fixture
{
    Q_OBJECT

    // The tree as shown: each root, then its entries indented.
    QStringList rows() const
    {
        QStringList shown;
        const QAbstractItemModel *model = tree()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex root = model->index(row, 0);
            shown << root.data().toString();
            for (int child = 0; child < model->rowCount(root); ++child)
                shown << QStringLiteral("  ") + model->index(child, 0, root).data().toString();
        }
        return shown;
    }
    const QStringList original{QString::fromUtf8("[Fenêtre]"), "  Fond", "  Texte", "[Menu]", "  Barre", "  Survol"};

    // The node shown under that name.
    QModelIndex shownNode(const QString &name) const
    {
        const QAbstractItemModel *model = tree()->model();
        return model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    }

    void pressInTree(const QKeySequence &keys)
    {
        tree()->setFocus();
        QTest::keySequence(tree(), keys);
    }
    // The name editor open in the tree, if any; one closed may not have gone yet.
    QLineEdit *nameEditor() const
    {
        for (QLineEdit *editor : tree()->viewport()->findChildren<QLineEdit *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Types a name into the open name editor in place of its text, and confirms it.
    void typeName(const QString &name)
    {
        QLineEdit *editor = nameEditor();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
    }

private slots:
    void init()
    {
        showNewActiveWindow();
        openThroughMenu(copyFixture(twoSections));
        clickEntry(0);  // Fond
    }
    void cleanup() { closeWindow(); }

    void keysEditTheTreeAndUndoRestoresIt_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QStringList>("edited");
        QTest::addColumn<QStringList>("selected");  // after undoing: what came back, or what stayed
        QTest::newRow("Insert: new entry after Fond")
            << QKeySequence(Qt::Key_Insert)
            << QStringList({QString::fromUtf8("[Fenêtre]"), "  Fond", QString::fromUtf8("  Nouvelle entrée"),
                            "  Texte", "[Menu]", "  Barre", "  Survol"})
            << QStringList();
        QTest::newRow("new section after Fenêtre")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)
            << QStringList({QString::fromUtf8("[Fenêtre]"), "  Fond", "  Texte", "[Nouvelle section]", "[Menu]",
                            "  Barre", "  Survol"})
            << QStringList();
        QTest::newRow("duplicate Fond")
            << QKeySequence(Qt::CTRL | Qt::Key_D)
            << QStringList({QString::fromUtf8("[Fenêtre]"), "  Fond", "  Fond 2", "  Texte", "[Menu]", "  Barre",
                            "  Survol"})
            << QStringList();
        QTest::newRow("delete Fond")
            << QKeySequence(Qt::Key_Delete)
            << QStringList({QString::fromUtf8("[Fenêtre]"), "  Texte", "[Menu]", "  Barre", "  Survol"})
            << QStringList({"Fond"});
        QTest::newRow("move Fond down")
            << QKeySequence(Qt::ALT | Qt::Key_Down)
            << QStringList({QString::fromUtf8("[Fenêtre]"), "  Texte", "  Fond", "[Menu]", "  Barre", "  Survol"})
            << QStringList({"Fond"});
    }

    void keysEditTheTreeAndUndoRestoresIt()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QStringList, edited);
        QFETCH(QStringList, selected);
        pressInTree(keys);
        if (QLineEdit *editor = nameEditor())
            QTest::keyClick(editor, Qt::Key_Escape);  // the new name stays as given
        QCOMPARE(rows(), edited);
        QVERIFY(form->isWindowModified());

        QTest::keySequence(form.get(), QKeySequence::Undo);
        QCOMPARE(rows(), original);
        QVERIFY(!form->isWindowModified());
        if (!selected.isEmpty()) {
            QStringList names;
            for (const QModelIndex &index : tree()->selectionModel()->selectedIndexes())
                names << index.data().toString();
            QCOMPARE(names, selected);
        }
        QTest::keySequence(form.get(), QKeySequence::Redo);
        QCOMPARE(rows(), edited);
    }

    // A new entry's name opens for editing; what is typed names it and comes back from a save.
    void newEntryIsNamedAsTyped()
    {
        pressInTree(Qt::Key_Insert);
        typeName(QStringLiteral("Cadre"));
        // The editor hands its text over once the key has been handled.
        QTRY_COMPARE(rows().at(2), QStringLiteral("  Cadre"));
        action("save")->trigger();
        QVERIFY(readBytes(documentOf(*form).path()).contains("Fond=10, 20, 30, 40\r\nCadre=0, 0, 0, 255\r\n"));
    }

    // A refused name says why and leaves the editor open with the text typed.
    void refusedNameKeepsItsEditorOpen()
    {
        pressInTree(Qt::Key_F2);
        typeName(QStringLiteral("a=b"));
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QTRY_VERIFY(nameEditor() && nameEditor()->text() == QStringLiteral("a=b"));
        QVERIFY(dialogs.messages.first().text.contains(QStringLiteral("ne peut pas contenir « = »")));
        QCOMPARE(rows(), original);
        QVERIFY(!form->isWindowModified());

        typeName(QStringLiteral("Fond clair"));
        QTRY_COMPARE(rows().at(1), QStringLiteral("  Fond clair"));
    }

    // The same under a real message box, whose own event loop runs while the
    // refused editor is still going away.
    void refusedNameKeepsTheTextTypedBehindAMessageBox()
    {
        StandardDialogs standard;
        Form1 window(standard);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openFile(copyFixture(twoSections, QStringLiteral("b.ini"))));
        QTimer boxes;
        QString said;
        connect(&boxes, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                said = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        boxes.start(10);
        auto *view = window.findChild<QTreeView *>(QStringLiteral("TreeView1"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Texte=rouge"));
        // Entrée comes from the event loop, as the window system's keys do.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            QTest::keyClick(editor, Qt::Key_Return);
            loop.quit();
        });
        loop.exec();

        QTRY_VERIFY(said.contains(QStringLiteral("ne peut pas contenir « = »")));
        const auto shownEditors = [view] {
            QStringList texts;
            for (const QLineEdit *shown : view->viewport()->findChildren<QLineEdit *>())
                if (shown->isVisible())
                    texts << shown->text();
            return texts;
        };
        QTRY_COMPARE(shownEditors(), QStringList({QStringLiteral("Texte=rouge")}));
    }

    // Two entries of one section with one name would read back as one: a
    // copy or a new entry gets a free name, and a name taken is refused.
    void entryNamesStayOneInASection()
    {
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_D));
        QVERIFY(nameEditor());
        QCOMPARE(nameEditor()->text(), QStringLiteral("Fond 2"));
        QTest::keyClick(nameEditor(), Qt::Key_Escape);
        clickEntry(0);
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_D));
        QTest::keyClick(nameEditor(), Qt::Key_Escape);
        for (int i = 0; i < 2; ++i) {
            pressInTree(Qt::Key_Insert);
            QTest::keyClick(nameEditor(), Qt::Key_Escape);
        }
        QCOMPARE(rows().mid(0, 6), QStringList({QString::fromUtf8("[Fenêtre]"), "  Fond", "  Fond 3",
                                                QString::fromUtf8("  Nouvelle entrée"),
                                                QString::fromUtf8("  Nouvelle entrée 2"), "  Fond 2"}));

        tree()->setCurrentIndex(entryIndex(1));  // Texte
        pressInTree(Qt::Key_F2);
        typeName(QStringLiteral("Fond"));
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains(QStringLiteral("Une entrée de cette section porte déjà le nom « Fond »")));
        QTRY_VERIFY(nameEditor());
        QTest::keyClick(nameEditor(), Qt::Key_Escape);
        // Another section may have it.
        tree()->setCurrentIndex(entryIndex(2));  // Barre
        pressInTree(Qt::Key_F2);
        typeName(QStringLiteral("Fond"));
        QTRY_COMPARE(rows().value(8), QStringLiteral("  Fond"));
        QCOMPARE(dialogs.messages.size(), 1);
    }

    // Alt+Haut on a section's first entry takes it to the end of the section
    // above, Alt+Bas on a last entry to the start of the next one; where no
    // section lies beyond, the item is off.
    void movesCrossSectionEdges()
    {
        clickEntry(2);  // Barre, first of [Menu]
        pressInTree(QKeySequence(Qt::ALT | Qt::Key_Up));
        QCOMPARE(rows(), QStringList({QString::fromUtf8("[Fenêtre]"), "  Fond", "  Texte", "  Barre", "[Menu]",
                                      "  Survol"}));
        QCOMPARE(tree()->currentIndex(), entryIndex(2));
        pressInTree(QKeySequence(Qt::ALT | Qt::Key_Down));
        QCOMPARE(rows(), original);

        clickEntry(0);  // Fond, first of the first section
        QVERIFY(!action("moveUp")->isEnabled());
        QVERIFY(action("moveDown")->isEnabled());
        clickEntry(3);  // Survol, last of the last section
        QVERIFY(action("moveUp")->isEnabled());
        QVERIFY(!action("moveDown")->isEnabled());
        pressInTree(QKeySequence(Qt::ALT | Qt::Key_Down));
        QCOMPARE(rows(), original);
    }

    // A step or a drop that would give a section two entries of one name is
    // refused, and the status bar says why.
    void movesOntoANameTakenSayWhy()
    {
        clickEntry(2);  // Barre, first of [Menu]
        pressInTree(Qt::Key_F2);
        typeName(QStringLiteral("Texte"));
        const QStringList renamed{QString::fromUtf8("[Fenêtre]"), "  Fond", "  Texte", "[Menu]", "  Texte", "  Survol"};
        QTRY_COMPARE(rows(), renamed);
        const QString said = QString::fromUtf8("La section [Fenêtre] aurait deux entrées « Texte » : la lecture n'en "
                                               "verrait qu'une. Rien n'est déplacé.");
        tree()->setCurrentIndex(entryIndex(2));
        pressInTree(QKeySequence(Qt::ALT | Qt::Key_Up));
        QCOMPARE(rows(), renamed);
        QCOMPARE(form->statusBar()->currentMessage(), said);

        form->statusBar()->clearMessage();
        QAbstractItemModel *model = tree()->model();
        std::unique_ptr<QMimeData> dragged(model->mimeData({entryIndex(2)}));
        QVERIFY(!model->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, model->index(0, 0)));
        QCOMPARE(rows(), renamed);
        QCOMPARE(form->statusBar()->currentMessage(), said);
    }

    // Each item of a menu has an access key of its own.
    void menuAccessKeysAreOnePerItem()
    {
        for (const char *name : {"file", "edit", "view", "palette"}) {
            QSet<QChar> keys;
            for (const QAction *item : child<QMenu>(name)->actions()) {
                const qsizetype amp = item->text().indexOf(u'&');
                if (item->isSeparator() || amp < 0)
                    continue;
                const QChar key = item->text().at(amp + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(QStringLiteral("%1: %2").arg(name, item->text())));
                keys.insert(key);
            }
        }
    }

    void sectionNameTakenIsRefused()
    {
        tree()->setCurrentIndex(tree()->model()->index(1, 0));  // [Menu]
        pressInTree(Qt::Key_F2);
        QVERIFY(nameEditor());
        QCOMPARE(nameEditor()->text(), QStringLiteral("Menu"));  // typed without its brackets
        nameEditor()->setText(QString::fromUtf8("Fenêtre"));
        QTest::keyClick(nameEditor(), Qt::Key_Return);
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains(QString::fromUtf8("Une section porte déjà le nom")));
        QCOMPARE(rows(), original);
    }

    // Ctrl and Shift with a click select several entries; one Delete removes
    // them all, one undo brings them all back, selected.
    void extendedSelectionDeletesAndPastesTogether()
    {
        const auto ctrlClick = [this](int n) {
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              tree()->visualRect(entryIndex(n)).center());
        };
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_C));  // Fond: 10, 20, 30, 40
        ctrlClick(2);  // Barre
        ctrlClick(3);  // Survol
        ctrlClick(0);  // Fond out again
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(valuesOf(2), QStringList({"10", "20", "30", "40"}));
        QCOMPARE(valuesOf(3), QStringList({"10", "20", "30", "40"}));
        QCOMPARE(valuesOf(0), QStringList({"10", "20", "30", "40"}));
        QTest::keySequence(form.get(), QKeySequence::Undo);
        QCOMPARE(valuesOf(2), QStringList({"0", "0", "255", "0"}));
        QCOMPARE(valuesOf(3), QStringList({"1", "2", "3", "200"}));

        clickEntry(1);
        ctrlClick(3);
        pressInTree(Qt::Key_Delete);
        QCOMPARE(rows(), QStringList({QString::fromUtf8("[Fenêtre]"), "  Fond", "[Menu]", "  Barre"}));
        QTest::keySequence(form.get(), QKeySequence::Undo);
        QCOMPARE(rows(), original);
        QCOMPARE(tree()->selectionModel()->selectedIndexes().size(), 2);
    }

    // A "#RRGGBB" text from another program sets red, green and blue; alpha stays.
    // Text that is no colour changes nothing and says so.
    void pastingTextColours()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("#FF8000"));
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(valuesOf(0), QStringList({"255", "128", "0", "40"}));
        QCOMPARE(texts(), QStringList({"255", "128", "0", "40"}));  // the fields follow
        QGuiApplication::clipboard()->setText(QStringLiteral("bleu"));
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(valuesOf(0), QStringList({"255", "128", "0", "40"}));
        QVERIFY(form->statusBar()->currentMessage().contains(QStringLiteral("pas de couleur")));
    }

    // A section has no colour to take one: the paste says so rather than nothing.
    void pastingOnASectionSaysWhy()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("#FF8000"));
        tree()->setCurrentIndex(tree()->model()->index(0, 0));  // [Fenêtre] alone
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(rows(), original);
        QVERIFY(form->statusBar()->currentMessage().contains(QStringLiteral("une section n'a pas de couleur")));
    }

    // The filter's clear button is named for screen readers, shows while
    // there is something to clear, and clears it.
    void filterClearButtonHasAName()
    {
        pressInTree(QKeySequence::Find);
        auto *filter = form->findChild<QLineEdit *>(QStringLiteral("Filtre"));
        QVERIFY(filter);
        QAction *clear = filter->findChild<QAction *>(QStringLiteral("clearFilter"));
        QVERIFY(clear);
        QVERIFY(!clear->isVisible());
        QTest::keyClicks(filter, QStringLiteral("Fo"));
        QVERIFY(clear->isVisible());
        QCOMPARE(clear->text(), QStringLiteral("Effacer la recherche"));
        QToolButton *button = nullptr;
        for (auto *candidate : filter->findChildren<QToolButton *>())
            if (candidate->defaultAction() == clear)
                button = candidate;
        QVERIFY(button);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Effacer la recherche"));
        button->click();
        QCOMPARE(filter->text(), QString());
        QVERIFY(!clear->isVisible());
    }

    void copyGivesHexAndTheFourValues()
    {
        clickEntry(3);  // Survol: 1, 2, 3, 200
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_C));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#010203"));
        clickEntry(1);
        pressInTree(QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(valuesOf(1), QStringList({"1", "2", "3", "200"}));
    }

    void filterFindsAndEscapeClearsIt()
    {
        QTest::keySequence(form.get(), QKeySequence::Find);
        auto *field = child<QLineEdit>("Filtre");
        QVERIFY(field->isVisible());
        QVERIFY(field->hasFocus());
        QVERIFY(tree()->geometry().top() > field->geometry().bottom());
        QTest::keyClicks(field, QStringLiteral("SURV"));
        QCOMPARE(rows(), QStringList({"[Menu]", "  Survol"}));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!field->isVisible());
        QCOMPARE(rows(), original);
    }

    // With no entry behind them, the colour controls are off and say why to a
    // screen reader; selecting an entry gives them back.
    void colourControlsNeedAnEntry_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("its section deleted") << "section delete";
        QTest::newRow("deleted under a filter") << "filtered delete";
        QTest::newRow("new file") << "new";
    }

    void colourControlsNeedAnEntry()
    {
        QFETCH(QString, how);
        if (how == "new") {
            dialogs.saveAnswers << dir->filePath(QStringLiteral("neuf.ini"));
            action("new")->trigger();
        } else {
            if (how == "filtered delete") {
                QTest::keySequence(form.get(), QKeySequence::Find);
                QTest::keyClicks(child<QLineEdit>("Filtre"), QStringLiteral("Fond"));
                tree()->setCurrentIndex(entryIndex(0));
            } else {
                tree()->setCurrentIndex(tree()->model()->index(0, 0));  // [Fenêtre], which holds Fond
            }
            pressInTree(Qt::Key_Delete);
            QVERIFY(!documentOf(*form).hasCurrentEntry());
        }
        QList<QWidget *> controls;
        for (int n = 1; n <= 4; ++n)
            controls << text(n) << slider(n);
        for (QWidget *control : controls) {
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
            QVERIFY(control->accessibleDescription().contains(QStringLiteral("Aucune entrée")));
        }
        QVERIFY(!action("win")->isEnabled());

        if (how == "new") {
            pressInTree(Qt::Key_Insert);
            QTest::keyClick(nameEditor(), Qt::Key_Escape);
        } else {
            child<QLineEdit>("Filtre")->clear();
            clickEntry(3);  // Survol
        }
        for (QWidget *control : controls)
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QCOMPARE(text(1)->accessibleDescription(), QString());
        QVERIFY(action("win")->isEnabled());
    }

    // A delete that takes entries the filter hides says how many, with the
    // undo at hand; one that takes only what is shown says nothing.
    void deleteTellsWhatTheFilterHides_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("told");
        QTest::newRow("filtered") << "Fond"
                                  << QStringLiteral("Supprimé : 2 entrées, dont 1 cachée par le filtre. "
                                                    "Annuler (Ctrl+Z) les remet.");
        QTest::newRow("all shown") << "" << "";
    }

    void deleteTellsWhatTheFilterHides()
    {
        QFETCH(QString, filter);
        QFETCH(QString, told);
        QTest::keySequence(form.get(), QKeySequence::Find);
        QTest::keyClicks(child<QLineEdit>("Filtre"), filter);
        tree()->setCurrentIndex(tree()->model()->index(0, 0));  // [Fenêtre]: Fond, Texte
        pressInTree(Qt::Key_Delete);
        QCOMPARE(documentOf(*form).table().roots().size(), 1);
        QCOMPARE(form->statusBar()->currentMessage(), told);
    }

    // Which sections are unfolded, by name.
    QStringList unfolded() const
    {
        QStringList names;
        const QAbstractItemModel *model = tree()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (tree()->isExpanded(model->index(row, 0)))
                names << model->index(row, 0).data().toString();
        return names;
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (const QModelIndex &index : tree()->selectionModel()->selectedIndexes())
            names << index.data().toString();
        return names;
    }

    void deleteLeavesTheRowAboveOrBelowCurrent_data()
    {
        QTest::addColumn<QStringList>("selected");  // the first one current
        QTest::addColumn<QString>("currentAfter");  // empty: none
        const QString fenetre = QString::fromUtf8("[Fenêtre]");
        const QString added = QString::fromUtf8("Nouvelle entrée");  // between Fond and Texte
        QTest::newRow("an entry between two: the one above") << QStringList({added}) << "Fond";
        QTest::newRow("an entry: the one above") << QStringList({"Texte"}) << "Fond";
        QTest::newRow("a first entry: the one below") << QStringList({"Fond"}) << "Texte";
        QTest::newRow("entries of two sections: the one below") << QStringList({"Fond", "Barre"}) << "Texte";
        QTest::newRow("all of a section's entries: none") << QStringList({"Texte", "Fond"}) << "";
        QTest::newRow("a first section: the one below") << QStringList({fenetre}) << "[Menu]";
        QTest::newRow("a last section: the one above") << QStringList({"[Menu]"}) << fenetre;
        QTest::newRow("an entry of a section deleted with it") << QStringList({"Fond", fenetre}) << "";
        QTest::newRow("both sections") << QStringList({"[Menu]", fenetre}) << "";
    }

    // What stays current after a delete is what it would be had each row gone
    // on its own; the selection goes to it; undoing puts back the sections
    // unfolded, as they were.
    void deleteLeavesTheRowAboveOrBelowCurrent()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, currentAfter);
        if (selected.contains(QString::fromUtf8("Nouvelle entrée"))) {
            pressInTree(Qt::Key_Insert);  // after Fond
            QTest::keyClick(nameEditor(), Qt::Key_Escape);
        }
        const QStringList before = rows();
        QItemSelectionModel *selection = tree()->selectionModel();
        selection->clear();
        for (const QString &name : selected)
            selection->select(shownNode(name), QItemSelectionModel::Select);
        selection->setCurrentIndex(shownNode(selected.first()), QItemSelectionModel::NoUpdate);
        pressInTree(Qt::Key_Delete);
        QCOMPARE(tree()->currentIndex().data().toString(), currentAfter);
        QCOMPARE(selectedNames(), currentAfter.isEmpty() ? QStringList() : QStringList({currentAfter}));
        QTest::keySequence(form.get(), QKeySequence::Undo);
        QCOMPARE(rows(), before);
        QCOMPARE(unfolded(), QStringList({QString::fromUtf8("[Fenêtre]"), "[Menu]"}));
    }

    // Clearing the filter and undoing keep the user's folding and selection.
    void filterAndUndoKeepFoldingAndSelection()
    {
        const QModelIndex fenetre = tree()->model()->index(0, 0);
        tree()->collapse(fenetre);
        clickEntry(3);  // Survol
        QTest::keySequence(form.get(), QKeySequence::Find);
        auto *field = child<QLineEdit>("Filtre");
        QTest::keyClicks(field, QStringLiteral("o"));
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(unfolded(), QStringList({"[Menu]"}));
        QCOMPARE(selectedNames(), QStringList({"Survol"}));
        pressInTree(Qt::Key_Delete);
        QCOMPARE(rows().last(), QStringLiteral("  Barre"));

        // A section deleted and given back leaves the other sections' folding as it was.
        tree()->setCurrentIndex(tree()->model()->index(1, 0));  // [Menu]
        pressInTree(Qt::Key_Delete);
        QTest::keySequence(form.get(), QKeySequence::Undo);
        QCOMPARE(unfolded(), QStringList({"[Menu]"}));
        QCOMPARE(selectedNames().size(), 2);  // what came back: [Menu] and Barre
        QVERIFY(selectedNames().contains(QStringLiteral("[Menu]")));
    }

    // "Nouveau" stores the default header at the chosen place, ".ini" added, and opens it.
    void newFileIsStoredAndOpened()
    {
        const QString chosen = dir->filePath(QStringLiteral("neuf"));
        dialogs.saveAnswers << chosen;
        action("new")->trigger();
        const QString path = chosen + QStringLiteral(".ini");
        QCOMPARE(documentOf(*form).path(), path);
        QCOMPARE(readBytes(path), (ColorTable::defaultHeader() + QStringLiteral("\r\n")).toLatin1());
        QCOMPARE(rows(), QStringList());
        QVERIFY(!form->isWindowModified());

        tree()->setFocus();
        pressInTree(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
        QTest::keyClick(nameEditor(), Qt::Key_Escape);
        pressInTree(Qt::Key_Insert);
        QTest::keyClick(nameEditor(), Qt::Key_Escape);
        action("save")->trigger();
        dialogs.openAnswers << path;
        action("open")->trigger();
        QCOMPARE(rows(), QStringList({"[Nouvelle section]", QString::fromUtf8("  Nouvelle entrée")}));
    }
};

QTEST_MAIN(TestForm1Tree)
#include "test_form1_tree.moc"
