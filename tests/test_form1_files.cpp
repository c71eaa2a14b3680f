/*
 * Exercises the colour window's file commands against a real temporary directory. Each test
 * scripts the fixture's dialogs (saveAnswers, goOnAnswers, wayAnswers, saveChoices, whileAsking),
 * then checks the questions and messages they recorded, the bytes on disk and the window's
 * modified flag. init gives every test and data row a fresh window, and cleanup closes it.
 * OtherUser changes the effective user for one scope, FifoWriterLater keeps a FIFO open from
 * blocking forever, and tornSave forks a child killed midway through a DiskFile save, leaving a
 * half-written file and its journal. Tests that act as root or as another user skip unless run as
 * root.
 */
#include "form1fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Choice = CommonDialog::SaveChoice;

namespace {

// Runs as another user (by effective id) for as long as it lives; needs root.
class OtherUser
{
public:
    // m_switched is true only when the process was root and seteuid succeeded; otherwise nothing
    // changes, the destructor does nothing, and callers must check switched().
    explicit OtherUser(uid_t user) : m_switched(geteuid() == 0 && seteuid(user) == 0) {}
    ~OtherUser()
    {
        // seteuid changes only the effective id, so the root process can take it back; if it
        // cannot, the run aborts rather than leave later tests running as the wrong user.
        if (m_switched && seteuid(0) != 0)
            qFatal("cannot become root again");
    }
    bool switched() const { return m_switched; }

private:
    bool m_switched;
};

// Should opening a FIFO wait for a writer, a writer comes after a while and
// goes, so that a test of that fault fails instead of hanging.
class FifoWriterLater
{
public:
    // The thread polls m_done every 100 ms for up to 200 rounds, about 20 seconds. If the object
    // still lives then, it opens the FIFO for writing without blocking and closes it at once,
    // which lets a reader stuck in open go on. The name is encoded into the capture, so the thread
    // never touches the QString.
    explicit FifoWriterLater(const QString &fifo)
        : m_thread([this, name = QFile::encodeName(fifo)] {
            for (int tenths = 0; tenths < 200 && !m_done; ++tenths)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!m_done)
                ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK));
        })
    {
    }
    // Setting m_done before join bounds the wait to at most one 100 ms sleep, and the thread then
    // exits without opening the FIFO.
    ~FifoWriterLater()
    {
        m_done = true;
        m_thread.join();
    }

private:
    // Written by the destructor and read by the thread, hence atomic; declared before m_thread so
    // it is initialised before the thread starts reading it.
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

}  // namespace

// The file commands where the file system has a say: names, other programs,
// special files, failures and drops.
class TestForm1Files : public Form1Fixture
{
    Q_OBJECT

    bool savedEdit(const QString &path) const { return readBytes(path).contains("Fond=77, 20, 30, 40\r\n"); }

    // The path saved, its bytes before the save, and the bytes the killed save left behind.
    struct TornSave
    {
        QString path;
        QByteArray old;
        QByteArray torn;
    };
    // A file with two names whose save, rewriting it in place, was killed
    // midway: its old content is in the journal, the file holds part of the new.
    TornSave tornSave()
    {
        const QString path = copyFixture(twoSections);
        const QByteArray old = readBytes(path);
        // The hard link gives the file its second name, autre.ini, which
        // interruptedSaveIsOfferedOnOpen also opens by.
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(dir->filePath("autre.ini")).constData()) != 0)
            qFatal("cannot link");
        // The save runs in a forked child, so the SIGKILL at the Midway save point ends only the
        // child and leaves the file and journal as a crash would; the hook is set only in the
        // child's copy of the process.
        const pid_t child = fork();
        if (child == 0) {
            DiskFile::savePointHook = [](DiskFile::SavePoint point) {
                if (point == DiskFile::SavePoint::Midway)
                    raise(SIGKILL);
            };
            // 5000 '#' bytes as the new content, unlike the fixture, so a torn file can be told
            // from the old one.
            DiskFile::store(path, [](const DiskFile::PieceSink &pieces) { pieces(QByteArray(5000, '#')); });
            // _exit skips the exit handlers and Qt teardown copied from the parent; it is reached
            // only if the hook never fired.
            _exit(0);
        }
        waitpid(child, nullptr, 0);
        const QByteArray torn = readBytes(path);
        // If the kill did not land midway, every later comparison would be meaningless, so the
        // whole run stops.
        if (torn == old || !DiskFile::hasJournal(path))
            qFatal("the save was not torn");
        return {path, old, torn};
    }

