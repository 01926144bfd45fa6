// The four folder lists from the keyboard: Up, Down and letters move the highlight, Enter (either key) opens
// the highlighted folder as a click does and the file list follows, Space leaves the highlight and
// the folder where they are.
#include "main_window/file_browser.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

struct Browser {
    FileBrowser& (*of)(MainWindow&);
};

QStringList entries(const FileListBox* files) {
    QStringList out;
    for (int i = 0; i < files->count(); ++i) out << files->fileName(i);
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(Browser)

class FolderKeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;
    QTemporaryDir root_;

    QString path(const QString& name) const { return QDir(root_.path()).filePath(name); }

private slots:
    void initTestCase() {
        sandbox_ = std::make_unique<SettingsSandbox>();
        QVERIFY(root_.isValid());
        QVERIFY(QDir(root_.path()).mkpath("alpha/inner"));
        QVERIFY(QDir(root_.path()).mkpath("beta"));
        for (const char* name : {"alpha/a.wav", "alpha/inner/i.wav", "beta/b.wav", "top.wav"}) {
            QFile file(path(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void enterOpensTheHighlightedFolder_data() {
        QTest::addColumn<Browser>("browser");
        QTest::newRow("Split") << Browser{[](MainWindow& w) -> FileBrowser& { return w.splitPage()->browser(); }};
        QTest::newRow("Join") << Browser{[](MainWindow& w) -> FileBrowser& { return w.joinPage()->browser(); }};
        QTest::newRow("BWF-ADM") << Browser{[](MainWindow& w) -> FileBrowser& { return w.atmosPage()->admBrowser(); }};
        QTest::newRow("Standard") << Browser{
            [](MainWindow& w) -> FileBrowser& { return w.atmosPage()->standardBrowser(); }};
    }
    void enterOpensTheHighlightedFolder() {
        QFETCH(Browser, browser);
        ScriptedPrompter prompts;
        MainWindow window;
        window.show();
        FolderListBox* folders = browser.of(window).folders();
        FileListBox* files = browser.of(window).files();
        QVERIFY(folders->setPath(root_.path()));
        QCOMPARE(files->path(), root_.path());
        folders->setFocus();

        // Down moves the highlight to the first subfolder; nothing opens yet.
        QTest::keyClick(folders, Qt::Key_Down);
        const int alpha = folders->currentRow();
        QCOMPARE(folders->entryPath(alpha), path("alpha"));
        QCOMPARE(folders->path(), root_.path());

        // Space keeps both the highlight and the folder.
        QTest::keyClick(folders, Qt::Key_Space);
        QCOMPARE(folders->currentRow(), alpha);
        QCOMPARE(folders->path(), root_.path());
        QCOMPARE(files->path(), root_.path());

        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(folders->path(), path("alpha"));
        QCOMPARE(files->path(), path("alpha"));
        QCOMPARE(entries(files), QStringList{"a.wav"});
        QCOMPARE(folders->currentRow(), folders->currentFolderRow());

        // The keypad's Enter as well, and Up to the parent.
        QTest::keyClick(folders, Qt::Key_Down);
        QCOMPARE(folders->entryPath(folders->currentRow()), path("alpha/inner"));
        QTest::keyClick(folders, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(folders->path(), path("alpha/inner"));
        QCOMPARE(entries(files), QStringList{"i.wav"});
        QTest::keyClick(folders, Qt::Key_Up);
        QTest::keyClick(folders, Qt::Key_Space);
        QCOMPARE(folders->entryPath(folders->currentRow()), path("alpha"));
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(folders->path(), path("alpha"));
        QCOMPARE(files->path(), path("alpha"));

        // A typed letter finds a folder by the start of its name, past the indentation.
        QVERIFY(folders->setPath(root_.path()));
        QTest::keyClick(folders, Qt::Key_B);
        QCOMPARE(folders->entryPath(folders->currentRow()), path("beta"));
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(files->path(), path("beta"));
        QCOMPARE(entries(files), QStringList{"b.wav"});
        QVERIFY(prompts.records.empty());
    }
};

QTEST_MAIN(FolderKeysTest)
#include "folder_keys_test.moc"
