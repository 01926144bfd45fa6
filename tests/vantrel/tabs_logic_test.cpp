// The tab logic that needs no window: naming example, scroll zones, output-name rules, Execute checks.
#include "main_window/atmos_tab_output_name.h"
#include "common/file_identity.h"
#include "main_window/execute_checks.h"
#include "main_window/join_tab_scroll_zone.h"
#include "main_window/split_tab_naming.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>

// Registering ScrollZone as a metatype lets QTest::addColumn and QFETCH carry the enum in data
// rows.
Q_DECLARE_METATYPE(ScrollZone)
Q_DECLARE_METATYPE(FocusTarget)

class TabsLogicTest : public QObject {
    Q_OBJECT
private slots:
    // Each separator entry is tested in both letter cases; the expected example puts the separator
    // and then l/r (or L/R) between "wavefile" and ".wav".
    void namingExample_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dot lower") << ". (Dot)" << false
                                   << "Examples---- Left: wavefile.l.wav ---- Right: wavefile.r.wav";
        QTest::newRow("dot upper") << ". (Dot)" << true
                                   << "Examples---- Left: wavefile.L.wav ---- Right: wavefile.R.wav";
        QTest::newRow("underscore lower")
            << "_ (Underscore)" << false << "Examples---- Left: wavefile_l.wav ---- Right: wavefile_r.wav";
        QTest::newRow("underscore upper")
            << "_ (Underscore)" << true << "Examples---- Left: wavefile_L.wav ---- Right: wavefile_R.wav";
        QTest::newRow("hyphen lower") << "- (Hyphen)" << false
                                      << "Examples---- Left: wavefile-l.wav ---- Right: wavefile-r.wav";
        QTest::newRow("hyphen upper") << "- (Hyphen)" << true
                                      << "Examples---- Left: wavefile-L.wav ---- Right: wavefile-R.wav";
    }
    void namingExample() {
        QFETCH(QString, entry);
        QFETCH(bool, upper);
        QFETCH(QString, expected);
        // The entry text goes through splitSeparatorOf first, so each row also checks that a list
        // label maps to its character: "_ (Underscore)" with upper set gives "wavefile_L.wav" and
        // "wavefile_R.wav".
        QCOMPARE(splitNamingExample(splitSeparatorOf(entry), upper), expected);
    }

    // The Up zone is y strictly between 0 and depth, and the Down zone is y strictly between
    // height minus depth and height. With height 200 and depth 30, Up covers 1 to 29 and Down
    // covers 171 to 199; anything else, including points off the list, is None.
    void scrollZone_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("depth");
        QTest::addColumn<ScrollZone>("expected");
        // Both edges of each zone are exclusive.
        QTest::newRow("at top edge") << 0 << 200 << 30 << ScrollZone::None;
        QTest::newRow("just inside top") << 1 << 200 << 30 << ScrollZone::Up;
        QTest::newRow("last of top zone") << 29 << 200 << 30 << ScrollZone::Up;
        QTest::newRow("at depth") << 30 << 200 << 30 << ScrollZone::None;
        QTest::newRow("middle") << 100 << 200 << 30 << ScrollZone::None;
        QTest::newRow("at height-depth") << 170 << 200 << 30 << ScrollZone::None;
        QTest::newRow("first of bottom zone") << 171 << 200 << 30 << ScrollZone::Down;
        QTest::newRow("last of bottom zone") << 199 << 200 << 30 << ScrollZone::Down;
        QTest::newRow("at bottom edge") << 200 << 200 << 30 << ScrollZone::None;
        QTest::newRow("above list") << -5 << 200 << 30 << ScrollZone::None;
        QTest::newRow("below list") << 250 << 200 << 30 << ScrollZone::None;
        // With height 40 and depth 30 the zones overlap: y 20 lies in both the top range (1 to 29)
        // and the bottom range (11 to 39). Up is expected, so the top zone is checked first. Row
        // 35 lies only in the bottom range.
        QTest::newRow("short list: top wins") << 20 << 40 << 30 << ScrollZone::Up;
        QTest::newRow("short list: bottom") << 35 << 40 << 30 << ScrollZone::Down;
    }
    void scrollZone() {
        QFETCH(int, y);
        QFETCH(int, height);
        QFETCH(int, depth);
        QFETCH(ScrollZone, expected);
        QCOMPARE(scrollZoneAt(y, height, depth), expected);
    }

    // Every ASCII letter and digit, the space, and the listed punctuation must pass. The QVERIFY2
    // message names the failing character, so the report shows which key broke.
    void outputNameKeys() {
        const QString allowed = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&'()-@^_`{}~";
        for (char32_t c : allowed.toUcs4()) QVERIFY2(isAllowedOutputNameKey(c), qPrintable(QString(QChar(c))));
        // Code 8 is the backspace control, which must pass; the other control codes tested (0, 3,
        // 127) are refused.
        QVERIFY(isAllowedOutputNameKey(8));
        // Refused keys include the dot, comma, path separators, wildcard and quote characters, and
        // the carriage return, newline and tab.
        const QString refused = ".,;=+[]\\/:*?\"<>|\r\n\t";
        for (char32_t c : refused.toUcs4()) QVERIFY2(!isAllowedOutputNameKey(c), qPrintable(QString(QChar(c))));
        QVERIFY(!isAllowedOutputNameKey(3));  // Ctrl+C
        QVERIFY(!isAllowedOutputNameKey(0));
        QVERIFY(!isAllowedOutputNameKey(127));  // Delete
    }

    // Letters of every script pass, with the marks some scripts write them with; everything else
    // beyond ASCII stays out, whatever it looks like.
    void outputNameKeysBeyondAscii_data() {
        // The code point is held as uint in the data table and cast to char32_t at the call.
        QTest::addColumn<uint>("code");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("e acute") << 0xE9u << true;
        QTest::newRow("sharp s") << 0xDFu << true;
        QTest::newRow("capital A grave") << 0xC0u << true;
        QTest::newRow("Cyrillic zhe") << 0x416u << true;
        QTest::newRow("Greek omega") << 0x3C9u << true;
        QTest::newRow("Arabic alef") << 0x627u << true;
        QTest::newRow("Hebrew alef") << 0x5D0u << true;
        QTest::newRow("CJK middle") << 0x4E2Du << true;
        QTest::newRow("hiragana a") << 0x3042u << true;
        // 0x20000 lies beyond the first plane, so the key check must take whole code points rather
        // than UTF-16 units.
        QTest::newRow("CJK beyond the first plane") << 0x20000u << true;
        QTest::newRow("Devanagari ha") << 0x939u << true;
        QTest::newRow("Devanagari vowel sign i") << 0x93Fu << true;
        QTest::newRow("combining acute") << 0x301u << true;
        QTest::newRow("no-break space") << 0xA0u << false;
        QTest::newRow("guillemet") << 0xABu << false;
        QTest::newRow("em dash") << 0x2014u << false;
        QTest::newRow("curly quote") << 0x2019u << false;
        QTest::newRow("fullwidth solidus") << 0xFF0Fu << false;
        QTest::newRow("division slash") << 0x2215u << false;
        // Digits of other scripts are refused, even though ASCII digits pass.
        QTest::newRow("Arabic-Indic three") << 0x663u << false;
        QTest::newRow("superscript two") << 0xB2u << false;
        QTest::newRow("zero-width space") << 0x200Bu << false;
        QTest::newRow("line separator") << 0x2028u << false;
        QTest::newRow("emoji") << 0x1F600u << false;
        QTest::newRow("C1 control") << 0x85u << false;
    }
    void outputNameKeysBeyondAscii() {
        QFETCH(uint, code);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedOutputNameKey(static_cast<char32_t>(code)), allowed);
    }

    // Only ".", "..", names containing a slash and names containing a NUL count as unsafe. "...",
    // a leading dot and the empty name are accepted.
    void safeOutputName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "Mix - Stems" << true;
        QTest::newRow("empty after trim") << "" << true;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("three dots") << "..." << true;
        QTest::newRow("leading dot") << ".hidden" << true;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("climb") << "../x" << false;
        // The NUL is added as a QChar because a string literal would end at it; the result is the
        // three characters a, NUL, b.
        QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
    }
    void safeOutputName() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeOutputName(name), safe);
    }

    // atmosOutputPath trims the name, joins it to the folder with exactly one slash, and appends
    // ".wav". A name of only blanks is not refused here and yields "/audio/.wav".
    void outputPath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("separator added") << "/audio/out"
                                         << "Mix"
                                         << "/audio/out/Mix.wav";
        QTest::newRow("no second separator") << "/audio/out/"
                                             << "Mix"
                                             << "/audio/out/Mix.wav";
        QTest::newRow("blanks trimmed") << "/audio"
                                        << "  Take 1  "
                                        << "/audio/Take 1.wav";
        QTest::newRow("blanks only") << "/audio"
                                     << "   "
                                     << "/audio/.wav";
    }
    void outputPath() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(atmosOutputPath(folder, name), expected);
    }

    // Results 0 and 4 both report success with the file's path in the text. Every other value
    // tried, including negative and large ones, gives the same error text and title.
    void muxReports() {
        for (int result : {0, 4}) {
            const MuxReport report = muxReport(result, "/o/x.wav");
            QVERIFY(report.success);
            QCOMPARE(report.text, QString("Output File /o/x.wav Created."));
            QCOMPARE(report.title, QString("Success!"));
        }
        for (int result : {1, 2, 3, -1, 5, 99}) {
            const MuxReport report = muxReport(result, "/o/x.wav");
            QVERIFY(!report.success);
            QCOMPARE(report.text, QString("There was an error creating the output file."));
            QCOMPARE(report.title, QString("Output File Error"));
        }
    }

    void sameExistingFile() {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.wav");
        // The temporary stream writes one byte and closes at the end of this statement, so a.wav
        // exists before the checks below.
        std::ofstream(a.toStdString()) << "x";
        QVERIFY(sameFile(a, a));
        QVERIFY(sameFile(a, dir.path() + "/./a.wav"));
        QVERIFY(!sameFile(a, dir.filePath("b.wav")));
        // A file that does not exist yet is one file however its path is spelled.
        QVERIFY(sameFile(dir.filePath("b.wav"), dir.path() + "/./b.wav"));
        QVERIFY(!sameFile(dir.filePath("b.wav"), dir.filePath("c.wav")));
        // An empty path never matches, even against a file that exists.
        QVERIFY(!sameFile(QString(), a));
    }

    // The count is inserted into fixed wording, and a newline puts the question on its own line.
    void confirmations() {
        QCOMPARE(splitConfirmationText(3),
                 QString("You are about to replicate the selected 3 file(s) into separate Left and Right channels to "
                         "the target folder(s).\nAre you sure you wish to proceed?"));
        QCOMPARE(joinConfirmationText(12),
                 QString("You are about to join the 12 paired Left and Right channel files into combined stereo files "
                         "to the target folder(s).\nAre you sure you wish to proceed?"));
    }
};

// QTEST_GUILESS_MAIN runs these checks without a GUI application, since none of them builds a
// window.
QTEST_GUILESS_MAIN(TabsLogicTest)
#include "tabs_logic_test.moc"
