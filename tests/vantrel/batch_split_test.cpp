// Whole Split batches against the real talvorn on generated files: exact log text, output samples,
// broadcast records, the overwrite flow, Cancel timing and failures that must leave files alone.
#include "batch/batch_run.h"
#include "batch/split_batch.h"
#include "batch_harness.h"
#include "chunk_builder.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;

namespace {

// Every log line ends in CRLF, so the ruler is 40 '=' characters followed by "\r\n" and not a bare
// newline.
const QString kRuler = QString(40, u'=') + QStringLiteral("\r\n");
// The expected header is the same text as the "evening" row of openingLine, so the batch tests
// that compare whole logs only pass if fixedClock() gives 7 Mar 2024 at 21:05.
const QString kHeader = QStringLiteral("Split Audio Files - 7 Mar 2024 at 09:05 pm\r\n") + kRuler;

// Builds one log line from a row's 1-based position in options.rows, unchecked rows included. For
// example, line(3, "/f/b.WAV", "OK") gives "3. /f/b.WAV--->OK\r\n", and the arrow has no spaces
// around it.
QString line(int i, const QString& path, const QString& result) {
    return QString::number(i) + QStringLiteral(". ") + path + QStringLiteral("--->") + result + QStringLiteral("\r\n");
}

// The count is the number of rows that got a line, OK, Skipped or Failed; a cancelled row is not
// counted. For example, closing(2) appends the ruler and then "Files processed: 2\r\n".
QString closing(int count) {
    return kRuler + QStringLiteral("Files processed: ") + QString::number(count) + QStringLiteral("\r\n");
}

// The full path is the folder and the name joined with a single '/'. Rows are checked unless the
// caller passes false.
SplitRow row(const QString& folder, const QString& name, bool checked = true) {
    return SplitRow{folder, folder + u'/' + name, checked};
}

}  // namespace

// Qt calls init before every test function and before every data row. So folder_ is set afresh for
// each case, and the exact folderEntries checks assume it holds only what that case writes.
class BatchSplitTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString folder_;

    QString path(const QString& name) const { return folder_ + u'/' + name; }

