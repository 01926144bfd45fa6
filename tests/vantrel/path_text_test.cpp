// The shared path and text procedures, the stored-number reading and the folder picker seam.
#include "common/batch_paths.h"
#include "common/number_text.h"
#include "common/path_text.h"
#include "scripted_prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class PathTextTest : public QObject {
    Q_OBJECT
private slots:
    // A '/' is appended unless the path already ends in '/'; an empty path gives "/", and a
    // trailing backslash is not taken as a separator.
    void withSeparator_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << "/home/audio"
                                << "/home/audio/";
        QTest::newRow("already closed") << "/home/audio/"
                                        << "/home/audio/";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("empty") << ""
                               << "/";
        QTest::newRow("backslash is no separator") << "a\\"
                                                   << "a\\/";
    }
    void withSeparator() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(batch_paths::withSeparator(path), expected);
    }

    void replaceText_data() {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        // Every occurrence is replaced, so a grouped number loses all its commas.
        QTest::newRow("grouped number") << ","
                                        << "1,234,567"
                                        << ""
                                        << "1234567";
        QTest::newRow("absent") << ","
                                << "1234"
                                << ""
                                << "1234";
        QTest::newRow("case-sensitive") << "A"
                                        << "aaa"
                                        << ""
                                        << "aaa";
        // Text formed by a replacement is searched again: "aabb" loses "ab" to become "ab", which
        // loses it again, leaving "".
        QTest::newRow("created text is searched again") << "ab"
                                                        << "aabb"
                                                        << ""
                                                        << "";
        QTest::newRow("longer replacement") << ","
                                            << "1,2"
                                            << ";;"
                                            << "1;;2";
        // An empty find and a replacement that contains the find would never run out of matches,
        // so both return the text unchanged.
        QTest::newRow("empty find ends at once") << ""
                                                 << "abc"
                                                 << "x"
                                                 << "abc";
        QTest::newRow("replacement holding find ends at once") << "a"
                                                               << "banana"
                                                               << "aa"
                                                               << "banana";
    }
    void replaceText() {
        QFETCH(QString, find);
        QFETCH(QString, text);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceText(find, text, replacement), expected);
    }

    // A number is readable only when the whole text, apart from surrounding blanks, is one finite
    // value.
    void storedNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "3200" << true << 3200.0;
        QTest::newRow("blanks") << "  42 " << true << 42.0;
        QTest::newRow("negative fraction") << "-12.5" << true << -12.5;
        // A single comma is read as the decimal point, while several commas make the text
        // unreadable.
        QTest::newRow("decimal comma") << "12,5" << true << 12.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("word") << "wide" << false << 0.0;
        QTest::newRow("trailing junk") << "12px" << false << 0.0;
        QTest::newRow("two commas") << "1,234,567" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("infinite") << "inf" << false << 0.0;
        // 1e999 exceeds the range of a double and is refused rather than read as infinite.
        QTest::newRow("overflow") << "1e999" << false << 0.0;
    }
    void storedNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const auto parsed = parseStoredNumber(text);
        QCOMPARE(parsed.has_value(), readable);
        if (readable) QCOMPARE(*parsed, value);
    }

    // The range is inclusive at both ends; a value outside it, or one too large such as 1e20,
    // gives no result.
    void storedIntegersKeepTheirRange() {
        QCOMPARE(parseStoredInteger("2", 0, 2).value_or(-9), 2LL);
        QCOMPARE(parseStoredInteger("3", 0, 2).value_or(-9), -9LL);
        QCOMPARE(parseStoredInteger("-1", -1, 2).value_or(-9), -1LL);
        // A fractional text is still accepted, reading as the integer 1.
        QCOMPARE(parseStoredInteger("1.4", 0, 2).value_or(-9), 1LL);
        QCOMPARE(parseStoredInteger("1e20", 0, 2).value_or(-9), -9LL);
    }

    void numbersAreWrittenInTheCLocale() {
        // German would write 12,5, so this default shows that output ignores the default locale;
        // it is set back to C at the end for later tests.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(formatStoredNumber(3200), QStringLiteral("3200"));
        QCOMPARE(formatStoredNumber(-15), QStringLiteral("-15"));
        QCOMPARE(formatStoredNumber(12.5), QStringLiteral("12.5"));
        QLocale::setDefault(QLocale::c());
    }

    void sizesAreGroupedInThrees() {
        QCOMPARE(formatGroupedSize(0, ','), QStringLiteral("0"));
        QCOMPARE(formatGroupedSize(999, ','), QStringLiteral("999"));
        // The separator is a parameter, so the same size can be written with ',' or '.'.
        QCOMPARE(formatGroupedSize(1234567, ','), QStringLiteral("1,234,567"));
        QCOMPARE(formatGroupedSize(9999, '.'), QStringLiteral("9.999"));
        // Long masters pass 4 GiB.
        QCOMPARE(formatGroupedSize(5368709120LL, ','), QStringLiteral("5,368,709,120"));
    }

    // BrowseForFolder goes through the installed prompter: the script supplies each answer in turn
    // and records the prompt kind and text.
    void folderPickerPassesPromptAndAnswer() {
        ScriptedPrompter script;
        script.folderAnswers.push_back(QStringLiteral("/tmp/chosen"));
        QCOMPARE(BrowseForFolder(QStringLiteral("Please select an output folder."), QStringLiteral("/tmp"), true),
                 QStringLiteral("/tmp/chosen"));
        QCOMPARE(script.records.size(), size_t(1));
        QCOMPARE(script.records[0].kind, PromptRecord::Folder);
        QCOMPARE(script.records[0].text, QStringLiteral("Please select an output folder."));
        // An empty answer, as from a cancelled pick, comes back as an empty path.
        script.folderAnswers.push_back(QString());
        QVERIFY(
            BrowseForFolder(QStringLiteral("Please select a folder for all audio files."), QString(), true).isEmpty());
        // No prompt arrived without a scripted answer.
        QCOMPARE(script.unexpected, 0);
    }

    void selectAllTextSelectsTheFocusedBox() {
        QWidget window;
        auto* box = new QLineEdit(QStringLiteral("/some/folder"), &window);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        // Waits for focus because window activation arrives asynchronously.
        QTRY_VERIFY(box->hasFocus());
        // Clears any selection made on focus, so the check below proves SelectAllText made it.
        box->deselect();
        SelectAllText();
        QCOMPARE(box->selectedText(), QStringLiteral("/some/folder"));
    }
};

QTEST_MAIN(PathTextTest)
#include "path_text_test.moc"
