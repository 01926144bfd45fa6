// The results window's layout at the default font and at one 1.5 times larger: every button has
// room for its caption, while the batch runs (Cancel beside a bar as wide as the bottom strip)
// and after it (Explore, Copy, Close), and the bottom strip never covers the log.
#include "batch/results_window.h"
#include "batch_harness.h"
#include "controls.h"
#include "layout_checks.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;

class ResultsWindowLayoutTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QFont defaultFont_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        defaultFont_ = QApplication::font();
    }
    void cleanup() { QApplication::setFont(defaultFont_); }

    void captionsFitAndTheStripStaysBelowTheLog_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font 1.5 times larger") << 1.5;
    }
    void captionsFitAndTheStripStaysBelowTheLog() {
        QFETCH(double, scale);
        QFont font = defaultFont_;
        font.setPointSizeF(defaultFont_.pointSizeF() * scale);
        QApplication::setFont(font);
        const QStringList problems = resultsWindowLayoutProblems(makeTestFolder(dir_));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(ResultsWindowLayoutTest)
#include "results_window_layout_test.moc"
