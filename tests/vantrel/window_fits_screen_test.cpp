// Every window on a 1920 x 1080 screen at scale factor 2 (960 x 540 to the program), at the default
// font and at one half as large again: it opens within the screen's room and cannot be made larger
// than it by its least size, Execute and Exit stay in view, every caption keeps the room its text
// needs (the pages scroll to show what the screen cannot), and the results window's bottom strip
// never covers the log.
#include "batch/about_box.h"
#include "batch/match_dialog.h"
#include "batch/overwrite_dialog.h"
#include "batch/results_window.h"
#include "controls.h"
#include "layout_checks.h"
#include "main_window/main_window.h"
#include "offscreen_screen.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Why a shown top-level window does not keep to its screen, or an empty text.
QString outsideTheScreen(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window)) return QStringLiteral("never shown");
    const QRect available = window.screen()->availableGeometry();
    const QSize room = available.size().shrunkBy(window.windowHandle()->frameMargins());
    const auto text = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    const QString name = window.objectName() + u' ';
    if (!available.contains(window.frameGeometry()))
        return name + QStringLiteral("lies outside the screen: frame at %1,%2 %3")
                          .arg(window.frameGeometry().x())
                          .arg(window.frameGeometry().y())
                          .arg(text(window.frameGeometry().size()));
    for (const QSize least : {window.minimumSize(), window.minimumSizeHint()})
        if (least.width() > room.width() || least.height() > room.height())
            return name + QStringLiteral("needs at least %1, the screen has room for %2").arg(text(least), text(room));
    return {};
}

}  // namespace

class WindowFitsScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;
    QTemporaryDir dir_;

    static void fontScales() {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font 1.5 times larger") << 1.5;
    }

private slots:
    void initTestCase() {
        sandbox_ = std::make_unique<SettingsSandbox>();
        QVERIFY(dir_.isValid());
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(960, 540));
    }
    void init() { SettingsSandbox::clearStore(); }

    void mainWindowKeepsToTheScreen_data() { fontScales(); }
    void mainWindowKeepsToTheScreen() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        ScriptedPrompter prompts;
        const auto window = startedWindow();
        const QString outside = outsideTheScreen(*window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        // Nothing the window may be shrunk to hides Execute or Exit.
        const QSize start = window->size();
        for (const QSize size : {start, QSize(100, 100)}) {
            window->resize(size);
            settle();
            for (const char* name : {"ExecuteButton", "ExitButton"}) {
                const auto* button = control<QPushButton>(*window, name);
                QVERIFY(button->isVisible());
                QVERIFY2(window->rect().contains(QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())),
                         name);
            }
        }
        window->resize(start);
        settle();

        // Too small a screen for the pages: they scroll, and every caption keeps its room.
        auto* pages = window->findChild<QScrollArea*>();
        QVERIFY(pages);
        const QSize least = control<QFrame>(*window, "MainFrame")->minimumSizeHint();
        const QSize shown = pages->viewport()->size();
        QVERIFY(least.width() > shown.width() || least.height() > shown.height());
        QVERIFY(pages->horizontalScrollBar()->maximum() >= least.width() - shown.width());
        QVERIFY(pages->verticalScrollBar()->maximum() >= least.height() - shown.height());
        // The band above the tab strip gives up its room before the pages scroll down.
        const int band = control<QTabWidget>(*window, "MainTab")->y();
        QVERIFY(band < window->twipsToPixelsY(390));
        QVERIFY(pages->verticalScrollBar()->maximum() == 0 || band == 0);
        const QStringList problems = crampedOnEveryTab(*window, true);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

        // Scrolling brings every control of every page into view.
        auto* tabs = control<QTabWidget>(*window, "MainTab");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            settle();
            for (QWidget* widget : actionFrame(*window, static_cast<std::size_t>(tab))->findChildren<QWidget*>()) {
                if (!widget->isVisible() || widget->width() > shown.width() || widget->height() > shown.height())
                    continue;
                // The whole control, not only a text box's cursor, which ensureWidgetVisible shows.
                const QPoint centre = widget->mapTo(pages->widget(), widget->rect().center());
                pages->ensureVisible(centre.x(), centre.y(), widget->width() / 2 + 1, widget->height() / 2 + 1);
                settle();
                const QRect inView(widget->mapTo(pages->viewport(), QPoint(0, 0)), widget->size());
                QVERIFY2(pages->viewport()->rect().contains(inView), qPrintable(describe(widget)));
            }
        }
        QVERIFY(prompts.records.empty());
    }

    void dialogsKeepToTheScreen_data() { fontScales(); }
    void dialogsKeepToTheScreen() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        ScriptedPrompter prompts;
        const std::vector<std::function<std::unique_ptr<QDialog>()>> dialogs = {
            [] { return std::make_unique<MatchDialog>(MatchSource{}, nullptr); },
            [] {
                return std::make_unique<OverwriteDialog>(
                    QStringLiteral("One (or both) of the specified target channel files for /home/user/Audio/Session "
                                   "12/Dialogue Take 4.wav already exists.\r\n\r\nDo you wish to overwrite the "
                                   "existing file(s)?"),
                    nullptr);
            },
            [] { return std::make_unique<AboutBox>(nullptr); },
            [] { return std::make_unique<ResultsWindow>(ResultsWindow::Setup{}, nullptr); },
        };
        for (const auto& make : dialogs) {
            const std::unique_ptr<QDialog> dialog = make();
            dialog->show();
            const QString outside = outsideTheScreen(*dialog);
            QVERIFY2(outside.isEmpty(), qPrintable(outside));
            settle();
            const QStringList problems = crampedCaptions(dialog.get());
            QVERIFY2(problems.isEmpty(), qPrintable(dialog->objectName() + u'\n' + problems.join(u'\n')));
        }
    }

    void resultsStripStaysBelowTheLog_data() { fontScales(); }
    void resultsStripStaysBelowTheLog() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        const QStringList problems = resultsWindowLayoutProblems(harness::makeTestFolder(dir_));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

VANTREL_TEST_MAIN_ON_SCREEN(WindowFitsScreenTest, 1920, 1080, 2)
#include "window_fits_screen_test.moc"
