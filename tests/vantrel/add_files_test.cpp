// The probe-and-accept rule of the Split and Join lists, against the real talvorn on tiny files.
#include "common/number_text.h"
#include "main_window/add_files.h"
#include "main_window/list_rows.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QTest>
#include <memory>
#include <sndfile.h>
#include <vector>

namespace {

// These are the four ways files reach a list: selecting them and pressing an Add button, or
// dropping them onto the list.
enum Operation { SplitAdd, SplitDrop, JoinAdd, JoinDrop };

// Each message text follows the count of refused files, so a test compares the count and the text
// joined, as in "1" plus the text.
const QString kSplitAddText = QStringLiteral(
    " file(s) were not added to the Selected Files list as they are not 2-channel audio files and therefore cannot be split.");
const QString kSplitDropText = QStringLiteral(
    " file(s) were not added to the Selected Files list as they are not 2-channel WAV or AIF audio files and therefore cannot be split.");
const QString kJoinText = QStringLiteral(
    " file(s) were not added as they are not single-channel audio files and therefore cannot be joined.");

// Writes `frames` frames, every sample 1000; six channels of 10 frames is 60 shorts. Returns false
// when libsndfile cannot create the file or writes fewer frames than asked.
bool writeSound(const QString& path, int channels, int format, int frames = 10) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<short> samples(static_cast<size_t>(frames * channels), 1000);
    const sf_count_t written = sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

// Entries are matched by their displayed name, and a name the list does not show is skipped
// without complaint.
void selectEntries(QListWidget* list, const QStringList& names) {
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (names.contains(list->item(i)->text())) list->item(i)->setSelected(true);
}

// Keys are taken in row order, so comparisons also check the order in which files were inserted.
QStringList keysOf(const QTreeWidget* list) {
    QStringList keys;
    for (int i = 0; i < list->topLevelItemCount(); ++i) keys << rowKey(list->topLevelItem(i));
    return keys;
}

// An information message titled File Incompatibility becomes its text alone. Any other message
// becomes "title|text", and any question becomes a placeholder that no expected list contains, so
// it fails the comparison.
QStringList messages(const ScriptedPrompter& script) {
    QStringList texts;
    for (const auto& record : script.records) {
        if (record.kind != PromptRecord::Message)
            texts << QStringLiteral("unexpected question");
        else if (record.title == QLatin1String("File Incompatibility") && record.icon == MessageIcon::Information)
            texts << record.text;
        else
            texts << record.title + QLatin1Char('|') + record.text;
    }
    return texts;
}

}  // namespace

// The sandbox and the fixture folder are made once for the whole class and shared by every test.
// Each test builds its own window on that folder.
class AddFilesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;
    QString folder_;

    QString file(const QString& name) const { return QDir(folder_).filePath(name); }

    // Both folder boxes and both file boxes point at the fixture folder, and the file boxes are
    // filtered by `pattern`. The About hook does nothing, so no About box opens during the tests.
    std::unique_ptr<MainWindow> windowOnFolder(const QString& pattern = QStringLiteral("*.wav;*.aif")) {
        auto window = std::make_unique<MainWindow>();
        window->setAboutHook([](QWidget*) {});
        for (FolderListBox* folders : {window->splitPage()->SplitDirBox(), window->joinPage()->JoinDirBox()})
            folders->setPath(folder_);
        for (FileListBox* files : {window->splitPage()->SplitFileBox(), window->joinPage()->JoinFileBox()}) {
            files->setPattern(pattern);
            files->setPath(folder_);
        }
        return window;
    }

    // Runs one operation on `names` of the fixture folder.
    void run(MainWindow& w, Operation operation, const QStringList& names) {
        // The drop data is built for every operation, but only the two drop cases use it.
        QMimeData drop;
        QList<QUrl> urls;
        for (const QString& name : names) urls << QUrl::fromLocalFile(file(name));
        drop.setUrls(urls);
        switch (operation) {
            case SplitAdd:
                selectEntries(w.splitPage()->SplitFileBox(), names);
                w.splitPage()->SplitAddButton_Click();
                break;
            case SplitDrop:
                addDroppedFiles(&w, w.splitPage()->SelectedFiles(), &drop);
                break;
            case JoinAdd:
                selectEntries(w.joinPage()->JoinFileBox(), names);
                // Button 1 adds to the second join list, which target returns for JoinAdd. A join
                // drop in this test goes to the first list instead.
                w.joinPage()->JoinAddButton_Click(1);
                break;
            case JoinDrop:
                addDroppedFiles(&w, w.joinPage()->JoinChannelFiles()[0], &drop);
                break;
        }
    }

    static const QTreeWidget* target(const MainWindow& w, Operation operation) {
        switch (operation) {
            case SplitAdd:
            case SplitDrop:
                return w.splitPage()->SelectedFiles();
            case JoinAdd:
                return w.joinPage()->JoinChannelFiles()[1];
            case JoinDrop:
                return w.joinPage()->JoinChannelFiles()[0];
        }
        // Reached only for a value outside the four operations.
        return nullptr;
    }

