// The file-type lists of the Split and Join tabs: each entry lists the files it names, with AIFF
// files found under both .aif and .aiff.
#include "main_window/main_window.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Gathers the listed names in row order, so the comparison below checks both which files appear
// and the order they appear in.
QStringList entries(const FileListBox* files) {
    QStringList out;
    for (int i = 0; i < files->count(); ++i) out << files->fileName(i);
    return out;
}

}  // namespace

class FileTypesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;
    // Holds the empty files that every case reads. It is filled once in initTestCase and shared by
    // all rows of the data table.
    QTemporaryDir folder_;

private slots:
    void initTestCase() {
        sandbox_ = std::make_unique<SettingsSandbox>();
        QVERIFY(folder_.isValid());
        // Besides the expected matches, g.aifc, h.txt and i.aiff.bak must never be listed. The
        // upper-case names check that the extension match ignores case.
        for (const char* name :
             {"a.wav", "B.WAV", "c.aif", "D.AIF", "e.aiff", "F.AIFF", "g.aifc", "h.txt", "i.aiff.bak"}) {
            QFile file(QDir(folder_.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void typeListsListTheirFiles_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("listed");
        const QStringList wav = {"a.wav", "B.WAV"};
        const QStringList aiff = {"c.aif", "D.AIF", "e.aiff", "F.AIFF"};
        const QStringList both = {"a.wav", "B.WAV", "c.aif", "D.AIF", "e.aiff", "F.AIFF"};
        // Makes six rows: type indexes 0 (Wave), 1 (AIF/AIFF) and 2 (both), each on tab 0 (Split)
        // and tab 1 (Join).
        for (int tab = 0; tab < 2; ++tab) {
            const char* name = tab == 0 ? "Split" : "Join";
            QTest::addRow("%s, Wave", name) << tab << 0 << wav;
            QTest::addRow("%s, AIF/AIFF", name) << tab << 1 << aiff;
            QTest::addRow("%s, Wave and AIF/AIFF", name) << tab << 2 << both;
        }
    }
    void typeListsListTheirFiles() {
        QFETCH(int, tab);
        QFETCH(int, type);
        QFETCH(QStringList, listed);
        ScriptedPrompter prompts;
        MainWindow window;
        QComboBox* types = tab == 0 ? window.splitPage()->SplitFileTypesBox() : window.joinPage()->JoinFileTypesBox();
        FolderListBox* folders = tab == 0 ? window.splitPage()->SplitDirBox() : window.joinPage()->JoinDirBox();
        FileListBox* files = tab == 0 ? window.splitPage()->SplitFileBox() : window.joinPage()->JoinFileBox();
        QVERIFY(folders->setPath(folder_.path()));
        // Setting -1 first makes the next call a real index change even when the box already
        // stands at the wanted index, so a change signal fires in every case.
        types->setCurrentIndex(-1);
        types->setCurrentIndex(type);
        // The type change must keep the file list on the folder set above.
        QCOMPARE(files->path(), folder_.path());
        QCOMPARE(entries(files), listed);
        // Neither the folder nor the type change may raise any prompt.
        QVERIFY(prompts.records.empty());
    }
};

QTEST_MAIN(FileTypesTest)
#include "file_types_test.moc"
