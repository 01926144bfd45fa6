// The drive, folder and file lists of the browsers, and how a failed change falls back.
#include "main_window/drive_list_box.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/folder_navigation.h"
#include "scripted_prompter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opening for writing creates an empty file, which is enough for the list tests.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Returns item texts in list order, so comparisons also check the sort order.
QStringList entries(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
    return texts;
}

}  // namespace

class FileBrowserTest : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    QString path(const QString& name) const { return QDir(root_.path()).filePath(name); }

private slots:
    // The fixture holds mixed-case extensions, a hidden WAV, a double extension, a folder named
    // sub.wav, and folders "alpha" and "Beta", whose order shows whether sorting ignores case.
    void initTestCase() {
        QVERIFY(root_.isValid());
        for (const char* name : {"b.wav", "A.WAV", "c.Aif", "d.aiff", "e.txt", ".hidden.wav", "f.wav.bak"})
            touch(path(QString::fromLatin1(name)));
        QVERIFY(QDir(root_.path()).mkpath("sub.wav"));
        QVERIFY(QDir(root_.path()).mkpath("Beta"));
        QVERIFY(QDir(root_.path()).mkpath("alpha"));
    }

    void filePatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("listed");
        // Matching ignores case (A.WAV is listed); .hidden.wav, f.wav.bak and the folder sub.wav
        // are left out.
        QTest::newRow("wav") << "*.wav" << QStringList{"A.WAV", "b.wav"};
        QTest::newRow("aif") << "*.aif" << QStringList{"c.Aif"};
        QTest::newRow("both") << "*.wav;*.aif" << QStringList{"A.WAV", "b.wav", "c.Aif"};
        // Blanks around parts are trimmed and empty parts skipped, and *.AIFF matches d.aiff
        // regardless of case.
        QTest::newRow("blanks and empty parts") << " *.aif ; ;*.AIFF" << QStringList{"c.Aif", "d.aiff"};
        // "*.*" lists every visible regular file but still leaves out folders and the hidden file.
        QTest::newRow("everything") << "*.*" << QStringList{"A.WAV", "b.wav", "c.Aif", "d.aiff", "e.txt", "f.wav.bak"};
    }
    void filePatterns() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, listed);
        FileListBox files;
        files.setPattern(pattern);
        QVERIFY(files.setPath(root_.path()));
        QCOMPARE(entries(files), listed);
    }

    // A failed setPath keeps both the previous path and its entries; the count of two matches the
    // two WAV files under the default pattern.
    void fileListKeepsItsFolderWhenAnotherCannotBeRead() {
        FileListBox files;
        QVERIFY(files.setPath(root_.path()));
        QVERIFY(!files.setPath(path("missing")));
        QVERIFY(!files.setPath(path("b.wav")));
        QCOMPARE(files.path(), root_.path());
        QCOMPARE(files.count(), 2);
    }

    void folderListShowsTheWayDownAndTheSubfolders() {
        FolderListBox folders;
        QSignalSpy changes(&folders, &FolderListBox::pathChanged);
        // "/./alpha/.." is normalized to the root folder itself, and one pathChanged is emitted
        // for it.
        QVERIFY(folders.setPath(root_.path() + "/./alpha/.."));
        QCOMPARE(folders.path(), root_.path());
        QCOMPARE(changes.count(), 1);
        // The list starts with the chain of folders from "/" down to the current one, followed by
        // its subfolders.
        QCOMPARE(folders.entryPath(0), QStringLiteral("/"));
        QCOMPARE(folders.entryPath(folders.currentFolderRow()), root_.path());
        const int first = folders.currentFolderRow() + 1;
        QCOMPARE(folders.count() - first, 3);
        // The subfolders are sorted ignoring case (alpha before Beta); sub.wav counts as a folder
        // despite its name.
        QCOMPARE(folders.entryPath(first), path("alpha"));
        QCOMPARE(folders.entryPath(first + 1), path("Beta"));
        QCOMPARE(folders.entryPath(first + 2), path("sub.wav"));
        // A row past the end gives an empty path.
        QVERIFY(folders.entryPath(folders.count()).isEmpty());
        // The same folder again is no change; a file or a missing folder is refused.
        QVERIFY(folders.setPath(root_.path()));
        QVERIFY(!folders.setPath(path("b.wav")));
        QVERIFY(!folders.setPath(path("missing")));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(folders.path(), root_.path());
    }

    // The longest mount that is a whole-component prefix wins: "/home/user/mediax" does not fall
    // under "/home/user/media", so it maps to "/home". With no match the result is an empty
    // string.
    void volumeOfAPath() {
        const QStringList mounts = {"/", "/home", "/home/user/media", "/mnt/a"};
        QCOMPARE(DriveListBox::mountPointOf("/home/user/media/x", mounts), QStringLiteral("/home/user/media"));
        QCOMPARE(DriveListBox::mountPointOf("/home/user/mediax", mounts), QStringLiteral("/home"));
        QCOMPARE(DriveListBox::mountPointOf("/mnt/a", mounts), QStringLiteral("/mnt/a"));
        QCOMPARE(DriveListBox::mountPointOf("/usr", mounts), QStringLiteral("/"));
        QCOMPARE(DriveListBox::mountPointOf("/usr", {"/mnt"}), QString());
        DriveListBox drives;
        QVERIFY(drives.findText("/") >= 0);
        QVERIFY(drives.setDrive(root_.path()));
        QVERIFY(root_.path() == drives.drive() || root_.path().startsWith(drives.drive()));
    }

    void unreadableDriveGoesBackOnce() {
        ScriptedPrompter script;
        DriveListBox drives;
        FolderListBox folders;
        QVERIFY(folders.setPath(path("alpha")));
        drives.setDrive(folders.path());
        const QString before = drives.drive();
        // Selecting the new entry emits driveChanged, which sends the unreadable volume through
        // changeDrive.
        connect(&drives, &DriveListBox::driveChanged, this, [&] { changeDrive(nullptr, drives, folders); });
        drives.addItem(path("no such volume"));
        drives.setCurrentIndex(drives.count() - 1);
        // One Critical "Error" message appears, and then the folder and the drive return to where
        // they were.
        QCOMPARE(script.texts(), QStringList{"Cannot Access Drive " + path("no such volume")});
        QCOMPARE(script.records[0].title, QStringLiteral("Error"));
        QCOMPARE(script.records[0].icon, MessageIcon::Critical);
        QCOMPARE(folders.path(), path("alpha"));
        QCOMPARE(drives.drive(), before);
    }

    // When the previous folder has vanished too, both fall back to "/" and there is still only one
    // message.
    void unreadableDriveAndVanishedFolderEndAtTheRoot() {
        ScriptedPrompter script;
        DriveListBox drives;
        FolderListBox folders;
        QVERIFY(QDir(root_.path()).mkpath("gone"));
        QVERIFY(folders.setPath(path("gone")));
        QVERIFY(QDir(path("gone")).removeRecursively());
        connect(&drives, &DriveListBox::driveChanged, this, [&] { changeDrive(nullptr, drives, folders); });
        drives.addItem(path("no such volume"));
        drives.setCurrentIndex(drives.count() - 1);
        QCOMPARE(script.records.size(), size_t(1));
        QCOMPARE(folders.path(), QStringLiteral("/"));
        QCOMPARE(drives.drive(), QStringLiteral("/"));
    }

    void clickedFolderThatVanishedOpensTheDriveRoot() {
        ScriptedPrompter script;
        DriveListBox drives;
        FolderListBox folders;
        QVERIFY(QDir(root_.path()).mkpath("brief"));
        QVERIFY(folders.setPath(root_.path()));
        drives.setDrive(root_.path());
        int row = -1;
        for (int i = 0; i < folders.count(); ++i)
            if (folders.entryPath(i) == path("brief")) row = i;
        QVERIFY(row >= 0);
        QVERIFY(QDir(path("brief")).removeRecursively());
        // A clicked folder that has vanished opens the drive root without any message.
        openClickedFolder(drives, folders, row);
        QCOMPARE(folders.path(), drives.drive());
        QCOMPARE(script.records.size(), size_t(0));
        // A folder that is still there simply opens.
        QVERIFY(folders.setPath(root_.path()));
        for (int i = 0; i < folders.count(); ++i)
            if (folders.entryPath(i) == path("alpha")) row = i;
        openClickedFolder(drives, folders, row);
        QCOMPARE(folders.path(), path("alpha"));
    }

    void refreshOfAVanishedFolderAnnouncesTheRoot() {
        // The file list follows the folder list only through pathChanged: a silent fallback would
        // leave it on the vanished folder's names, joined later to the root's path.
        FolderListBox folders;
        QVERIFY(QDir(root_.path()).mkpath("fleeting"));
        QVERIFY(folders.setPath(path("fleeting")));
        QSignalSpy changes(&folders, &FolderListBox::pathChanged);
        QVERIFY(QDir(path("fleeting")).removeRecursively());
        // Refreshing a vanished folder moves to "/" and announces it with one pathChanged carrying
        // "/".
        folders.refresh();
        QCOMPARE(folders.path(), QStringLiteral("/"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().toString(), QStringLiteral("/"));
        // A folder that is still there refreshes without a change.
        folders.refresh();
        QCOMPARE(changes.size(), 1);
    }
};

QTEST_MAIN(FileBrowserTest)
#include "file_browser_test.moc"
