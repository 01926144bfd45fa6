// The results window's layout at the default font and at one 1.5 times larger: every button has
// room for its caption, while the batch runs (Cancel beside a bar as wide as the bottom strip)
// and after it (Explore, Copy, Close), and the bottom strip never covers the log.
#include "batch/results_window.h"
#include "batch_harness.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace harness;

namespace {

// Why `button` lacks room for its caption, or an empty text.
QString roomProblem(const QPushButton* button) {
    QString caption = button->text();
    caption.remove(u'&');
    const int textWidth = button->fontMetrics().horizontalAdvance(caption);
    const QSize hint = button->sizeHint();
    if (button->width() < hint.width() || button->height() < hint.height() || button->width() <= textWidth)
        return QStringLiteral("%1: %2x%3, needs %4x%5")
            .arg(caption)
            .arg(button->width())
            .arg(button->height())
            .arg(hint.width())
            .arg(hint.height());
    return {};
}

// Records the layout at the first pump of the batch, when the status frame shows.
class MeasuredResults : public ResultsWindow {
public:
    using ResultsWindow::ResultsWindow;
    bool measured = false;
    QString cancelProblem;
    QRect log, strip, bar, cancel;
    void pumpEvents() override {
        ResultsWindow::pumpEvents();
        if (measured) return;
        measured = true;
        cancelProblem = roomProblem(CancelButton);
        log = ResultsBox->geometry();
        strip = StatusFrame->isVisible() ? StatusFrame->geometry() : QRect();
        bar = ProgBar->geometry();
        cancel = CancelButton->geometry();
    }
};

}  // namespace

class ResultsWindowLayoutTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QFont defaultFont;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        defaultFont = QApplication::font();
    }
    void cleanup() { QApplication::setFont(defaultFont); }

    void captionsFitAndTheStripStaysBelowTheLog_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font 1.5 times larger") << 1.5;
    }
    void captionsFitAndTheStripStaysBelowTheLog() {
        QFETCH(double, scale);
        QFont font = defaultFont;
        font.setPointSizeF(defaultFont.pointSizeF() * scale);
        QApplication::setFont(font);

        const QString folder = makeTestFolder(dir);
        QVERIFY(writeSound(folder + "/t.wav", stereoWav(200)));
        ResultsWindow::Setup setup;
        setup.snapshot.kind = BatchKind::Split;
        setup.snapshot.split.rows.push_back({folder, folder + "/t.wav", true});
        setup.clock = fixedClock();
        setup.overwritePrompt = std::make_shared<ScriptedOverwrite>();
        MeasuredResults window(std::move(setup), nullptr);
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return window.batchFinished(); }, 20000));

        QVERIFY(window.measured);
        QVERIFY2(window.cancelProblem.isEmpty(), qPrintable(window.cancelProblem));
        QVERIFY(window.strip.isValid());
        QVERIFY(!window.strip.intersects(window.log));
        QVERIFY(window.strip.top() > window.log.bottom());
        QCOMPARE(window.strip.left(), window.log.left());
        QCOMPARE(window.strip.width(), window.log.width());
        QCOMPARE(window.bar.left(), 0);
        QCOMPARE(window.cancel.right(), window.strip.width() - 1);
        QVERIFY(window.cancel.left() - window.bar.right() <= 24);

        for (const QPushButton* button : {window.ExploreButton, window.CopyButton, window.CloseButton}) {
            QVERIFY(button->isVisible());
            const QString problem = roomProblem(button);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QCOMPARE(window.ButtonFrame->geometry(), window.strip);
    }
};

QTEST_MAIN(ResultsWindowLayoutTest)
#include "results_window_layout_test.moc"