private slots:
    void init() { showNewWindow(); }

    void cleanup() { closeWindow(); }

    // Rows give the name typed in the save dialog, whether the window itself must ask about
    // replacing, and the answer given.
    void saveAsOntoAnExistingFileAsks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("goOn");
        // The dialog asked about "palette", not about the "palette.ini" it becomes.
        QTest::newRow("typed without extension, replace") << "palette" << true << true;
        QTest::newRow("typed without extension, cancel") << "palette" << true << false;
        // Typed in full, the name is the one the file dialog already asked about, so the window
        // asks nothing and saves.
        QTest::newRow("typed in full: the dialog asked") << "palette.ini" << false << true;
    }

    void saveAsOntoAnExistingFileAsks()
    {
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        QFETCH(bool, goOn);
        // savedEdit recognises the edit made here by its Fond=77 line.
        const QString original = openAndEdit();
        const QString existing = dir->filePath(QStringLiteral("palette.ini"));
        writeBytes(existing, "ancien");
        // With "palette" the window must add ".ini" itself and only then meet the existing file.
        dialogs.saveAnswers << dir->filePath(typed);
        dialogs.goOnAnswers << goOn;
        action("saveas")->trigger();

        QCOMPARE(dialogs.questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(dialogs.questions.first().text.contains(existing));
        QCOMPARE(savedEdit(existing), goOn);
        // A cancelled replace keeps the original path and leaves the window modified.
        QCOMPARE(documentOf(*form).table().path, goOn ? existing : original);
        QCOMPARE(form->isWindowModified(), !goOn);
        if (!goOn)
            QCOMPARE(readBytes(existing), QByteArray("ancien"));
    }

    // "Nouveau" names what it makes and starts where the last file is.
    void newFileDialogSaysWhatItMakes()
    {
        const QString path = copyFixture(twoSections);
        openThroughMenu(path);
        action("new")->trigger();  // cancelled: no answer given
        QCOMPARE(dialogs.saveTitles, QStringList{QStringLiteral("Nouveau fichier de couleurs")});
        // The preset is the folder of the last opened file, not the file.
        QCOMPARE(dialogs.presetNames, QStringList{QFileInfo(path).absolutePath()});
        // The cancelled "Nouveau" leaves the open document in place.
        QCOMPARE(documentOf(*form).table().path, path);
    }

    void fileChangedOnDiskAsksBeforeSaving_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("goOn");
        // Each kind of change gets an overwrite row and a cancel row.
        for (const char *change : {"rewritten", "replaced"}) {
            QTest::addRow("%s, overwrite", change) << change << true;
            QTest::addRow("%s, cancel", change) << change << false;
        }
        // The same size, within the same second as the reading.
        QTest::newRow("rewritten at the same size, overwrite") << "same size" << true;
        // A deleted file leaves nothing to ask about; the save just writes it, so goOn plays no
        // part.
        QTest::newRow("deleted: nothing to ask") << "deleted" << false;
    }

    void fileChangedOnDiskAsksBeforeSaving()
    {
        QFETCH(QString, change);
        QFETCH(bool, goOn);
        const QString path = openAndEdit();
        QByteArray theirs = "# écrit par un autre programme\r\n";
        if (change == "same size") {
            theirs = readBytes(path);
            // The byte three from the end, the last before a two-byte CR LF, becomes '9', or '8'
            // if it already was '9'. The content changes, the size does not, and the write lands
            // within the second of the reading, so size and whole-second times alone cannot reveal
            // it.
            theirs[theirs.size() - 3] = theirs[theirs.size() - 3] == '9' ? '8' : '9';
            writeBytes(path, theirs);
        } else if (change == "rewritten") {
            writeBytes(path, theirs);
        } else if (change == "replaced") {
            // Writing a sibling and renaming it over the path puts another file under the same
            // name.
            writeBytes(path + ".nouveau", theirs);
            QCOMPARE(::rename(QFile::encodeName(path + ".nouveau").constData(), QFile::encodeName(path).constData()),
                     0);
        } else {
            QVERIFY(QFile::remove(path));
        }
        dialogs.goOnAnswers << goOn;
        action("save")->trigger();

        const bool asked = change != "deleted";
        QCOMPARE(dialogs.questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(dialogs.questions.first().text.contains(QStringLiteral("modifié par un autre programme")));
        // The save writes when the user went on, or when there was no question at all.
        const bool saved = goOn || !asked;
        QCOMPARE(savedEdit(path), saved);
        QCOMPARE(form->isWindowModified(), !saved);
        if (!saved)
            QCOMPARE(readBytes(path), theirs);

        // Once saved, the file is this window's again: the next save asks nothing.
        if (saved) {
            // Cleared so the second save's questions are counted from zero.
            dialogs.questions.clear();
            action("save")->trigger();
            QVERIFY(dialogs.questions.isEmpty());
        }
    }

    // Another program writes the file while a question of the save is open:
    // the save asks again, right before writing.
    void changeWhileASaveQuestionIsOpenIsAsked_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("sameSize");
        QTest::newRow("overwrite") << true << false;
        QTest::newRow("cancel") << false << false;
        QTest::newRow("cancel, a change of the same size") << false << true;
    }

    void changeWhileASaveQuestionIsOpenIsAsked()
    {
        QFETCH(bool, overwrite);
        QFETCH(bool, sameSize);
        const QString path = openAndEdit();
        // A character outside Windows-1252 makes the save raise its code-page question first,
        // which gives whileAsking an open question to write during.
        child<QPlainTextEdit>("Text5")->setPlainText(QStringLiteral("# Façade 中\n"));
        // The same-size variant relies on the fixture holding "255"; the check below proves the
        // bytes really differ.
        const QByteArray theirs = sameSize ? QByteArray(readBytes(path)).replace("255", "254")
                                           : QByteArray("# écrit pendant la question\r\n");
        QVERIFY(theirs != readBytes(path));
        dialogs.whileAsking = [&] { writeBytes(path, theirs); };
        // The first answer goes past the code-page question, and the second answers the change
        // found right before writing.
        dialogs.goOnAnswers << true << overwrite;
        action("save")->trigger();

        QCOMPARE(dialogs.questions.size(), 2);
        QVERIFY(dialogs.questions.at(0).text.contains(QStringLiteral("Windows-1252")));
        QVERIFY(dialogs.questions.at(1).text.contains(QStringLiteral("modifié par un autre programme")));
        // A cancelled overwrite is not a failure, so no message follows.
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(savedEdit(path), overwrite);
        if (!overwrite)
            QCOMPARE(readBytes(path), theirs);
        QCOMPARE(form->isWindowModified(), !overwrite);
    }

    // A save killed while it rewrote a file with two names in place left the
    // old content in its journal: opening the file, by either name, offers it back.
    void interruptedSaveIsOfferedOnOpen_data()
    {
        // way is the index of the button chosen: 0 puts the old content back, 1 keeps the file,
        // and no value cancels.
        QTest::addColumn<std::optional<qsizetype>>("way");
        QTest::addColumn<bool>("otherName");
        for (const bool otherName : {false, true}) {
            const char *opened = otherName ? "opened by its other name" : "opened by the name saved";
            QTest::addRow("put the old content back, %s", opened) << std::optional<qsizetype>(0) << otherName;
            QTest::addRow("keep the file as it is, %s", opened) << std::optional<qsizetype>(1) << otherName;
            QTest::addRow("cancel: both stay, asked again, %s", opened) << std::optional<qsizetype>() << otherName;
        }
    }

    void interruptedSaveIsOfferedOnOpen()
    {
        QFETCH(std::optional<qsizetype>, way);
        QFETCH(bool, otherName);
        const auto [saved, old, torn] = tornSave();
        const QString path = otherName ? dir->filePath("autre.ini") : saved;
        dialogs.wayAnswers << way;
        // openFile succeeds after either button and fails on cancel.
        QCOMPARE(form->openFile(path), way.has_value());

        QCOMPARE(dialogs.questions.size(), 1);
        const QString asked = dialogs.questions.first().text;
        QVERIFY(asked.contains(QStringLiteral("interrompu")));
        // The two buttons close the question text in order, matching indexes 0 and 1.
        QVERIFY(asked.endsWith(QStringLiteral("[&Remettre l'ancien contenu] [&Garder le fichier tel qu'il est]")));
        QCOMPARE(readBytes(path), way == 0 ? old : torn);
        QCOMPARE(DiskFile::hasJournal(path), !way);
        // Cancel opens nothing, so the fresh window keeps its empty path.
        QCOMPARE(documentOf(*form).table().path, way ? path : QString());
        // Opened again, the file asks only while its journal is there.
        dialogs.wayAnswers << 0;
        QVERIFY(form->openFile(path));
        QCOMPARE(dialogs.questions.size(), way ? 1 : 2);
        QCOMPARE(readBytes(path), way == 1 ? torn : old);
    }

    // Neither Entrée, Échap nor closing the box may take away the only whole
    // copy: Entrée puts it back, the others leave the file and its journal
    // as they are and open nothing.
    void interruptedSaveQuestionKeepsBothUnlessChosen_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Entrée") << "Entrée";
        QTest::newRow("Échap") << "Échap";
        QTest::newRow("box closed") << "closed";
    }

    void interruptedSaveQuestionKeepsBothUnlessChosen()
    {
        QFETCH(QString, answer);
        const auto [path, old, torn] = tornSave();
        // Real StandardDialogs and a local window, so real message boxes and real keys are tested
        // rather than the fixture's scripted answers.
        StandardDialogs standard;
        Form1 window(standard);
        bool asked = false;
        // The question, then any message about what was opened, which OK closes.
        QTimer boxes;
        // openFile blocks inside the box's own event loop, so a 10 ms timer, which runs within
        // that loop, finds the modal box and answers it.
        connect(&boxes, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Every box other than the first interrupted-save question is accepted, so later notes
            // about the opened file do not block.
            if (asked || !box->text().contains(QStringLiteral("interrompu")))
                return box->accept();
            asked = true;
            if (answer == "closed")
                box->close();
            else
                QTest::keyClick(box, answer == "Entrée" ? Qt::Key_Return : Qt::Key_Escape);
        });
        boxes.start(10);
        const bool opened = window.openFile(path);

        QVERIFY(asked);
        const bool putBack = answer == "Entrée";
        QCOMPARE(readBytes(path), putBack ? old : torn);
        QCOMPARE(DiskFile::hasJournal(path), !putBack);
        // Only Entrée opens the file; Échap and closing leave both the torn file and its journal.
        QCOMPARE(opened, putBack);
    }

    void specialFileLeavesTheDocument()
    {
        const QString path = openAndEdit();
        const QString fifo = dir->filePath(QStringLiteral("tube.ini"));
        // A named pipe under an .ini name, opened as if it were a colour file.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        {
            // The writer lives only for the openFile call; leaving the scope stops its thread.
            const FifoWriterLater writer(fifo);
            QVERIFY(!form->openFile(fifo));
        }

        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains(QStringLiteral("n'est pas un fichier ordinaire")));
        // The refused special file leaves the edited document, its 77 and its modified flag as
        // they were.
        QCOMPARE(documentOf(*form).table().path, path);
        QCOMPARE(valuesOf(0).value(0), QStringLiteral("77"));
        QVERIFY(form->isWindowModified());
    }

    void failedSaveOnQuitKeepsTheWindow()
    {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sous")));
        const QString path = openAndEdit(QStringLiteral("sous/") + twoSections);
        // The folder becomes a plain file after opening, so the save path has a part that is not a
        // folder.
        replaceFolderByFile(QStringLiteral("sous"));
        // Quitting a modified document asks once, and the scripted choice is Save.
        dialogs.saveChoices << Choice::Save;
        action("quit")->trigger();

        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(form->isVisible());
        QVERIFY(form->isWindowModified());
        QCOMPARE(documentOf(*form).table().path, path);
        QCOMPARE(dialogs.messages.size(), 1);
        // The message has two CR LF separated lines: what failed, with the path, then the system's
        // reason.
        const QStringList said = dialogs.messages.first().text.split(QStringLiteral("\r\n"));
        QVERIFY(said.value(0).startsWith(QStringLiteral("Impossible d'enregistrer le fichier « ") + path));
        QCOMPARE(said.value(1), QStringLiteral("Un élément du chemin n'est pas un dossier"));
    }

    // A file whose permission bits forbid writing is saved only when the user
    // says so, even by root, whom the bits do not stop.
    void readOnlyFileAsksFirst_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("save anyway") << true;
        QTest::newRow("cancel") << false;
    }

    void readOnlyFileAsksFirst()
    {
        QFETCH(bool, goOn);
        const QString path = openAndEdit();
        // 0444 removes every write bit.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        const QByteArray before = readBytes(path);
        dialogs.goOnAnswers << goOn;
        action("save")->trigger();

        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(dialogs.questions.first().text.contains(
            QStringLiteral("Le fichier est en lecture seule. L'enregistrer quand même ?")));
        QCOMPARE(savedEdit(path), goOn);
        if (!goOn)
            QCOMPARE(readBytes(path), before);
        QCOMPARE(form->isWindowModified(), !goOn);
    }

    // "Nouveau" over a read-only file asks first; what another program writes
    // there while the question is open is not written over.
    void newFileKeepsWhatIsWrittenWhileAsked()
    {
        if (geteuid() != 0)
            QSKIP("needs root, whom the bits do not stop, to save over a read-only file");
        const QString path = dir->filePath(QStringLiteral("neuf.ini"));
        const QByteArray name = QFile::encodeName(path);
        writeBytes(path, "ancien");
        QCOMPARE(::chmod(name.constData(), 0444), 0);
        const QByteArray theirs = "# écrit pendant la question\r\n";
        // Another program writes the file while the read-only question is open.
        dialogs.whileAsking = [&] { writeBytes(path, theirs); };
        // The save dialog names the existing read-only file as the new file.
        dialogs.saveAnswers << path;
        dialogs.goOnAnswers << true;
        action("new")->trigger();

        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(dialogs.questions.first().text.contains(QStringLiteral("lecture seule")));
        QCOMPARE(readBytes(path), theirs);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains(QStringLiteral("modifié par un autre programme")));
        // The window reports the change, keeps the other program's bytes, and the new document
        // gets no path.
        QCOMPARE(documentOf(*form).path(), QString());
    }

    void whatASaveCannotKeepIsToldFirst_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("go on") << true;
        QTest::newRow("cancel") << false;
    }

    // A user who may write a file with two names, but not own it, rewrites it
    // in place; the system then takes away its set-user-ID bit.
    void whatASaveCannotKeepIsToldFirst()
    {
        QFETCH(bool, goOn);
        if (geteuid() != 0)
            QSKIP("needs root to act as another user");
        const uid_t nobody = 65534;
        const QString path = openAndEdit();
        const QByteArray name = QFile::encodeName(path);
        // 0777 lets the other user work in the folder.
        QCOMPARE(::chmod(QFile::encodeName(dir->path()).constData(), 0777), 0);
        QCOMPARE(::link(name.constData(), QFile::encodeName(dir->filePath(QStringLiteral("autre.ini"))).constData()),
                 0);
        // 04666 sets the set-user-ID bit and lets everyone write, so the other user may write the
        // file without owning it.
        QCOMPARE(::chmod(name.constData(), 04666), 0);
        dialogs.goOnAnswers << goOn;
        {
            // The save runs as the other user only inside this scope; root returns before the
            // checks.
            const OtherUser other(nobody);
            QVERIFY(other.switched());
            action("save")->trigger();
        }

        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(dialogs.questions.first().text.contains(QStringLiteral("set-user-ID")));
        QCOMPARE(savedEdit(path), goOn);
        // The save shows through both names, so it rewrote the file in place.
        QCOMPARE(savedEdit(dir->filePath(QStringLiteral("autre.ini"))), goOn);
        QCOMPARE(form->isWindowModified(), !goOn);
    }

    void dropsAreTakenAsACopy_data()
    {
        QTest::addColumn<bool>("onPicture1");
        QTest::addColumn<QString>("file");
        QTest::newRow("colour file on the window") << false << twoSections;
        QTest::newRow("colour file on the picture") << true << twoSections;
        QTest::newRow("picture on the picture") << true << "image.png";
    }

    void dropsAreTakenAsACopy()
    {
        QFETCH(bool, onPicture1);
        QFETCH(QString, file);
        const QString path = dir->filePath(file);
        // The picture row gets an 8×8 red PNG; the others get the fixture copy.
        if (file.endsWith(".png")) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(path));
        } else {
            copyFixture(file);
        }
        QWidget *target = onPicture1 ? child<QLabel>("Picture1") : static_cast<QWidget *>(form.get());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint centre = target->rect().center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        // Shift held: the window system proposes a move.
        QDragEnterEvent enter(centre, offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
        // Checks the premise: with Shift held, the proposed action is a move.
        QCOMPARE(enter.proposedAction(), Qt::MoveAction);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        // The target must override the proposed move and accept only a copy.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(centre, offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // Lets any queued handling of the drop run before checking that the dropped file is still
        // there.
        QCoreApplication::processEvents();
        QVERIFY(QFileInfo::exists(path));
    }

    // A UTF-8 file is offered to be read as UTF-8; read so, it is a modified
    // document that a save writes in the code page; read as it stands, it is
    // the file as its bytes are.
    void utf8FileIsOfferedAsUtf8_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("asUtf8");
        QTest::addColumn<QString>("firstNode");
        QTest::addColumn<QString>("told");  // what the question names, beyond the UTF-8 offer
        QTest::addColumn<QByteArray>("saved");
        // In every row the save adds one blank line after the header comment, which is the save's
        // own layout.
        const QByteArray accents = "# Essai\r\n\r\n[Fen\xC3\xAAtre]\r\nFond=1, 2, 3, 4\r\n";
        QTest::newRow("accents, as UTF-8") << accents << true << QStringLiteral("[Fenêtre]") << QString()
                                           << QByteArray("# Essai\r\n\r\n\r\n[Fen\xEAtre]\r\nFond=1, 2, 3, 4\r\n");
        // Read as they stand, the two accent bytes show as two characters and are written back
        // unchanged.
        QTest::newRow("accents, as they stand")
            << accents << false << QStringLiteral("[FenÃªtre]") << QString()
            << QByteArray("# Essai\r\n\r\n\r\n[Fen\xC3\xAAtre]\r\nFond=1, 2, 3, 4\r\n");
        // The byte-order mark is dropped on save.
        QTest::newRow("byte-order mark, as UTF-8")
            << QByteArray("\xEF\xBB\xBF# Essai\r\n\r\n[S]\r\nA=1, 2, 3, 4\r\n") << true << QStringLiteral("[S]")
            << QString() << QByteArray("# Essai\r\n\r\n\r\n[S]\r\nA=1, 2, 3, 4\r\n");
        // A character outside the code page is named in the question and becomes "?" in the tree
        // and on disk.
        QTest::newRow("beyond the code page, as UTF-8")
            << QByteArray("# Essai\r\n\r\n[\xE2\x9C\x93]\r\nA=1, 2, 3, 4\r\n") << true << QStringLiteral("[?]")
            << QStringLiteral("deviendront « ? » : \u2713") << QByteArray("# Essai\r\n\r\n\r\n[?]\r\nA=1, 2, 3, 4\r\n");
    }

    void utf8FileIsOfferedAsUtf8()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, asUtf8);
        QFETCH(QString, firstNode);
        QFETCH(QString, told);
        QFETCH(QByteArray, saved);
        const QString path = dir->filePath(QStringLiteral("utf8.ini"));
        writeBytes(path, file);
        // Answer 0 reads the file as UTF-8, and 1 reads it as it stands.
        dialogs.wayAnswers << (asUtf8 ? 0 : 1);
        openThroughMenu(path);

        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(dialogs.questions.first().text.contains(QStringLiteral("UTF-8")));
        QVERIFY(dialogs.questions.first().text.contains(told));
        QCOMPARE(tree()->model()->index(0, 0).data().toString(), firstNode);
        // Read as UTF-8, the document is modified at once, since saving will change its bytes.
        QCOMPARE(form->isWindowModified(), asUtf8);
        action("save")->trigger();
        QCOMPARE(readBytes(path), saved);
        QVERIFY(!form->isWindowModified());
    }

    // "Annuler" on the UTF-8 question opens nothing: the document stays.
    void utf8QuestionCancelledKeepsTheDocument()
    {
        const QString edited = openAndEdit();
        const QString path = dir->filePath(QStringLiteral("utf8.ini"));
        writeBytes(path, "[Fen\xC3\xAAtre]\r\nFond=1, 2, 3, 4\r\n");
        // No way answer is queued, so the UTF-8 question goes unanswered and the open fails.
        QVERIFY(!form->openFile(path));

        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(documentOf(*form).table().path, edited);
        QCOMPARE(valuesOf(0).value(0), QStringLiteral("77"));
        QVERIFY(form->isWindowModified());
    }

    // Files in the code page, accents included, open without a question.
    void codePageFilesAreNotAsked_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("accents") << QByteArray("[Fen\xEAtre]\r\nFond=1, 2, 3, 4\r\n");
        // ASCII with LF line ends and no spaces, which a save would lay out anew, still opens
        // unasked and unmodified.
        QTest::newRow("ASCII, laid out anew") << QByteArray("[S]\nA = 1,2,3,4\n");
    }

    void codePageFilesAreNotAsked()
    {
        QFETCH(QByteArray, file);
        const QString path = dir->filePath(QStringLiteral("cp.ini"));
        writeBytes(path, file);
        openThroughMenu(path);
        QVERIFY(dialogs.questions.isEmpty());
        QVERIFY(!form->isWindowModified());
    }

    // Another program's settings or a binary file: opening says so, with the
    // counts, before anything is edited.
    void notAColourFileIsTold_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("told");  // empty: no warning
        // Three entries, only A having four values from 0 to 255.
        QTest::newRow("settings") << QByteArray("[General]\nwidth=800\nheight=600\nA=1, 2, 3, 4\n")
                                  << QStringLiteral("1 de ses 3 entrées seulement ont quatre valeurs de 0 à 255");
        // The explicit length 15 keeps the zero bytes inside the array, and no entry is found.
        QTest::newRow("binary") << QByteArray("\x7F" "ELF\x02\x01\x01\x00\x00\n\x03\x00\x3E\x00", 15)
                                << QStringLiteral("aucune entrée");
        QTest::newRow("colour file") << fixtureBytes(twoSections) << QString();
        // A file holding only a header opens as a new file, without a warning.
        QTest::newRow("header only, as a new file")
            << QByteArray("#################\r\n# Generer par Kelvra Color\r\n#################\r\n\r\n") << QString();
    }

    void notAColourFileIsTold()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, told);
        const QString path = dir->filePath(QStringLiteral("autre.ini"));
        writeBytes(path, file);
        openThroughMenu(path);
        const auto warning = std::find_if(dialogs.messages.begin(), dialogs.messages.end(), [](const auto &shown) {
            return shown.text.contains(QStringLiteral("ne ressemble pas à un fichier de couleurs"));
        });
        QCOMPARE(warning != dialogs.messages.end(), !told.isEmpty());
        if (!told.isEmpty()) {
            QVERIFY2(warning->text.contains(told), qPrintable(warning->text));
            // The warning must be the first message about the file.
            QCOMPARE(warning, dialogs.messages.begin());  // before the other notes on the file
        }
    }
};

// QTEST_MAIN builds the application and runs every private slot, with init and cleanup around
// each; the .moc include supplies the Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(TestForm1Files)
#include "test_form1_files.moc"