private slots:
    // The fixtures are two-channel WAV files (16-bit, 24-bit and float) and a two-channel AIFF,
    // mono WAV and AIFF files, and a six-channel WAV. Two more pass the name pattern without being
    // sound: notes.wav, a text file, and folder.wav, a directory.
    void initTestCase() {
        sandbox_ = std::make_unique<SettingsSandbox>();
        folder_ = sandbox_->path(QStringLiteral("audio"));
        QVERIFY(QDir().mkpath(folder_));
        QVERIFY(writeSound(file("stereo.wav"), 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QVERIFY(writeSound(file("stereo2.wav"), 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
        QVERIFY(writeSound(file("stereo3.aif"), 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
        QVERIFY(writeSound(file("stereo4.wav"), 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        QVERIFY(writeSound(file("mono.wav"), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QVERIFY(writeSound(file("mono2.wav"), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QVERIFY(writeSound(file("mono3.aif"), 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24));
        QVERIFY(writeSound(file("six.wav"), 6, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QFile text(file("notes.wav"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is no sound file\n");
        text.close();
        QVERIFY(QDir().mkpath(file("folder.wav")));
    }

    void addRule_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("message");  // after the count "1"; empty: no message
        const struct {
            const char* label;
            Operation operation;
            QString reject;
        } operations[] = {{"split add", SplitAdd, kSplitAddText},
                          {"split drop", SplitDrop, kSplitDropText},
                          {"join add", JoinAdd, kJoinText},
                          {"join drop", JoinDrop, kJoinText}};
        for (const auto& op : operations) {
            // split decides which files are accepted, and drop decides whether the folder row is
            // added.
            const bool split = op.operation == SplitAdd || op.operation == SplitDrop;
            const bool drop = op.operation == SplitDrop || op.operation == JoinDrop;
            auto row = [&](const char* file, bool added, const QString& message) {
                QTest::addRow("%s, %s", op.label, file)
                    << int(op.operation) << QString::fromLatin1(file) << added << message;
            };
            // Two-channel files are taken by Split and refused by Join with Join's message. Mono
            // files are the reverse.
            row("stereo.wav", split, split ? QString() : op.reject);
            row("stereo3.aif", split, split ? QString() : op.reject);
            row("mono.wav", !split, split ? op.reject : QString());
            // Six channels suit neither list, so every operation refuses the file and reports it.
            row("six.wav", false, op.reject);
            // The Join Add buttons pass over a file talvorn cannot open without counting it.
            row("notes.wav", false, op.operation == JoinAdd ? QString() : op.reject);
            // The directory named folder.wav is tried only by the two drop operations.
            if (drop) row("folder.wav", false, op.reject);
        }
    }
    void addRule() {
        QFETCH(int, operation);
        QFETCH(QString, name);
        QFETCH(bool, added);
        QFETCH(QString, message);
        const auto op = static_cast<Operation>(operation);
        ScriptedPrompter script;
        auto w = windowOnFolder();
        // An empty message means no prompt at all; otherwise one message carrying the count 1.
        const QStringList expectedMessages =
            message.isEmpty() ? QStringList() : QStringList{QStringLiteral("1") + message};

        run(*w, op, {name});
        // An accepted file gives exactly one row, keyed by its full path.
        QCOMPARE(keysOf(target(*w, op)), added ? QStringList{file(name)} : QStringList());
        QCOMPARE(messages(script), expectedMessages);

        // The same again: a listed file is passed over silently, a refused one is reported again.
        script.records.clear();
        run(*w, op, {name});
        QCOMPARE(keysOf(target(*w, op)), added ? QStringList{file(name)} : QStringList());
        QCOMPARE(messages(script), expectedMessages);
        QCOMPARE(script.unexpected, 0);
    }

    void splitAddCountsEveryRefusedFile() {
        ScriptedPrompter script;
        auto w = windowOnFolder();
        // Six files go in: mono.wav and six.wav are refused, giving a count of 2, and the other
        // four are listed in the order they were selected.
        run(*w, SplitAdd, {"stereo.wav", "mono.wav", "stereo2.wav", "six.wav", "stereo3.aif", "stereo4.wav"});
        QCOMPARE(keysOf(w->splitPage()->SelectedFiles()),
                 (QStringList{file("stereo.wav"), file("stereo2.wav"), file("stereo3.aif"), file("stereo4.wav")}));
        QCOMPARE(messages(script), QStringList{QStringLiteral("2") + kSplitAddText});
        // Two of them again, with one new file: only the new one is written, nothing is reported.
        script.records.clear();
        // This file is written after the window was built, so the file box must be refreshed
        // before the file can be selected.
        QVERIFY(writeSound(file("stereo5.wav"), 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        w->splitPage()->SplitFileBox()->refresh();
        run(*w, SplitAdd, {"stereo.wav", "stereo2.wav", "stereo5.wav"});
        // Four rows from before plus stereo5.wav makes 5; the two repeated files add no rows.
        QCOMPARE(w->splitPage()->SelectedFiles()->topLevelItemCount(), 5);
        QCOMPARE(messages(script), QStringList());
        // The fixture folder is shared, so the extra file is removed before another test can list
        // it.
        QFile::remove(file("stereo5.wav"));
    }

    void joinAddCountsOnlyOpenedFilesOfMoreChannels() {
        ScriptedPrompter script;
        auto w = windowOnFolder();
        // Of the five files only stereo.wav is counted. notes.wav cannot be opened and is passed
        // over, which keeps the count at 1.
        run(*w, JoinAdd, {"mono.wav", "stereo.wav", "notes.wav", "mono2.wav", "mono3.aif"});
        QCOMPARE(keysOf(w->joinPage()->JoinChannelFiles()[1]),
                 (QStringList{file("mono.wav"), file("mono2.wav"), file("mono3.aif")}));
        QCOMPARE(messages(script), QStringList{QStringLiteral("1") + kJoinText});
        // Rows of the Add buttons: text = file name, tooltip = full path.
        QCOMPARE(w->joinPage()->JoinChannelFiles()[1]->topLevelItem(0)->text(0), QStringLiteral("mono.wav"));
        QCOMPARE(w->joinPage()->JoinChannelFiles()[1]->topLevelItem(0)->toolTip(0), file("mono.wav"));
        // The same file may stand in the other list too.
        w->joinPage()->JoinAddButton_Click(0);
        QCOMPARE(w->joinPage()->JoinChannelFiles()[0]->topLevelItemCount(), 3);
    }

    void nothingSelectedProbesNothing() {
        ScriptedPrompter script;
        auto w = windowOnFolder();
        w->splitPage()->SplitFileBox()->clearSelection();
        w->splitPage()->SplitAddButton_Click();
        w->joinPage()->JoinFileBox()->clearSelection();
        w->joinPage()->JoinAddButton_Click(0);
        // With nothing selected, each button shows one "No files selected." message and probes no
        // file.
        QCOMPARE(messages(script), (QStringList{"File Error|No files selected.", "File Error|No files selected."}));
        QCOMPARE(script.records[0].icon, MessageIcon::Critical);
        QCOMPARE(w->splitPage()->SelectedFiles()->topLevelItemCount(), 0);
        QCOMPARE(w->joinPage()->JoinChannelFiles()[0]->topLevelItemCount(), 0);
    }

    void splitRowsOfAddAndDrop() {
        ScriptedPrompter script;
        auto w = windowOnFolder();
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(file("stereo.wav"))});
        addDroppedFiles(w.get(), w->splitPage()->SelectedFiles(), &drop);
        QCOMPARE(w->splitPage()->SelectedFiles()->topLevelItemCount(), 1);
        const QTreeWidgetItem* dropped = w->splitPage()->SelectedFiles()->topLevelItem(0);
        // A dropped row shows the folder with a trailing slash and has no tooltip. A row from the
        // Add button shows the folder without the slash and uses it as the tooltip.
        QCOMPARE(dropped->text(0), folder_ + QLatin1Char('/'));
        QCOMPARE(dropped->text(1), QStringLiteral("stereo.wav"));
        QCOMPARE(dropped->text(2), formatGroupedSize(QFileInfo(file("stereo.wav")).size()));
        QCOMPARE(dropped->checkState(0), Qt::Unchecked);
        QVERIFY(dropped->toolTip(0).isEmpty());
        // The Add button gives the same key: no second row.
        run(*w, SplitAdd, {"stereo.wav", "stereo2.wav"});
        // Both kinds of row share the same key for a file, so stereo.wav is not listed twice: two
        // rows, not three.
        QCOMPARE(w->splitPage()->SelectedFiles()->topLevelItemCount(), 2);
        const QTreeWidgetItem* added = w->splitPage()->SelectedFiles()->topLevelItem(1);
        QCOMPARE(rowKey(added), file("stereo2.wav"));
        QCOMPARE(added->text(0), folder_);
        QCOMPARE(added->toolTip(0), folder_);
        QCOMPARE(added->checkState(0), Qt::Unchecked);
        QCOMPARE(messages(script), QStringList());
    }

    void dropWithoutFilesChangesNothing() {
        ScriptedPrompter script;
        auto w = windowOnFolder();
        QMimeData text;
        // The data holds only text, with no URLs, so neither list gains a row and no prompt is
        // shown.
        text.setText(file("stereo.wav"));
        addDroppedFiles(w.get(), w->splitPage()->SelectedFiles(), &text);
        addDroppedFiles(w.get(), w->joinPage()->JoinChannelFiles()[0], &text);
        QCOMPARE(w->splitPage()->SelectedFiles()->topLevelItemCount(), 0);
        QCOMPARE(w->joinPage()->JoinChannelFiles()[0]->topLevelItemCount(), 0);
        QCOMPARE(script.records.size(), size_t(0));
    }

    void joinAddGoesBeforeTheHighlightedRow() {
        ScriptedPrompter script;
        auto w = windowOnFolder();
        JoinListWidget* right = w->joinPage()->JoinChannelFiles()[1];
        QVERIFY(right->appendRow(QStringLiteral("/x/a.wav"), QStringLiteral("a.wav")));
        QVERIFY(right->appendRow(QStringLiteral("/x/b.wav"), QStringLiteral("b.wav")));
        // The highlighted row 1 holds b.wav, so the new files go in, in their order, between a.wav
        // and b.wav.
        right->setDropHighlightRow(1);
        run(*w, JoinAdd, {"mono.wav", "mono2.wav"});
        QCOMPARE(keysOf(right), (QStringList{"/x/a.wav", file("mono.wav"), file("mono2.wav"), "/x/b.wav"}));
    }

    void joinAddKeepsItsFolderAndSelectionWhileEventsRun() {
        ScriptedPrompter script;
        auto w = windowOnFolder();
        const QString elsewhere = sandbox_->workFolder();
        // Handled at the loop's first event pump: another folder, nothing selected.
        QTimer::singleShot(0, w.get(), [&] {
            w->joinPage()->JoinDirBox()->setPath(elsewhere);
            w->joinPage()->JoinFileBox()->setPath(elsewhere);
            w->joinPage()->JoinFileBox()->clearSelection();
        });
        run(*w, JoinAdd, {"mono.wav", "mono2.wav", "mono3.aif"});
        // The add leaves the new folder in place, yet it still lists the three files from the
        // folder and selection it began with.
        QCOMPARE(w->joinPage()->JoinDirBox()->path(), elsewhere);
        QCOMPARE(keysOf(w->joinPage()->JoinChannelFiles()[1]),
                 (QStringList{file("mono.wav"), file("mono2.wav"), file("mono3.aif")}));
        QCOMPARE(messages(script), QStringList());
    }
};

QTEST_MAIN(AddFilesTest)
#include "add_files_test.moc"
