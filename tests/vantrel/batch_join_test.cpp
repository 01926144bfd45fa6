// Whole Join batches against the real talvorn on generated files: names, the pair checks, the
// overwrite flow, backups, the broadcast record and Cancel timing.
#include "batch/batch_run.h"
#include "batch/join_batch.h"
#include "batch_harness.h"
#include "chunk_builder.h"
#include "common/talvorn_probe.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <unistd.h>

using namespace harness;

namespace {

// The ruler is forty '=' signs ending in CRLF; it closes the header and, once more, the whole log,
// so every expected log below is kHeader, then blocks, then kRuler.
const QString kRuler = QString(40, u'=') + QStringLiteral("\r\n");
// The log every batch writes first, as runJoinBatch makes it under fixedClock(): a title line with
// the clock's time, then the ruler; the tests compare it byte for byte.
const QString kHeader = QStringLiteral("Join Audio Files - 7 Mar 2024 at 09:05 pm\r\n") + kRuler;
// Each log line ends in CR LF, and the expected texts below are built with it so that a lone LF
// anywhere would fail the comparison.
const QString kEol = QStringLiteral("\r\n");

// One pair's block in the log, built by block(); i is the pair's number counted from 1, and result
// is the text of its Result line ("OK", "Failed", "Skipped" or a mismatch text).
struct Block {
    int i;
    QString left, right, output, result;
    // An empty string here means the line is left out, not written empty.
    QString leftBackup, rightBackup;  // "(Backup: " lines under Left: / Right:
};

// The block's lines come in a fixed order: File, Left, an optional backup line, Right, an optional
// backup line, Joining as, Result. For example, {1, "/a/L.wav", "/a/R.wav", "/a/O.wav", "OK", {},
// {}} gives "File 1", "Left: /a/L.wav", "Right: /a/R.wav", "Joining as: /a/O.wav", "Result: OK",
// each ending in CRLF.
QString block(const Block& b) {
    QString s = "File " + QString::number(b.i) + kEol + "Left: " + b.left + kEol;
    if (!b.leftBackup.isEmpty()) s += "(Backup: " + b.leftBackup + ")" + kEol;
    s += "Right: " + b.right + kEol;
    if (!b.rightBackup.isEmpty()) s += "(Backup: " + b.rightBackup + ")" + kEol;
    return s + "Joining as: " + b.output + kEol + "Result: " + b.result + kEol;
}

// An existence callback for joinOutputNames that reports no path as existing, so the names it
// returns carry no backup path; combinedNames checks exactly that.
bool notThere(const QString&) { return false; }

// Every sample of a file libsndfile opens by name, interleaved.
std::vector<double> doubleSamples(const QString& path) {
    // Zeroed first: libsndfile reads its format field on SFM_READ and expects it cleared for
    // anything but raw files.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    // A file libsndfile cannot open gives an empty vector, which then fails any comparison with
    // the expected samples instead of crashing the test.
    if (!file) return {};
    // One double for each sample of each channel: frames × channels.
    std::vector<double> samples(static_cast<size_t>(info.frames * info.channels));
    // Cut to what sf_readf_double actually returned, so a short read leaves no trailing zeros that
    // could match expected zeros by chance.
    samples.resize(static_cast<size_t>(sf_readf_double(file, samples.data(), info.frames) * info.channels));
    sf_close(file);
    return samples;
}

}  // namespace

// Qt Test runs init() before each slot, so every test starts in a fresh, empty folder inside dir_
// and sees only the files it writes itself; folderEntries() checks rely on that.
class BatchJoinTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Set by init() before each test, inside dir_; every path() below is built under it.
    QString folder_;

    // Joins a bare file name onto the test folder with a '/', the form the batch writes into its
    // log.
    QString path(const QString& name) const { return folder_ + u'/' + name; }