private slots:
    // A fixed en_GB default locale makes month names and the lower-case am/pm in the opening line
    // predictable whatever the machine's locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void init() {
        QVERIFY(dir_.isValid());
        folder_ = harness::makeTestFolder(dir_);
        QVERIFY(QDir(folder_).exists());
    }

    // The hour is on a 12-hour clock with a leading zero. Midnight hour 0 becomes "12:30 am" and
    // noon becomes "12:00 pm", so the rows cover both ends of that mapping.
    void openingLine_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("evening") << QDateTime(QDate(2024, 3, 7), QTime(21, 5))
                                 << "Split Audio Files - 7 Mar 2024 at 09:05 pm\r\n";
        QTest::newRow("half past midnight")
            << QDateTime(QDate(2025, 12, 31), QTime(0, 30)) << "Split Audio Files - 31 Dec 2025 at 12:30 am\r\n";
        QTest::newRow("noon") << QDateTime(QDate(2024, 1, 1), QTime(12, 0))
                              << "Split Audio Files - 1 Jan 2024 at 12:00 pm\r\n";
        QTest::newRow("morning") << QDateTime(QDate(2024, 9, 10), QTime(9, 59))
                                 << "Split Audio Files - 10 Sept 2024 at 09:59 am\r\n";
    }
    // The short name for September differs between locale data sets ("Sep" or "Sept"). The
    // expected text is therefore patched with whatever the current default locale reports for
    // month 9.
    void openingLine() {
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        expected.replace(QStringLiteral("Sept"), QLocale().monthName(9, QLocale::ShortFormat));
        QCOMPARE(batch_log::openingLine(QStringLiteral("Split Audio Files - "), when), expected);
    }

    // Rows check that the separator and the channel letter go just before the last extension
    // ("x.y.aif" becomes "x.y.l.aif") and that the extension keeps its case. They also check that
    // upperCase changes only the letter, and that a target folder with or without a trailing '/'
    // gives the same path.
    void outputNames_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("toTarget");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("dot lower source folder")
            << "/a/Take 3.wav" << false << "" << QChar('.') << false << false << "/a/Take 3.l.wav"
            << "/a/Take 3.r.wav";
        QTest::newRow("underscore upper")
            << "/a/Take.wav" << false << "" << QChar('_') << true << false << "/a/Take_L.wav"
            << "/a/Take_R.wav";
        QTest::newRow("hyphen keeps extension case")
            << "/a/Take.WAV" << false << "" << QChar('-') << false << false << "/a/Take-l.WAV"
            << "/a/Take-r.WAV";
        QTest::newRow("aiff") << "/a/x.y.aif" << false << "" << QChar('.') << false << false << "/a/x.y.l.aif"
                              << "/a/x.y.r.aif";
        QTest::newRow("target gets a separator")
            << "/a/Take.wav" << true << "/out" << QChar('.') << false << false << "/out/Take.l.wav"
            << "/out/Take.r.wav";
        QTest::newRow("target with separator")
            << "/a/Take.wav" << true << "/out/" << QChar('.') << false << false << "/out/Take.l.wav"
            << "/out/Take.r.wav";
        // With swap set, the names are exchanged after they are built, so with upper-case letters
        // the left channel's name ends in ".R.wav".
        QTest::newRow("swap") << "/a/Take.wav" << false << "" << QChar('.') << true << true << "/a/Take.R.wav"
                              << "/a/Take.L.wav";
    }
    // The row's folder is "/a" in every case, so for rows that don't use a target folder the
    // expected outputs stay beside the source.
    void outputNames() {
        QFETCH(QString, source);
        QFETCH(bool, toTarget);  // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(QString, target);
        QFETCH(QChar, separator);
        QFETCH(bool, upper);
        QFETCH(bool, swap);
        QFETCH(QString, left);
        QFETCH(QString, right);
        SplitOptions options;
        options.toTargetFolder = toTarget;
        options.targetFolder = target;
        options.separator = separator;
        options.upperCase = upper;
        const SplitRow r{QStringLiteral("/a"), source, true};
        // Names are computed first and swapped second, the same two-step order the batch is
        // expected to use.
        const SplitNames names = applySwap(splitOutputNames(r, options), swap);
        QCOMPARE(names.left, left);
        QCOMPARE(names.right, right);
    }

    // Checked WAV with bext, an unchecked row, a WAV without bext (upper-case extension), an AIFF.
    void wholeBatch() {
        // Both reads below compare against a.samples, so the bext record set here must survive a
        // round trip through writeSound.
        Sound a = stereoWav(3000, 1);
        a.bext = broadcastRecord("Scene 12 take 3", "Vantrel tests");
        Sound c = stereoWav(2500, 3);
        c.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
        QVERIFY(writeSound(path("a.wav"), a));
        QVERIFY(writeSound(path("d.wav"), stereoWav(100, 4)));
        QVERIFY(writeSound(path("b.WAV"), stereoWav(2000, 2)));
        QVERIFY(writeSound(path("c.aif"), c));

        SplitOptions options;
        // Row 2 (d.wav) is unchecked. It must get no log line and no outputs, yet later rows keep
        // their positions 3 and 4 in the log.
        options.rows = {row(folder_, "a.wav"), row(folder_, "d.wav", false), row(folder_, "b.WAV"),
                        row(folder_, "c.aif")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        const BatchOutcome outcome = runSplitBatch(options, host, prompt, fixedClock());

        QCOMPARE(host.log, kHeader + line(1, path("a.wav"), "OK") + line(3, path("b.WAV"), "OK") +
                               line(4, path("c.aif"), "OK") + closing(3));
        // The maximum and the progress steps count all four rows, unchecked ones included. The
        // pumps do not: one comes after the header and one after each of the three lines.
        QCOMPARE(host.maximum, 4);
        QCOMPARE(host.progress, (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(host.pumps, 4);  // after the header and after each line
        // No output exists beforehand, so no overwrite question may be asked.
        QVERIFY(prompt.messages.isEmpty());
        // Three rows from the same folder produce a single entry, written with a trailing '/'.
        QCOMPARE(outcome.newFolders, QStringList{folder_ + u'/'});

        const ReadSound al = readSound(path("a.l.wav")), ar = readSound(path("a.r.wav"));
        QVERIFY(al.opened && ar.opened);
        // Each output is mono, one channel of the stereo source.
        QCOMPARE(al.info.channels, 1);
        QCOMPARE(al.info.samplerate, 48000);
        QCOMPARE(al.samples, channelOf(a.samples, 2, 0));
        QCOMPARE(ar.samples, channelOf(a.samples, 2, 1));
        // The broadcast record is carried to both WAV outputs.
        QVERIFY(al.bext && ar.bext);
        QCOMPARE(QByteArray(al.bext->description), QByteArray("Scene 12 take 3"));
        QCOMPARE(QByteArray(ar.bext->originator), QByteArray("Vantrel tests"));
        // Besides the text fields, the time reference is copied unchanged into the outputs.
        QCOMPARE(al.bext->time_reference_low, a.bext->time_reference_low);

        const ReadSound bl = readSound(path("b.l.WAV"));
        QVERIFY(bl.opened);
        QVERIFY(!bl.bext);  // a source without a record gives outputs without one
        // The expected data is rebuilt with ramp(2, 2000, 2), so this check relies on
        // stereoWav(2000, 2) producing exactly those interleaved samples.
        QCOMPARE(bl.samples, channelOf(ramp(2, 2000, 2), 2, 0));

        const ReadSound cr = readSound(path("c.r.aif"));
        QVERIFY(cr.opened);
        // An AIFF source gives AIFF outputs, not WAV.
        QCOMPARE(cr.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
        QCOMPARE(cr.samples, channelOf(c.samples, 2, 1));

        QVERIFY(!QFile::exists(path("d.l.wav")));
        // The exact listing shows that nothing besides the six outputs was added, with no
        // temporary files and no outputs for the unchecked d.wav. Entries are in byte order, so
        // "b.WAV" sorts before "b.l.WAV".
        QCOMPARE(folderEntries(folder_), (QStringList{"a.l.wav", "a.r.wav", "a.wav", "b.WAV", "b.l.WAV", "b.r.WAV",
                                                      "c.aif", "c.l.aif", "c.r.aif", "d.wav"}));
    }

    // Two rows come from different folders but write to one target. The options combine '_',
    // upper-case letters and swap.
    void swapToTargetFolder() {
        const QString target = folder_ + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(target));
        const QString other = folder_ + QStringLiteral("/other");
        QVERIFY(QDir().mkpath(other));
        QVERIFY(writeSound(path("x.wav"), stereoWav(1000, 5)));
        QVERIFY(writeSound(other + QStringLiteral("/y.wav"), stereoWav(1200, 6)));
        SplitOptions options;
        options.rows = {row(folder_, "x.wav"), row(other, "y.wav")};
        options.toTargetFolder = true;
        options.targetFolder = target;
        options.separator = u'_';
        options.upperCase = true;
        options.swap = true;
        RecordingHost host;
        ScriptedOverwrite prompt;
        const BatchOutcome outcome = runSplitBatch(options, host, prompt, fixedClock());
        // Log lines still show the source paths, not the output paths.
        QCOMPARE(host.log, kHeader + line(1, path("x.wav"), "OK") + line(2, other + "/y.wav", "OK") + closing(2));
        // The left channel goes to the file with the right letter.
        QCOMPARE(readSound(target + "/x_R.wav").samples, channelOf(ramp(2, 1000, 5), 2, 0));
        // With swap, the right channel (index 1) lands in the file lettered L.
        QCOMPARE(readSound(target + "/x_L.wav").samples, channelOf(ramp(2, 1000, 5), 2, 1));
        QCOMPARE(readSound(target + "/y_R.wav").samples, channelOf(ramp(2, 1200, 6), 2, 0));
        // The source folders are recorded, whatever the output folder.
        QCOMPARE(outcome.newFolders, (QStringList{folder_ + u'/', other + u'/'}));
    }

    // Rows 1 to 3 have existing outputs (only the left one for row 2); a script of answers.
    void overwriteFlow_data() {
        // Answers are OverwriteAnswer values given as ints, in the order shown by the row names:
        // yes, yes to all, no, cancel. Each row's prompt count equals its number of answers, so
        // every scripted answer is used exactly once.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QStringList>("results");  // per row; "-" = no line
        QTest::addColumn<int>("handled");
        // Row 2 has only its left output present, yet it is still asked about. Either output
        // existing is enough to trigger the question.
        QTest::newRow("yes each time") << QList<int>{0, 0, 0} << 3 << QStringList{"OK", "OK", "OK"} << 3;
        QTest::newRow("yes to all") << QList<int>{1} << 1 << QStringList{"OK", "OK", "OK"} << 3;
        // Skipped rows still count as processed, so "no yes no" gives handled 3 with two "Skipped"
        // lines.
        QTest::newRow("no yes no") << QList<int>{2, 0, 2} << 3 << QStringList{"Skipped", "OK", "Skipped"} << 3;
        // After "yes to all", row 3 is overwritten without a third question.
        QTest::newRow("no then yes to all") << QList<int>{2, 1} << 2 << QStringList{"Skipped", "OK", "OK"} << 3;
        // Cancelling from the prompt writes no line for that row or any later row, not even
        // "Operation Cancelled.". Only the rows before it are counted: here handled is 1.
        QTest::newRow("yes then cancel") << QList<int>{0, 3} << 2 << QStringList{"OK", "-", "-"} << 1;
        QTest::newRow("cancel at once") << QList<int>{3} << 1 << QStringList{"-", "-", "-"} << 0;
    }
    void overwriteFlow() {
        QFETCH(QList<int>, answers);
        QFETCH(int, prompts);
        QFETCH(QStringList, results);
        QFETCH(int, handled);
        const QByteArray old("an older output the user may want");
        SplitOptions options;
        // Each source gets stale outputs as plain bytes. After the run, an "OK" row's left output
        // must decode as sound, while any other row's must still match these bytes exactly.
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("s%1").arg(i);
            QVERIFY(writeSound(path(name + ".wav"), stereoWav(800, i)));
            QVERIFY(writeBytes(path(name + ".l.wav"), old));
            if (i != 2) QVERIFY(writeBytes(path(name + ".r.wav"), old));
            options.rows.push_back(row(folder_, name + ".wav"));
        }
        RecordingHost host;
        ScriptedOverwrite prompt;
        for (int a : answers) prompt.answers.push_back(static_cast<OverwriteAnswer>(a));
        runSplitBatch(options, host, prompt, fixedClock());

        QCOMPARE(prompt.messages.size(), prompts);
        // On top of the count check, no question may arrive that the script has no answer for.
        QCOMPARE(prompt.unexpected, 0);
        QCOMPARE(prompt.messages.first(), "One (or both) of the specified target channel files for " + path("s1.wav") +
                                              " already exists.\r\n\r\nDo you wish to overwrite the existing file(s)?");
        QString expected = kHeader;
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("s%1").arg(i);
            const QString result = results[i - 1];
            if (result != "-") expected += line(i, path(name + ".wav"), result);
            // Only the left output is checked. It exists for all three rows, so every row can show
            // either the new samples or the untouched old bytes.
            if (result == "OK")
                QCOMPARE(readSound(path(name + ".l.wav")).samples, channelOf(ramp(2, 800, i), 2, 0));
            else
                QCOMPARE(fileBytes(path(name + ".l.wav")), old);
        }
        QCOMPARE(host.log, expected + closing(handled));
        // The filter matches any name containing ".part". An empty result means no partial file
        // remains, even after a cancel.
        QCOMPARE(folderEntries(folder_).filter(QStringLiteral(".part")), QStringList());
    }

    // Cancel clicked while the item before runs: it registers at the pump after that item's line.
    void cancelTiming_data() {
        // Pump 0 comes after the header, and pump k comes after the k-th checked row's line.
        // Setting cancel at pump k therefore stops the batch just before checked row k+1.
        QTest::addColumn<int>("cancelAtPump");
        QTest::addColumn<QStringList>("results");  // per checked row; "C" = "Operation Cancelled."
        QTest::newRow("before the first row") << 0 << QStringList{"C", "-", "-"};
        QTest::newRow("during the first row") << 1 << QStringList{"OK", "C", "-"};
        QTest::newRow("during the second row") << 2 << QStringList{"OK", "OK", "C"};
        // A cancel after the last row's line finds nothing left to stop: every row is OK and no
        // cancel line is written.
        QTest::newRow("during the last row") << 3 << QStringList{"OK", "OK", "OK"};
    }
    void cancelTiming() {
        QFETCH(int, cancelAtPump);  // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(QStringList, results);
        SplitOptions options;
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(writeSound(path(QStringLiteral("c%1.wav").arg(i)), stereoWav(500, i)));
            options.rows.push_back(row(folder_, QStringLiteral("c%1.wav").arg(i)));
        }
        // The unchecked copy of c1 is placed at index 1. This moves the checked rows to positions
        // 1, 3 and 4, and it must add no pump, otherwise the pump numbers would shift.
        options.rows.insert(options.rows.begin() + 1, row(folder_, "c1.wav", false));  // unchecked: no pump
        RecordingHost host;
        // The hook runs at each pump and sets the flag on the host, which stands in for the user
        // clicking Cancel.
        host.onPump = [cancelAtPump](int pump, RecordingHost& h) {
            if (pump == cancelAtPump) h.cancel = true;
        };
        ScriptedOverwrite prompt;
        runSplitBatch(options, host, prompt, fixedClock());
        QString expected = kHeader;
        int handled = 0;
        // These are the log positions of c1, c2 and c3 after the unchecked row is inserted.
        const int positions[] = {1, 3, 4};
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("c%1").arg(i + 1);
            if (results[i] == "OK") {
                expected += line(positions[i], path(name + ".wav"), "OK");
                ++handled;
            }
            // Unlike a cancel from the overwrite prompt, a Cancel seen at a pump writes "Operation
            // Cancelled." in place of that row's line.
            if (results[i] == "C") expected += QStringLiteral("Operation Cancelled.\r\n");
            // Nothing is processed after the Cancel.
            QCOMPARE(QFile::exists(path(name + ".l.wav")), results[i] == "OK");
        }
        // Only OK rows are counted; the cancelled row and any row after it are not.
        QCOMPARE(host.log, expected + closing(handled));
    }

    // Sources that fail: no output is added or left behind and existing outputs stay as they were.
    void failures_data() {
        // Each kind breaks the single row in a different way. For "missing" no f.wav is written at
        // all, and for "no-target" the output folder does not exist.
        QTest::addColumn<QString>("kind");
        QTest::newRow("source is mono now") << "mono";
        QTest::newRow("source has six channels") << "six";
        QTest::newRow("source is not a sound file") << "text";
        QTest::newRow("source is gone") << "missing";
        QTest::newRow("target folder is gone") << "no-target";
        QTest::newRow("disk full") << "full";
    }
    void failures() {
        QFETCH(QString, kind);
        const QByteArray old("existing left output");
        if (kind == "mono") QVERIFY(writeSound(path("f.wav"), monoWav(500)));
        if (kind == "six") {
            Sound six;
            six.channels = 6;
            six.samples = ramp(6, 300);
            QVERIFY(writeSound(path("f.wav"), six));
        }
        if (kind == "text") QVERIFY(writeBytes(path("f.wav"), "not a sound file at all"));
        if (kind == "no-target") QVERIFY(writeSound(path("f.wav"), stereoWav(500)));
        if (kind == "full") QVERIFY(writeSound(path("f.wav"), stereoWav(40000)));
        // A stale left output exists in every case. It must come through with the same bytes, and
        // this also means the overwrite question is asked and answered Yes before the failure.
        QVERIFY(writeBytes(path("f.l.wav"), old));
        SplitOptions options;
        options.rows = {row(folder_, "f.wav")};
        if (kind == "no-target") {
            options.toTargetFolder = true;
            options.targetFolder = folder_ + "/missing";
        }
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        std::optional<FileSizeLimit> full;
        // 40000 frames of 16-bit mono make 80 000 bytes of samples per output, which is over the
        // 65 536-byte limit. The split therefore fails partway through writing.
        if (kind == "full") full.emplace(64 * 1024);  // each output needs 80 000 bytes
        const BatchOutcome outcome = runSplitBatch(options, host, prompt, fixedClock());
        // The limit is lifted before the checks below read files back.
        full.reset();
        QCOMPARE(host.log, kHeader + line(1, path("f.wav"), "Failed") + closing(1));
        // A failed row adds nothing to newFolders.
        QVERIFY(outcome.newFolders.isEmpty());
        QCOMPARE(fileBytes(path("f.l.wav")), old);
        QVERIFY(!QFile::exists(path("f.r.wav")));
        QCOMPARE(folderEntries(folder_).filter(QStringLiteral(".part")), QStringList());
    }

    // A source whose LIST/INFO holds an empty field, or is empty itself, is a valid file: it splits,
    // and the fields that hold text are carried.
    void emptyInfoFields_data() {
        // The LIST chunk is built by hand so that its fields can be empty or a lone NUL, which
        // writeSound cannot express.
        QTest::addColumn<QString>("field");  // the empty one, or "" for an empty LIST INFO
        QTest::addColumn<int>("bodySize");   // 0, or 1 for a body of one NUL byte
        QTest::newRow("empty title") << "INAM" << 0;
        QTest::newRow("title of one NUL") << "INAM" << 1;
        QTest::newRow("empty comment") << "ICMT" << 0;
        QTest::newRow("comment of one NUL") << "ICMT" << 1;
        QTest::newRow("empty LIST INFO") << "" << 0;
    }
    void emptyInfoFields() {
        QFETCH(QString, field);
        QFETCH(int, bodySize);  // NOLINT(readability-identifier-naming): named through Qt's macro
        using namespace fixture;
        // The list starts with its "INFO" type. When field is empty nothing follows it, giving an
        // empty LIST INFO.
        Bytes list = text("INFO");
        if (!field.isEmpty()) {
            put_chunk(list, chunk(field.toStdString(), Bytes(static_cast<size_t>(bodySize), 0)), false);
            // A non-empty artist field, NUL-terminated, is written after the empty one. It shows
            // that fields holding text are still carried.
            put_chunk(list, chunk("IART", cat(text("Stage B"), Bytes{0})), false);
        }
        const std::vector<short> samples = ramp(2, 700, 7);
        Bytes data;
        // Interleaved ramp samples are written as 16-bit little-endian values, the byte order WAV
        // data uses.
        for (short sample : samples) put_le(data, static_cast<uint16_t>(sample), 2);
        write_file(path("e.wav").toStdString(), wav(2, 48000, 16, data, {chunk("LIST", list)}));

        SplitOptions options;
        options.rows = {row(folder_, "e.wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        runSplitBatch(options, host, prompt, fixedClock());
        QCOMPARE(host.log, kHeader + line(1, path("e.wav"), "OK") + closing(1));
        for (int channel : {0, 1}) {
            const QString out = path(channel == 0 ? "e.l.wav" : "e.r.wav");
            QCOMPARE(readSound(out).samples, channelOf(samples, 2, channel));
            SF_INFO info{};
            // The outputs are opened with libsndfile directly so that their string fields can be
            // read. sf_get_string returns null when a field is absent.
            SNDFILE* file = sf_open(out.toUtf8().constData(), SFM_READ, &info);
            QVERIFY(file);
            const char* artist = sf_get_string(file, SF_STR_ARTIST);
            const QString carried = artist ? QString::fromUtf8(artist) : QString();
            // Neither the empty field nor the NUL-only field may appear in the outputs as a title
            // or comment string.
            const bool untitled = !sf_get_string(file, SF_STR_TITLE) && !sf_get_string(file, SF_STR_COMMENT);
            sf_close(file);
            QCOMPARE(carried, field.isEmpty() ? QString() : QStringLiteral("Stage B"));
            QVERIFY(untitled);
        }
    }

    // Output names close to the longest a folder entry may have (255 bytes) still come out.
    void longNames() {
        // With 240 'n' characters, the output name "…n.l.wav" is 246 bytes, which is under the
        // 255-byte limit of a folder entry.
        const QString base = QString(240, u'n');
        const Sound s = stereoWav(600, 8);
        QVERIFY(writeSound(path(base + ".wav"), s));
        SplitOptions options;
        options.rows = {row(folder_, base + ".wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        runSplitBatch(options, host, prompt, fixedClock());
        QCOMPARE(host.log, kHeader + line(1, path(base + ".wav"), "OK") + closing(1));
        QCOMPARE(readSound(path(base + ".l.wav")).samples, channelOf(s.samples, 2, 0));
        QCOMPARE(readSound(path(base + ".r.wav")).samples, channelOf(s.samples, 2, 1));
        // Exactly three entries means the source and two outputs, with nothing left over.
        QCOMPARE(folderEntries(folder_).size(), 3);
    }

    // An output that replaces an existing file keeps that file's permissions.
    void replacedOutputKeepsItsPermissions() {
        QVERIFY(writeSound(path("p.wav"), stereoWav(300, 2)));
        QVERIFY(writeBytes(path("p.l.wav"), "older"));
        // The mode set here is owner read-write and group read, which is 0640.
        QVERIFY(QFile::setPermissions(path("p.l.wav"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        SplitOptions options;
        options.rows = {row(folder_, "p.wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        runSplitBatch(options, host, prompt, fixedClock());
        QCOMPARE(host.log, kHeader + line(1, path("p.wav"), "OK") + closing(1));
        // QFile::Permissions also carries the ReadUser-style flags for the current user, which
        // repeat the owner bits. Masking to the nine mode bits compares only the real file mode.
        const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                            QFile::ExeOther;
        QCOMPARE(QFile::permissions(path("p.l.wav")) & modeBits,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }

    // The split runs but completing the outputs fails when the context ends: "Failed", and the
    // existing output and the folder stay as they were.
    void contextEndFailureIsFailed() {
        QVERIFY(writeSound(path("e.wav"), stereoWav(500, 4)));
        const QByteArray old("existing left output");
        QVERIFY(writeBytes(path("e.l.wav"), old));
        SplitOptions options;
        options.rows = {row(folder_, "e.wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        BatchOutcome outcome;
        {
            // The failing hook lives only in this block, so it affects just this run. calls >= 1
            // proves that the run reached the step where outputs are completed.
            FailingContextEnd failing;
            outcome = runSplitBatch(options, host, prompt, fixedClock());
            QVERIFY(failing.calls >= 1);
        }
        QCOMPARE(host.log, kHeader + line(1, path("e.wav"), "Failed") + closing(1));
        QVERIFY(outcome.newFolders.isEmpty());
        QCOMPARE(fileBytes(path("e.l.wav")), old);
        // Only the source and the old left output remain: no right output and no partial file.
        QCOMPARE(folderEntries(folder_), (QStringList{"e.l.wav", "e.wav"}));
    }

    // An output that is a hard link to the source: the source keeps its content.
    void outputLinkedToSource() {
        const Sound s = stereoWav(700, 9);
        QVERIFY(writeSound(path("h.wav"), s));
        const QByteArray before = fileBytes(path("h.wav"));
        // A POSIX hard link makes h.l.wav share its contents with the source. Writing into that
        // existing file would change h.wav too.
        QVERIFY(::link(path("h.wav").toUtf8().constData(), path("h.l.wav").toUtf8().constData()) == 0);
        SplitOptions options;
        options.rows = {row(folder_, "h.wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        runSplitBatch(options, host, prompt, fixedClock());
        QCOMPARE(host.log, kHeader + line(1, path("h.wav"), "OK") + closing(1));
        // The source bytes are unchanged while h.l.wav now holds the left channel. So the output
        // replaced the linked entry instead of writing through it.
        QCOMPARE(fileBytes(path("h.wav")), before);
        QCOMPARE(readSound(path("h.l.wav")).samples, channelOf(s.samples, 2, 0));
    }
};

// Qt's test main without a GUI: it runs under QCoreApplication, which is enough for this file and
// locale work.
QTEST_GUILESS_MAIN(BatchSplitTest)
#include "batch_split_test.moc"
