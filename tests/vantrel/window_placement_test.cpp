// A stored window position whose title bar would be on no screen is moved onto the primary screen
// at start-up; a position a person can still reach stays as it was.
#include "main_window/main_window.h"
#include "main_window/window_placement.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {

// Title bar height handed to reachablePosition for every data row.
constexpr int kTitle = 24;
const QSize kWindow(1067, 700);
// Three screen layouts: kLaptop at the origin is the one passed as primary, kRightMonitor touches
// its right edge, and kLeftMonitor sits at negative x to its left.
const QRect kLaptop(0, 0, 1920, 1080);
const QRect kRightMonitor(1920, 0, 2560, 1440);
const QRect kLeftMonitor(-1280, 0, 1280, 1024);

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;

private slots:
    // Created once before the first test and kept for the whole run.
    void initTestCase() { sandbox_ = std::make_unique<SettingsSandbox>(); }

    // Each row gives a stored top-left, the window size, the screens present and the top-left
    // expected back.
    void reachablePosition_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("placed");
        const QList<QRect> laptop{kLaptop};
        const QList<QRect> three{kLaptop, kRightMonitor, kLeftMonitor};
        QTest::newRow("on the screen") << QPoint(37, 53) << kWindow << laptop << QPoint(37, 53);
        QTest::newRow("on a second monitor") << QPoint(3000, 900) << kWindow << three << QPoint(3000, 900);
        QTest::newRow("on a monitor left of the primary")
            << QPoint(-1000, 100) << kWindow << three << QPoint(-1000, 100);
        QTest::newRow("across two monitors") << QPoint(1800, 300) << kWindow << three << QPoint(1800, 300);
        // At 1700 the title bar still has 1920 - 1700 = 220 pixels on the screen, so the position
        // is kept.
        QTest::newRow("mostly off the right edge, title bar grip left")
            << QPoint(1700, 300) << kWindow << laptop << QPoint(1700, 300);
        // With only the laptop left, the window is moved so it fits entirely: 1920 - 1067 = 853
        // and 1080 - 700 = 380.
        QTest::newRow("second monitor removed") << QPoint(3000, 900) << kWindow << laptop << QPoint(853, 380);
        QTest::newRow("far left") << QPoint(-2000, 300) << kWindow << laptop << QPoint(0, 300);
        QTest::newRow("above the top") << QPoint(100, -400) << kWindow << laptop << QPoint(100, 0);
        // A title bar starting 13 pixels above the top is pulled down to y 0; x is untouched.
        QTest::newRow("title bar half above the top") << QPoint(100, -13) << kWindow << laptop << QPoint(100, 0);
        QTest::newRow("title bar below the bottom") << QPoint(100, 1070) << kWindow << laptop << QPoint(100, 380);
        // At 1850 only 70 pixels of title bar remain on screen, and the window is moved to x 853
        // like a stranded one.
        QTest::newRow("only a sliver of title bar on the right")
            << QPoint(1850, 200) << kWindow << laptop << QPoint(853, 200);
        // A window wider and taller than the screen cannot fit, so it goes to the primary's
        // top-left corner rather than a negative clamp (1920 - 2000).
        QTest::newRow("larger than the screen, off it")
            << QPoint(3000, 2000) << QSize(2000, 1200) << laptop << QPoint(0, 0);
        // Kept at negative x because its title bar still crosses the screen.
        QTest::newRow("larger than the screen, on it")
            << QPoint(-50, 10) << QSize(2000, 1200) << laptop << QPoint(-50, 10);
    }
    void reachablePosition() {
        QFETCH(QPoint, stored);
        QFETCH(QSize, size);
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, placed);
        QCOMPARE(::reachablePosition(QRect(stored, size), kTitle, screens, kLaptop), placed);
    }

    // Start-up: a position stored far beyond the right edge comes back onto the primary screen.
    void startUpMovesAStrandedWindow() {
        // Empties the store so no position saved by an earlier test is read.
        SettingsSandbox::clearStore();
        ScriptedPrompter prompts;
        auto window = std::make_unique<MainWindow>();
        // The stored values are twips, so pixel positions are converted and rounded to whole
        // numbers; 20000 pixels lies beyond every screen.
        SettingsSandbox::seed("WINDOW/Left", QString::number(std::lround(window->pixelsToTwipsX(20000))));
        SettingsSandbox::seed("WINDOW/Top", QString::number(std::lround(window->pixelsToTwipsY(15))));
        // Form_Load calls this hook, so a no-op keeps the modal About box from blocking start-up.
        window->setAboutHook([](QWidget*) {});
        window->Form_Load();
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        QVERIFY(frame.left() >= primary.left());
        QVERIFY(frame.left() < primary.right() - 100);
        // The reachable top of 15 pixels is kept as it was.
        QCOMPARE(frame.top(), primary.top() + 15);
        // The left edge is pulled in until the frame's right edge meets the primary's right edge,
        // but never past its left edge: 1920 wide with a 1067 frame gives 853.
        QCOMPARE(frame.left(), std::max(primary.left(), primary.left() + primary.width() - frame.width()));
        // The position it was moved to is the one saved.
        window->close();
        // Closing saves the corrected left, not the 20000 that was seeded.
        QCOMPARE(SettingsSandbox::storedValues().value("WINDOW/Left"),
                 QString::number(std::lround(window->pixelsToTwipsX(frame.left()))));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