private slots:
    // Runs before each test function; a test fails here before touching files if the temporary
    // directory could not be made.
    void init() {
        QVERIFY(dir_.isValid());
        folder_ = harness::makeTestFolder(dir_);
        QVERIFY(QDir(folder_).exists());
    }

    // Each row pins one case of the combined name, with default options and paths that need not
    // exist. The output keeps the left file's folder and extension and ends in "_L+R". Matching
    // markers on both sides are dropped; otherwise both bases are joined with '+'. Asterisk
    // suffixes and mixed letter case are not taken as markers.
    void combinedNames_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("output");
        QTest::newRow("underscore markers") << "/a/Drums_L.wav"
                                            << "/a/Drums_R.wav"
                                            << "/a/Drums_L+R.wav";
        QTest::newRow("dot markers aiff") << "/a/Vox.l.aif"
                                          << "/a/Vox.r.aif"
                                          << "/a/Vox_L+R.aif";
        QTest::newRow("different names") << "/a/Kick.wav"
                                         << "/a/Snare.wav"
                                         << "/a/Kick+Snare_L+R.wav";
        QTest::newRow("markers but other stems") << "/a/Gtr_L.wav"
                                                 << "/a/Bass_R.wav"
                                                 << "/a/Gtr_L+Bass_R_L+R.wav";
        QTest::newRow("same name other folder") << "/a/Mix.wav"
                                                << "/b/Mix.wav"
                                                << "/a/Mix_L+R.wav";
        QTest::newRow("empty suffix counts") << "/a/X.wav"
                                             << "/a/Xab.wav"
                                             << "/a/X_L+R.wav";
        QTest::newRow("hyphen markers mixed case") << "/a/Pad-L.wav"
                                                   << "/a/Pad-r.wav"
                                                   << "/a/Pad_L+R.wav";
        QTest::newRow("only one marker") << "/a/Bus.l.wav"
                                         << "/a/Busxy.wav"
                                         << "/a/Bus_L+R.wav";
        QTest::newRow("letter case counts") << "/a/take_L.wav"
                                            << "/a/Take_R.wav"
                                            << "/a/take_L+Take_R_L+R.wav";
        QTest::newRow("extension from the left") << "/a/Vox.l.WAV"
                                                 << "/a/Vox.r.wav"
                                                 << "/a/Vox_L+R.WAV";
        QTest::newRow("asterisk suffixes are no markers") << "/a/Pad l*.wav"
                                                          << "/a/Pad r*.wav"
                                                          << "/a/Pad l*+Pad r*_L+R.wav";
        QTest::newRow("asterisk-dot suffix is no marker") << "/a/Hat*..wav"
                                                          << "/a/Hat**.wav"
                                                          << "/a/Hat*.+Hat**_L+R.wav";
        // The 118-character stem plus "_Lzzz" is a 123-character base. Cut to 120, it becomes stem
        // + "_L", putting the marker at characters 119 and 120. The right side becomes stem +
        // "_R", so the markers match and the output is stem + "_L+R".
        const QString stem(118, u'a');
        QTest::newRow("120 characters: markers at 119 and 120") << "/a/" + stem + "_Lzzz.wav"
                                                                << "/a/" + stem + "_Ryyy.wav"
                                                                << "/a/" + stem + "_L+R.wav";
        // Both bases are 121 characters and differ only in the last one; cut to 120 they are
        // equal, so the output is that common base with "_L+R", not a '+' join.
        QTest::newRow("120 characters: equal after the cut") << "/a/" + QString(120, u'b') + "1.wav"
                                                             << "/a/" + QString(120, u'b') + "2.wav"
                                                             << "/a/" + QString(120, u'b') + "_L+R.wav";
    }
    // Only the output path is compared. Because notThere() reports nothing existing, every row
    // must also come back with no backup path.
    void combinedNames() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, output);
        JoinOptions options;
        const JoinNames names = joinOutputNames(left, right, options, notThere);
        QCOMPARE(names.outputPath, output);
        QVERIFY(names.backupPath.isEmpty());
    }

    // From the rows, name is 0 for the left name, 1 for the right name and 2 for the combined
    // name. Destination is 0 for the left folder, 1 for the right folder and 2 for targetFolder.
    // The backup inserts ".orig" before the extension, keeping its case ("Bass.orig.AIF"). A
    // combined name gets no backup even when a file is at the output path.
    void namedOutputs_data() {
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("backup");  // when a file is at the output path
        QTest::newRow("left name, left folder") << 0 << 0 << "/l/Vox.wav"
                                                << "/l/Vox.orig.wav";
        QTest::newRow("left name, right folder") << 0 << 1 << "/r/Vox.wav"
                                                 << "/r/Vox.orig.wav";
        QTest::newRow("left name, target") << 0 << 2 << "/t/Vox.wav"
                                           << "/t/Vox.orig.wav";
        QTest::newRow("right name, right folder") << 1 << 1 << "/r/Bass.AIF"
                                                  << "/r/Bass.orig.AIF";
        QTest::newRow("right name, left folder") << 1 << 0 << "/l/Bass.AIF"
                                                 << "/l/Bass.orig.AIF";
        QTest::newRow("combined, left folder") << 2 << 0 << "/l/Vox+Bass_L+R.wav"
                                               << "";
    }
    void namedOutputs() {
        QFETCH(int, name);
        QFETCH(int, destination);
        QFETCH(QString, output);
        QFETCH(QString, backup);
        JoinOptions options;
        options.name = static_cast<JoinNameOption>(name);
        options.destination = static_cast<JoinDestination>(destination);
        options.targetFolder = "/t";
        // The callback here reports every path as existing, so a backup path appears wherever the
        // name option allows one; the combined-name row shows it still stays empty.
        const JoinNames names =
            joinOutputNames("/l/Vox.wav", "/r/Bass.AIF", options, [](const QString&) { return true; });
        QCOMPARE(names.outputPath, output);
        QCOMPARE(names.backupPath, backup);
    }

    // The rows fix the order of the checks, since each mismatching row also differs in later
    // fields: bit depth, then frame size, then file size, then left mono, then right mono, then
    // sample rate. An empty result means the pair agrees.
    void pairChecks_data() {
        // bits, block_align, data_length, channels, samplerate[, 4 GiB units the whole data size adds]
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QList<int>>("right");
        QTest::addColumn<QString>("result");
        QTest::newRow("equal") << QList<int>{16, 2, 1000, 1, 48000} << QList<int>{16, 2, 1000, 1, 48000} << "";
        QTest::newRow("bit depth before everything")
            << QList<int>{16, 2, 1000, 2, 48000} << QList<int>{24, 3, 1500, 2, 44100} << "Bit depth mismatch";
        QTest::newRow("frame size") << QList<int>{16, 2, 1000, 1, 48000} << QList<int>{16, 4, 900, 2, 44100}
                                    << "Frame size mismatch";
        QTest::newRow("file size") << QList<int>{16, 2, 1000, 1, 48000} << QList<int>{16, 2, 900, 1, 44100}
                                   << "File size mismatch";
        // Both data_length values are 1000, so the low 32 bits agree. Only the extra 4 GiB unit on
        // the right differs, and the result is still a file size mismatch, so the whole size is
        // what gets compared.
        QTest::newRow("file size 4 GiB apart")
            << QList<int>{16, 2, 1000, 1, 48000} << QList<int>{16, 2, 1000, 1, 48000, 1} << "File size mismatch";
        QTest::newRow("both above 4 GiB")
            << QList<int>{16, 2, 1000, 1, 48000, 2} << QList<int>{16, 2, 1000, 1, 48000, 2} << "";
        QTest::newRow("left not mono") << QList<int>{16, 4, 1000, 2, 48000} << QList<int>{16, 4, 1000, 2, 44100}
                                       << "Left channel file is not mono";
        QTest::newRow("right not mono") << QList<int>{16, 2, 1000, 1, 48000} << QList<int>{16, 2, 1000, 2, 44100}
                                        << "Right channel file is not mono";
        QTest::newRow("sample rate") << QList<int>{16, 2, 1000, 1, 48000} << QList<int>{16, 2, 1000, 1, 44100}
                                     << "Sample rate mismatch";
    }
    void pairChecks() {
        QFETCH(QList<int>, left);
        QFETCH(QList<int>, right);
        QFETCH(QString, result);
        // Builds a probe result from a row. dataSize is data_length plus the optional sixth value
        // shifted up 32 bits; for example, {16, 2, 1000, 1, 48000, 1} gives 1000 + 4294967296 =
        // 4294968296.
        const auto record = [](const QList<int>& v) {
            ProbeRecord r;
            r.opened = true;
            r.bits = v[0];
            r.block_align = v[1];
            r.data_length = static_cast<uint32_t>(v[2]);
            r.dataSize = r.data_length + (v.size() > 5 ? uint64_t(v[5]) << 32 : 0);
            r.channels = v[3];
            r.samplerate = v[4];
            return r;
        };
        // joinPairMismatch returns the mismatch text the log would show, or an empty string when
        // the two records agree.
        QCOMPARE(joinPairMismatch(record(left), record(right)), result);
    }

    // Real files whose depths agree: the encodings must agree too, or the joined file (in the right
    // input's encoding) would change the left input's samples. A refused pair leaves no output.
    void sampleFormats_data() {
        // Each row writes two real files in the given libsndfile formats. The expected result is
        // either "OK" or the text of a refusal.
        QTest::addColumn<QString>("leftName");
        QTest::addColumn<int>("leftFormat");
        QTest::addColumn<QString>("rightName");
        QTest::addColumn<int>("rightFormat");
        QTest::addColumn<QString>("result");
        // Every refused row has equal bit counts but a different encoding (int versus float,
        // mu-law versus A-law, unsigned versus signed, PCM versus DWVW), and each is still
        // reported as a bit depth mismatch.
        const QString mismatch = QStringLiteral("Bit depth mismatch");
        QTest::newRow("32-bit int, 32-bit float") << "A.wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_32) << "B.wav"
                                                  << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << mismatch;
        QTest::newRow("32-bit float, 32-bit int") << "A.wav" << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << "B.wav"
                                                  << (SF_FORMAT_WAV | SF_FORMAT_PCM_32) << mismatch;
        QTest::newRow("mu-law, A-law") << "A.wav" << (SF_FORMAT_WAV | SF_FORMAT_ULAW) << "B.wav"
                                       << (SF_FORMAT_WAV | SF_FORMAT_ALAW) << mismatch;
        QTest::newRow("unsigned 8-bit, signed 8-bit") << "A.wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << "B.aif"
                                                      << (SF_FORMAT_AIFF | SF_FORMAT_PCM_S8) << mismatch;
        QTest::newRow("24-bit PCM, 24-bit DWVW") << "A.aif" << (SF_FORMAT_AIFF | SF_FORMAT_PCM_24) << "B.aif"
                                                 << (SF_FORMAT_AIFF | SF_FORMAT_DWVW_24) << mismatch;
        // The left file is written as RF64, and its first four bytes are overwritten with "BW64"
        // further down, before the batch runs.
        QTest::newRow("BW64 mu-law, A-law")
            << "A.wav" << (SF_FORMAT_RF64 | SF_FORMAT_ULAW) << "B.wav" << (SF_FORMAT_WAV | SF_FORMAT_ALAW) << mismatch;
        QTest::newRow("32-bit float both")
            << "A.wav" << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << "B.wav" << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << "OK";
        QTest::newRow("A-law both") << "A.wav" << (SF_FORMAT_WAV | SF_FORMAT_ALAW) << "B.wav"
                                    << (SF_FORMAT_WAV | SF_FORMAT_ALAW) << "OK";
        QTest::newRow("24-bit WAV, 24-bit AIFF")
            << "A.wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << "B.aif" << (SF_FORMAT_AIFF | SF_FORMAT_PCM_24) << "OK";
        QTest::newRow("BW64, WAV") << "A.wav" << (SF_FORMAT_RF64 | SF_FORMAT_PCM_16) << "B.wav"
                                   << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << "OK";
    }
    void sampleFormats() {
        QFETCH(QString, leftName);   // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(int, leftFormat);     // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(QString, rightName);  // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(int, rightFormat);    // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(QString, result);
        // Two mono inputs of 2400 frames with different seeds, so a swapped or repeated channel
        // would show in the comparison.
        Sound left = monoWav(2400, 1), right = monoWav(2400, 2);
        left.format = leftFormat;
        right.format = rightFormat;
        QVERIFY(writeSound(path(leftName), left));
        QVERIFY(writeSound(path(rightName), right));
        // What libsndfile reads from each input, before the RF64 fixture is renamed BW64 (the same
        // layout under a name libsndfile does not know).
        const std::vector<double> leftIn = doubleSamples(path(leftName)), rightIn = doubleSamples(path(rightName));
        // Only an RF64 left file is patched. Opening ReadWrite keeps the file's length, and the
        // write replaces just its first four bytes, the RIFF-style ID at offset 0.
        if ((leftFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) {
            QFile file(path(leftName));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write("BW64", 4), 4);
        }
        // Taken after the patch, so the checks below prove the batch left both inputs byte for
        // byte as the job found them.
        const QByteArray leftBefore = fileBytes(path(leftName)), rightBefore = fileBytes(path(rightName));

        JoinOptions options;
        options.leftPaths = {path(leftName)};
        options.rightPaths = {path(rightName)};
        RecordingHost host;
        ScriptedOverwrite prompt;
        runJoinBatch(options, host, prompt, fixedClock());
        // None of these names has markers, so the output is the combined "A+B_L+R" with the left
        // file's extension, which may be .aif.
        const QString output = path("A+B_L+R." + leftName.section(u'.', -1));
        // The result column goes straight into the Result line; a refused pair still logs its
        // block, with the output name it would have used.
        QCOMPARE(host.log, kHeader + block({1, path(leftName), path(rightName), output, result, {}, {}}) + kRuler);
        QCOMPARE(fileBytes(path(leftName)), leftBefore);
        QCOMPARE(fileBytes(path(rightName)), rightBefore);
        // A refused pair leaves only the two inputs in the folder: no output and no .part
        // temporary.
        if (result != "OK") {
            QCOMPARE(folderEntries(folder_), (QStringList{leftName, rightName}));
            return;
        }
        // Every sample as it was: doubles hold every integer sample up to 32 bits and every float.
        std::vector<double> expected;
        // Builds the expected stereo frames, left then right for each frame, from what libsndfile
        // read from the inputs before the run.
        for (size_t i = 0; i < leftIn.size() && i < rightIn.size(); ++i)
            expected.insert(expected.end(), {leftIn[i], rightIn[i]});
        // Two channels × 2400 frames = 4800 samples; a shorter read of either input would fail
        // here rather than in the comparison below.
        QCOMPARE(expected.size(), size_t{2 * 2400});
        QCOMPARE(doubleSamples(output), expected);
    }

    // Three left rows and two right rows, one pair failing a check, outputs with the combined name.
    void wholeBatch() {
        Sound l1 = monoWav(2000, 1), r1 = monoWav(2000, 2);
        l1.bext = broadcastRecord("left take", "Vantrel tests");
        r1.bext = broadcastRecord("right take", "Vantrel tests");
        QVERIFY(writeSound(path("Drums_L.wav"), l1));
        QVERIFY(writeSound(path("Drums_R.wav"), r1));
        // Kick stays 16-bit while Snare is written 24-bit, which makes the second pair fail the
        // bit depth check.
        QVERIFY(writeSound(path("Kick.wav"), monoWav(1000, 3)));
        Sound snare = monoWav(1000, 4);
        snare.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        QVERIFY(writeSound(path("Snare.wav"), snare));
        // Extra.wav is a third left file with no right partner. The batch pairs rows by position,
        // so only two blocks are logged and the progress range is 2, not 3.
        QVERIFY(writeSound(path("Extra.wav"), monoWav(1000, 5)));

        JoinOptions options;
        options.leftPaths = {path("Drums_L.wav"), path("Kick.wav"), path("Extra.wav")};
        options.rightPaths = {path("Drums_R.wav"), path("Snare.wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        // The outcome is kept for its newFolders list, checked below.
        const BatchOutcome outcome = runJoinBatch(options, host, prompt, fixedClock());
        QCOMPARE(host.log,
                 kHeader + block({1, path("Drums_L.wav"), path("Drums_R.wav"), path("Drums_L+R.wav"), "OK", {}, {}}) +
                     block({2,
                            path("Kick.wav"),
                            path("Snare.wav"),
                            path("Kick+Snare_L+R.wav"),
                            "Bit depth mismatch",
                            {},
                            {}}) +
                     kRuler);
        // The progress maximum is the number of pairs, and progress is set once per pair, after it
        // ends.
        QCOMPARE(host.maximum, 2);
        QCOMPARE(host.progress, (std::vector<int>{1, 2}));
        QCOMPARE(host.pumps, 4);  // header, each block, closing line
        // Only the folder that received a joined file is listed, with a trailing '/'; the refused
        // pair adds nothing.
        QCOMPARE(outcome.newFolders, QStringList{folder_ + u'/'});
        const ReadSound out = readSound(path("Drums_L+R.wav"));
        QVERIFY(out.opened);
        QCOMPARE(out.info.channels, 2);
        // The joined file holds the left samples on channel 1 and the right samples on channel 2,
        // frame by frame.
        QCOMPARE(out.samples, interleave(l1.samples, r1.samples));
        // The joined file carries the left input's broadcast record (the timecode option's default).
        QVERIFY(out.bext);
        // Both inputs carry a record, and the output's description is the left one's; that is what
        // the default timecode option gives.
        QCOMPARE(QByteArray(out.bext->description), QByteArray("left take"));
        QVERIFY(!QFile::exists(path("Kick+Snare_L+R.wav")));
        // Neither the written pair nor the refused one leaves a .part temporary behind.
        QCOMPARE(folderEntries(folder_).filter(QStringLiteral(".part")), QStringList());
    }

    // "Keep Timecode Information from...": a joined WAV carries the broadcast record of the input
    // the option names (read from that input whatever copy stands in for it in the job), none when
    // that input has none, and an AIFF output none at all.
    void timecodeFromTheNamedInput_data() {
        // Each row chooses which input's broadcast record to keep, whether each input has one, the
        // left file's type, the name option, and whose record the output should carry.
        QTest::addColumn<int>("timecode");  // 0 left, 1 right
        QTest::addColumn<bool>("leftHasOne");
        QTest::addColumn<bool>("rightHasOne");
        QTest::addColumn<QString>("leftName");
        QTest::addColumn<int>("name");  // ChannelNameOption; the output goes to the left folder
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");  // whose record the output carries, or "none"
        QTest::newRow("left") << 0 << true << true << "Vox.wav" << 2 << "Vox+Bass_L+R.wav"
                              << "left";
        QTest::newRow("right") << 1 << true << true << "Vox.wav" << 2 << "Vox+Bass_L+R.wav"
                               << "right";
        QTest::newRow("left has none") << 0 << false << true << "Vox.wav" << 2 << "Vox+Bass_L+R.wav"
                                       << "none";
        QTest::newRow("right has none") << 1 << true << false << "Vox.wav" << 2 << "Vox+Bass_L+R.wav"
                                        << "none";
        QTest::newRow("aiff output") << 1 << false << true << "Vox.aif" << 2 << "Vox+Bass_L+R.aif"
                                     << "none";
        // The output replaces the left input, which the job reads from its .orig copy.
        QTest::newRow("left from its backup") << 0 << true << true << "Vox.wav" << 0 << "Vox.wav"
                                              << "left";
        QTest::newRow("right beside a backup") << 1 << true << true << "Vox.wav" << 0 << "Vox.wav"
                                               << "right";
        QTest::newRow("backup of one without") << 0 << false << true << "Vox.wav" << 0 << "Vox.wav"
                                               << "none";
    }
    void timecodeFromTheNamedInput() {
        QFETCH(int, timecode);
        QFETCH(bool, leftHasOne);   // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(bool, rightHasOne);  // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(QString, leftName);  // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(int, name);
        QFETCH(QString, output);
        QFETCH(QString, expected);
        // Builds a record whose description and originator are the same text. It sets a time
        // reference and a coding history line of its own, so the left and right records can be
        // told apart field by field.
        const auto record = [](const char* description, uint32_t low, uint32_t high, const char* history) {
            SF_BROADCAST_INFO b = broadcastRecord(description, description);
            b.time_reference_low = low;
            b.time_reference_high = high;
            // strncpy pads the rest of coding_history with zeros, and coding_history_size is set
            // to the text's length so libsndfile writes just that line.
            std::strncpy(b.coding_history, history, sizeof b.coding_history);
            b.coding_history_size = static_cast<uint32_t>(std::strlen(history));
            return b;
        };
        Sound left = monoWav(900, 1), right = monoWav(900, 2);
        // The output takes the left file's extension, so an .aif left makes an AIFF output; per
        // the rows, that output carries no record at all.
        if (leftName.endsWith(".aif")) left.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
        if (leftHasOne) left.bext = record("left take", 172800000u, 0u, "A=PCM,F=48000,W=16,M=mono,T=left\r\n");
        // The right record's high word is 1, so a copy that kept only time_reference_low would
        // fail the comparison below.
        if (rightHasOne) right.bext = record("right take", 17u, 1u, "A=PCM,F=48000,W=16,M=mono,T=right\r\n");
        QVERIFY(writeSound(path(leftName), left));
        QVERIFY(writeSound(path("Bass.wav"), right));

        JoinOptions options;
        options.leftPaths = {path(leftName)};
        options.rightPaths = {path("Bass.wav")};
        options.name = static_cast<JoinNameOption>(name);
        options.timecode = static_cast<JoinTimecode>(timecode);
        RecordingHost host;
        ScriptedOverwrite prompt;
        // In the name-0 rows the output is Vox.wav, the left input itself, so one overwrite
        // question is asked; the other rows never use this answer.
        prompt.answers = {OverwriteAnswer::Yes};
        runJoinBatch(options, host, prompt, fixedClock());
        // The log is printed on failure, so a refused pair shows its result text instead of just a
        // failed check.
        QVERIFY2(host.log.contains("Result: OK\r\n"), qPrintable(host.log));

        const ReadSound out = readSound(path(output));
        QVERIFY(out.opened);
        QCOMPARE(out.samples, interleave(left.samples, right.samples));
        if (expected == "none") {
            QVERIFY(!out.bext);
            return;
        }
        QVERIFY(out.bext);
        // What the named input holds, as libsndfile reads it back.
        const std::optional<SF_BROADCAST_INFO> held =
            readSound(expected == "left" ? path(leftName) : path("Bass.wav")).bext;
        QVERIFY(held);
        const SF_BROADCAST_INFO& want = *held;
        QCOMPARE(QByteArray(out.bext->description), QByteArray(want.description));
        QCOMPARE(QByteArray(out.bext->originator), QByteArray(want.originator));
        QCOMPARE(out.bext->time_reference_low, want.time_reference_low);
        QCOMPARE(out.bext->time_reference_high, want.time_reference_high);
        // coding_history need not end in a terminator, so its length is bounded by the array's
        // size with qstrnlen.
        const auto history = [](const SF_BROADCAST_INFO& b) {
            return QByteArray(b.coding_history,
                              static_cast<qsizetype>(qstrnlen(b.coding_history, sizeof b.coding_history)));
        };
        // libsndfile adds a line of its own for the file it writes.
        QVERIFY2(history(*out.bext).startsWith(history(want)), history(*out.bext).constData());
        // The named input's own history begins with its T= line, which confirms the record came
        // from the input the option names and not the other one.
        QVERIFY(history(want).startsWith(expected == "left" ? "A=PCM,F=48000,W=16,M=mono,T=left\r\n"
                                                            : "A=PCM,F=48000,W=16,M=mono,T=right\r\n"));
    }

    // The row names give the mapping for OverwriteAnswer: 0 is Yes, 1 is Yes to All, 2 is No and 3
    // is Cancel. A "-" result means the pair logs no block at all.
    void overwriteFlow_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("results");  // per pair; "-" = no block
        QTest::newRow("yes yes") << QList<int>{0, 0} << QStringList{"OK", "OK"};
        QTest::newRow("yes to all") << QList<int>{1} << QStringList{"OK", "OK"};
        QTest::newRow("no yes") << QList<int>{2, 0} << QStringList{"Skipped", "OK"};
        QTest::newRow("yes cancel") << QList<int>{0, 3} << QStringList{"OK", "-"};
        QTest::newRow("cancel") << QList<int>{3} << QStringList{"-", "-"};
    }
    void overwriteFlow() {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, results);
        // Every output path already holds these bytes. A skipped or cancelled pair must leave them
        // as they are.
        const QByteArray old("an older joined file");
        JoinOptions options;
        for (int i = 1; i <= 2; ++i) {
            QVERIFY(writeSound(path(QStringLiteral("p%1_L.wav").arg(i)), monoWav(600, i)));
            QVERIFY(writeSound(path(QStringLiteral("p%1_R.wav").arg(i)), monoWav(600, i + 10)));
            QVERIFY(writeBytes(path(QStringLiteral("p%1_L+R.wav").arg(i)), old));
            options.leftPaths.push_back(path(QStringLiteral("p%1_L.wav").arg(i)));
            options.rightPaths.push_back(path(QStringLiteral("p%1_R.wav").arg(i)));
        }
        RecordingHost host;
        ScriptedOverwrite prompt;
        for (int a : answers) prompt.answers.push_back(static_cast<OverwriteAnswer>(a));
        runJoinBatch(options, host, prompt, fixedClock());
        // The prompt had no question beyond its scripted answers. With Yes to All, one answer
        // covers both pairs, so only one message is counted.
        QCOMPARE(prompt.unexpected, 0);
        QCOMPARE(prompt.messages.size(), answers.size());
        // The first question names the first pair's output path, with a CRLF blank line before the
        // question itself.
        QCOMPARE(prompt.messages.first(),
                 "The file " + path("p1_L+R.wav") + " already exists.\r\n\r\nDo you wish to overwrite it?");
        QString expected = kHeader;
        for (int i = 1; i <= 2; ++i) {
            const QString out = path(QStringLiteral("p%1_L+R.wav").arg(i));
            if (results[i - 1] != "-")
                expected += block({i,
                                   path(QStringLiteral("p%1_L.wav").arg(i)),
                                   path(QStringLiteral("p%1_R.wav").arg(i)),
                                   out,
                                   results[i - 1],
                                   {},
                                   {}});
            // An OK pair holds ramps seeded i and i + 10. A "Skipped" or "-" pair still holds the
            // old bytes.
            if (results[i - 1] == "OK")
                QCOMPARE(readSound(out).samples, interleave(ramp(1, 600, i), ramp(1, 600, i + 10)));
            else
                QCOMPARE(fileBytes(out), old);
        }
        // After Cancel, no block is logged for that pair or any later one; the log goes straight
        // to the closing ruler.
        QCOMPARE(host.log, expected + kRuler);
    }

    // The input whose name the output takes is saved as .orig; the job reads the copy.
    // name option × destination × job result.
    void backups_data() {
        // 2 name options × 3 destinations × ok or failing gives 12 rows; the combined name is left
        // out because it never gets a backup.
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("jobFails");
        for (int name : {0, 1})
            for (int destination : {0, 1, 2})
                for (bool fails : {false, true})
                    QTest::addRow("name %d dest %d %s", name, destination, fails ? "failing" : "ok")
                        << name << destination << fails;
    }
    void backups() {
        QFETCH(int, name);
        QFETCH(int, destination);
        QFETCH(bool, jobFails);  // NOLINT(readability-identifier-naming): named through Qt's macro
        // Three separate folders, so each destination puts the output somewhere other than the
        // inputs, except where it lands on the named input's own folder.
        const QString lf = folder_ + "/left", rf = folder_ + "/right", tf = folder_ + "/target";
        for (const QString& f : {lf, rf, tf}) QVERIFY(QDir().mkpath(f));
        const Sound left = monoWav(900, 1), right = monoWav(900, 2);
        const QString leftPath = lf + "/Vox.wav", rightPath = rf + "/Bass.wav";
        QVERIFY(writeSound(leftPath, left));
        QVERIFY(writeSound(rightPath, right));
        // Destination 0 is the left folder, 1 is the right folder and 2 is targetFolder, matching
        // options.destination below.
        const QString outFolder = destination == 0 ? lf : destination == 1 ? rf : tf;
        const QString outName = name == 0 ? "Vox" : "Bass";
        const QString output = outFolder + "/" + outName + ".wav";
        const QString backup = outFolder + "/" + outName + ".orig.wav";
        // A file is at the output path: the named input itself, or another file.
        const QByteArray other("a file in the way");
        // When the output is not an input (for example Vox to the right folder, /right/Vox.wav),
        // another file is put there. That way an overwrite question, and a backup, always arise.
        if (!QFile::exists(output)) QVERIFY(writeBytes(output, other));
        const QByteArray outputBefore = fileBytes(output);
        const QByteArray leftBefore = fileBytes(leftPath), rightBefore = fileBytes(rightPath);
        // A folder where the backup goes makes the last step of the job fail.
        if (jobFails) QVERIFY(QDir().mkpath(backup));

        JoinOptions options;
        options.leftPaths = {leftPath};
        options.rightPaths = {rightPath};
        options.name = static_cast<JoinNameOption>(name);
        options.destination = static_cast<JoinDestination>(destination);
        options.targetFolder = tf;
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        runJoinBatch(options, host, prompt, fixedClock());

        // The result is "Failed" only because of the folder at the backup path; everything else
        // about the pair is valid.
        const QString result = jobFails ? "Failed" : "OK";
        // The backup line goes under Left: when the output is in the left folder, and under Right:
        // when it is in the right folder. It is left out for the target folder, although a backup
        // is made there too.
        QCOMPARE(host.log, kHeader +
                               block({1, leftPath, rightPath, output, result, destination == 0 ? backup : QString(),
                                      destination == 1 ? backup : QString()}) +
                               kRuler);
        if (jobFails) {
            // Nothing changed: the output, both inputs, no backup file.
            QCOMPARE(fileBytes(output), outputBefore);
            // The folder that blocked the backup is still a folder; no file replaced it.
            QVERIFY(QFileInfo(backup).isDir());
        } else {
            QCOMPARE(readSound(output).samples, interleave(left.samples, right.samples));
            // The backup holds the input the output replaced, or else the named input.
            const bool replacedAnInput = output == leftPath || output == rightPath;
            const QByteArray expectedBackup = replacedAnInput ? outputBefore : (name == 0 ? leftBefore : rightBefore);
            QCOMPARE(fileBytes(backup), expectedBackup);
        }
        // An input the output did not replace must keep its bytes, whether or not the job failed.
        if (output != leftPath) QCOMPARE(fileBytes(leftPath), leftBefore);
        if (output != rightPath) QCOMPARE(fileBytes(rightPath), rightBefore);
        // No folder is left with a .part temporary, on success or on failure.
        for (const QString& f : {lf, rf, tf}) QCOMPARE(folderEntries(f).filter(".part"), QStringList());
    }

    // The job itself fails (the disk fills while the output is written) where the output takes the
    // left input's name: the left input keeps its content and no backup is left.
    void diskFullDuringTheJob() {
        const Sound left = monoWav(20000, 1), right = monoWav(20000, 2);  // 40 000 bytes of samples each
        QVERIFY(writeSound(path("Vox.wav"), left));
        QVERIFY(writeSound(path("Bass.wav"), right));
        const QByteArray leftBefore = fileBytes(path("Vox.wav"));
        JoinOptions options;
        options.leftPaths = {path("Vox.wav")};
        options.rightPaths = {path("Bass.wav")};
        options.name = JoinNameOption::LeftName;
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        {
            // The limit is in force only inside this block, so reading the files back afterwards
            // is not limited.
            FileSizeLimit full(rlim_t{64} * 1024);  // the backup fits, the joined file does not
            runJoinBatch(options, host, prompt, fixedClock());
        }
        // The backup is still named in the failed block: it was planned and then taken back.
        QCOMPARE(
            host.log,
            kHeader +
                block({1, path("Vox.wav"), path("Bass.wav"), path("Vox.wav"), "Failed", path("Vox.orig.wav"), {}}) +
                kRuler);
        QCOMPARE(fileBytes(path("Vox.wav")), leftBefore);
        // Only the two inputs remain: Vox.orig.wav was removed and no .part file was left.
        QCOMPARE(folderEntries(folder_), (QStringList{"Bass.wav", "Vox.wav"}));
    }

    // Two long names give a combined name of 249 characters (two bases cut to 120): it is written.
    void longCombinedName() {
        // Bases of 130 characters, different on each side, so there are no markers and both are
        // cut to 120.
        const QString leftBase = QString(130, u'a'), rightBase = QString(130, u'b');
        const Sound l = monoWav(700, 1), r = monoWav(700, 2);
        QVERIFY(writeSound(path(leftBase + ".wav"), l));
        QVERIFY(writeSound(path(rightBase + ".wav"), r));
        JoinOptions options;
        options.leftPaths = {path(leftBase + ".wav")};
        options.rightPaths = {path(rightBase + ".wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        runJoinBatch(options, host, prompt, fixedClock());
        // 120 + 1 ('+') + 120 + 4 ("_L+R") + 4 (".wav") = 249 characters.
        const QString output = path(leftBase.left(120) + "+" + rightBase.left(120) + "_L+R.wav");
        QCOMPARE(
            host.log,
            kHeader + block({1, path(leftBase + ".wav"), path(rightBase + ".wav"), output, "OK", {}, {}}) + kRuler);
        QCOMPARE(readSound(output).samples, interleave(l.samples, r.samples));
        // The two inputs plus the joined file, with no temporaries or backup.
        QCOMPARE(folderEntries(folder_).size(), 3);
    }

    // A combined name that names an input (a base of 122 characters cut to 120 ends in a marker):
    // there is no backup for a combined name, so the pair fails and the input keeps its content.
    void combinedNameThatIsAnInput() {
        // stem + "_L+R" is a 122-character base. Cut to 120 it is stem + "_L", and the right base
        // stem + "_R" matches it, so the combined name is stem + "_L+R.wav", the left input's own
        // path.
        const QString stem = QString(118, u'x');
        QVERIFY(writeSound(path(stem + "_L+R.wav"), monoWav(600, 1)));
        QVERIFY(writeSound(path(stem + "_R.wav"), monoWav(600, 2)));
        const QByteArray leftBefore = fileBytes(path(stem + "_L+R.wav"));
        JoinOptions options;
        options.leftPaths = {path(stem + "_L+R.wav")};
        options.rightPaths = {path(stem + "_R.wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        runJoinBatch(options, host, prompt, fixedClock());
        // The one overwrite question is still asked, because a file is at the output path; the
        // pair fails after it is answered Yes.
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(
            host.log,
            kHeader +
                block({1, path(stem + "_L+R.wav"), path(stem + "_R.wav"), path(stem + "_L+R.wav"), "Failed", {}, {}}) +
                kRuler);
        // The left input, which the output would have replaced, keeps its content, and no backup
        // or temporary is added.
        QCOMPARE(fileBytes(path(stem + "_L+R.wav")), leftBefore);
        QCOMPARE(folderEntries(folder_).size(), 2);
    }

    // The join runs but completing the output fails when the context ends, where the output takes
    // the left input's name: "Failed", the left input keeps its content and no backup is left.
    void contextEndFailureIsFailed() {
        QVERIFY(writeSound(path("Vox.wav"), monoWav(800, 1)));
        QVERIFY(writeSound(path("Bass.wav"), monoWav(800, 2)));
        const QByteArray leftBefore = fileBytes(path("Vox.wav"));
        JoinOptions options;
        options.leftPaths = {path("Vox.wav")};
        options.rightPaths = {path("Bass.wav")};
        options.name = JoinNameOption::LeftName;
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        BatchOutcome outcome;
        {
            // The failure is injected only while failing is in scope, and calls ≥ 1 shows the
            // batch did reach that step.
            FailingContextEnd failing;
            outcome = runJoinBatch(options, host, prompt, fixedClock());
            QVERIFY(failing.calls >= 1);
        }
        QCOMPARE(
            host.log,
            kHeader +
                block({1, path("Vox.wav"), path("Bass.wav"), path("Vox.wav"), "Failed", path("Vox.orig.wav"), {}}) +
                kRuler);
        // A pair that failed adds no folder to newFolders.
        QVERIFY(outcome.newFolders.isEmpty());
        QCOMPARE(fileBytes(path("Vox.wav")), leftBefore);
        QCOMPARE(folderEntries(folder_), (QStringList{"Bass.wav", "Vox.wav"}));
    }

    // The backup path is an input: making the backup would destroy it, so the pair fails untouched.
    void backupPathIsAnInput() {
        // Vox.orig.wav is both the right input and the backup path of a left-name output in this
        // folder.
        QVERIFY(writeSound(path("Vox.wav"), monoWav(500, 1)));
        QVERIFY(writeSound(path("Vox.orig.wav"), monoWav(500, 2)));
        const QByteArray left = fileBytes(path("Vox.wav")), right = fileBytes(path("Vox.orig.wav"));
        JoinOptions options;
        options.leftPaths = {path("Vox.wav")};
        options.rightPaths = {path("Vox.orig.wav")};
        options.name = JoinNameOption::LeftName;
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        runJoinBatch(options, host, prompt, fixedClock());
        QCOMPARE(
            host.log,
            kHeader +
                block({1, path("Vox.wav"), path("Vox.orig.wav"), path("Vox.wav"), "Failed", path("Vox.orig.wav"), {}}) +
                kRuler);
        // Both inputs are byte for byte unchanged, including the one at the backup path.
        QCOMPARE(fileBytes(path("Vox.wav")), left);
        QCOMPARE(fileBytes(path("Vox.orig.wav")), right);
    }

    // The output takes the left name in the right folder, where the right file has that name: the
    // right input is the one replaced, so it is the one backed up and read from the copy.
    void outputReplacesTheOtherInput() {
        // Both inputs are named Mix.wav in different folders, so a left-name output in the right
        // folder lands on the right input.
        QVERIFY(QDir().mkpath(folder_ + "/l"));
        QVERIFY(QDir().mkpath(folder_ + "/r"));
        const Sound left = monoWav(400, 1), right = monoWav(400, 2);
        QVERIFY(writeSound(folder_ + "/l/Mix.wav", left));
        QVERIFY(writeSound(folder_ + "/r/Mix.wav", right));
        const QByteArray rightBefore = fileBytes(folder_ + "/r/Mix.wav");
        JoinOptions options;
        options.leftPaths = {folder_ + "/l/Mix.wav"};
        options.rightPaths = {folder_ + "/r/Mix.wav"};
        options.name = JoinNameOption::LeftName;
        options.destination = JoinDestination::RightFolder;
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        const BatchOutcome outcome = runJoinBatch(options, host, prompt, fixedClock());
        QVERIFY(host.log.contains("Result: OK\r\n"));
        QCOMPARE(readSound(folder_ + "/r/Mix.wav").samples, interleave(left.samples, right.samples));
        // The backup is of the right input, the file replaced, and the joined data above was read
        // from that copy.
        QCOMPARE(fileBytes(folder_ + "/r/Mix.orig.wav"), rightBefore);
        // The right folder is listed because it received the joined file.
        QCOMPARE(outcome.newFolders, QStringList{folder_ + "/r/"});
    }

    // Probes that fail give "Failed" before any copy or job, not a mismatch text.
    void probeFailures_data() {
        // Which input is not a sound file: the left, the right or both.
        QTest::addColumn<QString>("broken");
        QTest::newRow("left unreadable") << "left";
        QTest::newRow("right unreadable") << "right";
        QTest::newRow("both unreadable") << "both";
    }
    void probeFailures() {
        QFETCH(QString, broken);
        const QString leftPath = path("Vox.wav"), rightPath = path("Bass.wav");
        // Plain text under a .wav name, which the probe cannot open as sound.
        if (broken == "left" || broken == "both")
            QVERIFY(writeBytes(leftPath, "text, not sound"));
        else
            QVERIFY(writeSound(leftPath, monoWav(300)));
        if (broken == "right" || broken == "both")
            QVERIFY(writeBytes(rightPath, "text, not sound"));
        else
            QVERIFY(writeSound(rightPath, monoWav(300)));
        JoinOptions options;
        options.leftPaths = {leftPath};
        options.rightPaths = {rightPath};
        options.name = JoinNameOption::LeftName;
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        runJoinBatch(options, host, prompt, fixedClock());
        // The block still names the output and its planned backup, with "Failed" and no mismatch
        // text.
        QCOMPARE(host.log,
                 kHeader + block({1, leftPath, rightPath, leftPath, "Failed", path("Vox.orig.wav"), {}}) + kRuler);
        // No backup was made, since the failure comes before any copy.
        QVERIFY(!QFile::exists(path("Vox.orig.wav")));
        QCOMPARE(folderEntries(folder_), (QStringList{"Bass.wav", "Vox.wav"}));
    }

    // A pair confirmed and then failing a check leaves every file untouched.
    void checkFailsAfterConfirmation() {
        // Same bit depth and length, different sample rates: the pair passes every check before
        // the sample rate one.
        QVERIFY(writeSound(path("A.wav"), monoWav(300, 1)));
        Sound b = monoWav(300, 2);
        b.samplerate = 44100;
        QVERIFY(writeSound(path("B.wav"), b));
        const QByteArray before = fileBytes(path("A.wav"));
        JoinOptions options;
        options.leftPaths = {path("A.wav")};
        options.rightPaths = {path("B.wav")};
        options.name = JoinNameOption::LeftName;
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::Yes};
        runJoinBatch(options, host, prompt, fixedClock());
        // The mismatch text is logged after the overwrite of A.wav was confirmed, and A.wav is
        // left unchanged.
        QVERIFY(host.log.contains("Result: Sample rate mismatch\r\n"));
        QCOMPARE(fileBytes(path("A.wav")), before);
        QCOMPARE(folderEntries(folder_), (QStringList{"A.wav", "B.wav"}));
    }

    // Data sizes exactly 4 GiB apart agree in the low 32 bits, all that the probe gives; the whole
    // sizes decide. The large file is an RF64 file whose data is a hole: only its header takes space.
    void dataSizesFourGiBApart() {
        // kLarge = 2000 + 4294967296 = 4294969296 bytes of data, which has the same low 32 bits as
        // kSmall.
        constexpr uint64_t kSmall = 2000;
        constexpr uint64_t kLarge = kSmall + (uint64_t{1} << 32);
        // An RF64 header whose ds64 chunk gives the data size as kLarge and the sample count as
        // kLarge / 2. The data chunk's own 32-bit size is 0xFFFFFFFF, so readers must take the
        // size from ds64.
        const fixture::Bytes header = fixture::rf64({fixture::chunk("ds64", fixture::ds64_body(0, kLarge, kLarge / 2)),
                                                     fixture::chunk("fmt ", fixture::fmt_body(1, 48000, 16)),
                                                     fixture::chunk_lying("data", {}, 0xFFFFFFFFu)});
        fixture::Bytes patched = header;
        // The RIFF size counts everything after the first 8 bytes: header.size() − 8 + kLarge.
        const uint64_t riffSize = header.size() - 8 + kLarge;
        // The RIFF size is written little-endian into bytes 20–27: 12 bytes of RF64 header, then
        // ds64's 8-byte chunk header, then this field.
        for (std::size_t b = 0; b < 8; ++b)
            patched[20 + b] = static_cast<uint8_t>(riffSize >> (8 * b));  // ds64's RIFF size
        fixture::write_file(path("Big_L.wav").toStdString(), patched);
        // Extending the file with truncate adds kLarge bytes of hole after the header, so the file
        // has its full length without the disk space.
        QCOMPARE(::truncate(path("Big_L.wav").toUtf8().constData(), static_cast<off_t>(header.size() + kLarge)), 0);
        // 1000 frames of 16-bit mono is 2000 bytes of data, matching kSmall.
        QVERIFY(writeSound(path("Big_R.wav"), monoWav(static_cast<int>(kSmall / 2), 2)));

        const ProbeRecord large = probeSoundFile(path("Big_L.wav"));
        const ProbeRecord small = probeSoundFile(path("Big_R.wav"));
        QVERIFY(large.opened && small.opened);
        // The probe's 32-bit data_length is the same for both files; only dataSize tells them
        // apart.
        QCOMPARE(large.data_length, small.data_length);
        QCOMPARE(large.dataSize, kLarge);
        QCOMPARE(small.dataSize, kSmall);

        JoinOptions options;
        options.leftPaths = {path("Big_L.wav")};
        options.rightPaths = {path("Big_R.wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        runJoinBatch(options, host, prompt, fixedClock());
        QCOMPARE(
            host.log,
            kHeader +
                block({1, path("Big_L.wav"), path("Big_R.wav"), path("Big_L+R.wav"), "File size mismatch", {}, {}}) +
                kRuler);
        // The refused pair writes nothing, so only the two inputs are in the folder.
        QCOMPARE(folderEntries(folder_), (QStringList{"Big_L.wav", "Big_R.wav"}));
    }

    // Cancel is set from the host's pump callback at the given pump number. At pump 0 nothing
    // runs; at pump 1 the first pair still ends OK; at pump 3 all three pairs have already ended.
    void cancelTiming_data() {
        QTest::addColumn<int>("cancelAtPump");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("before the first pair") << 0 << QStringList{"C", "-", "-"};
        QTest::newRow("during the first pair") << 1 << QStringList{"OK", "C", "-"};
        QTest::newRow("during the last pair") << 3 << QStringList{"OK", "OK", "OK"};
    }
    void cancelTiming() {
        QFETCH(int, cancelAtPump);  // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(QStringList, results);
        JoinOptions options;
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(writeSound(path(QStringLiteral("c%1.l.wav").arg(i)), monoWav(300, i)));
            QVERIFY(writeSound(path(QStringLiteral("c%1.r.wav").arg(i)), monoWav(300, i + 5)));
            options.leftPaths.push_back(path(QStringLiteral("c%1.l.wav").arg(i)));
            options.rightPaths.push_back(path(QStringLiteral("c%1.r.wav").arg(i)));
        }
        RecordingHost host;
        // The callback flips the host's cancel flag once, at the chosen pump; cancelRequested()
        // then stays true for the rest of the batch.
        host.onPump = [cancelAtPump](int pump, RecordingHost& h) {
            if (pump == cancelAtPump) h.cancel = true;
        };
        ScriptedOverwrite prompt;
        runJoinBatch(options, host, prompt, fixedClock());
        QString expected = kHeader;
        for (int i = 1; i <= 3; ++i) {
            const QString out = path(QStringLiteral("c%1_L+R.wav").arg(i));
            if (results[i - 1] == "OK")
                expected += block({i,
                                   path(QStringLiteral("c%1.l.wav").arg(i)),
                                   path(QStringLiteral("c%1.r.wav").arg(i)),
                                   out,
                                   "OK",
                                   {},
                                   {}});
            // A cancelled pair logs the cancel line instead of a block, and no later pair logs
            // anything before the ruler.
            if (results[i - 1] == "C") expected += "Operation Cancelled.\r\n";
            // An output exists only for pairs that ended OK; a cancelled or never-reached pair
            // writes none.
            QCOMPARE(QFile::exists(out), results[i - 1] == "OK");
        }
        QCOMPARE(host.log, expected + kRuler);
    }
};

// Builds a main() with a QCoreApplication, with no GUI, that runs every private slot above.
QTEST_GUILESS_MAIN(BatchJoinTest)
#include "batch_join_test.moc"
