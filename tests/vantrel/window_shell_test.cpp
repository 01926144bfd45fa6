// Tab switching, the menus, Exit and Window > Centre of the main window.
#include "controls.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

class WindowShellTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;

private slots:
    void initTestCase() { sandbox_ = std::make_unique<SettingsSandbox>(); }
    void init() { SettingsSandbox::clearStore(); }

    void tabsShowTheirPageAndExecuteCaption() {
        ScriptedPrompter script;
        MainWindow w;
        w.setAboutHook([](QWidget*) {});
        w.Form_Load();
        const char* captions[] = {"Create &Split Files", "Create &Joined Files", "Create &BWF ADM File"};
        for (int tab : {1, 2, 0}) {
            control<QTabWidget>(w, "MainTab")->setCurrentIndex(tab);
            QCOMPARE(control<QPushButton>(w, "ExecuteButton")->text(), QString::fromLatin1(captions[tab]));
            const auto page = static_cast<std::size_t>(tab);
            for (std::size_t i = 0; i < 3; ++i) QCOMPARE(actionFrame(w, i)->isVisible(), i == page);
            // The frame lies over the tab's page area and fills it.
            QCOMPARE(actionFrame(w, page)->parentWidget(), control<QTabWidget>(w, "MainTab")->currentWidget());
            QCOMPARE(actionFrame(w, page)->geometry(), control<QTabWidget>(w, "MainTab")->currentWidget()->rect());
        }
        QCOMPARE(control<QPushButton>(w, "ExitButton")->text(), QStringLiteral("E&xit"));
        QCOMPARE(script.records.size(), size_t(0));
    }

    // When the window opens, the keyboard is on the tab strip, the first control in Tab order, not
    // on the area the pages scroll in. Keys typed into the window, as a person types them: Ctrl+Tab
    // shows the Join page, an arrow key the next page, and Tab moves on to that page's first control.
    void keyboardIsOnTheTabsAtStart() {
        MainWindow w;
        w.setAboutHook([](QWidget*) {});
        w.Form_Load();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tabs = control<QTabWidget>(w, "MainTab");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tabs->tabBar()));
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(actionFrame(w, 1)->isVisible());
        QVERIFY(!actionFrame(w, 0)->isVisible());
        QTest::keyClick(w.windowHandle(), Qt::Key_Right);
        QCOMPARE(tabs->currentIndex(), 2);
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QVERIFY(actionFrame(w, 2)->isAncestorOf(QApplication::focusWidget()));
    }

    void aboutFromTheMenuIsOwnedByTheWindow() {
        MainWindow w;
        QList<QWidget*> owners;
        w.setAboutHook([&](QWidget* owner) { owners << owner; });
        w.Form_Load();
        control<QAction>(w, "mnuHelpAbout")->trigger();
        QCOMPARE(owners, (QList<QWidget*>{nullptr, &w}));
        QCOMPARE(control<QAction>(w, "mnuHelpAbout")->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
        QCOMPARE(control<QAction>(w, "mnuFileExit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
        QCOMPARE(control<QAction>(w, "mnuWindowCentre")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    void exitClosesAndSavesOnce() {
        MainWindow w;
        w.setAboutHook([](QWidget*) {});
        w.Form_Load();
        QVERIFY(!QFile::exists(SettingsSandbox::storeFile()));
        QTest::mouseClick(control<QPushButton>(w, "ExitButton"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(SettingsSandbox::storedValues().value("SETTINGS/ActiveTab"), QStringLiteral("1"));
        // A later close does not save again.
        SettingsSandbox::clearStore();
        w.close();
        QVERIFY(!QFile::exists(SettingsSandbox::storeFile()));
    }

    void centreMayGiveNegativeCoordinates() {
        MainWindow w;
        w.setAboutHook([](QWidget*) {});
        w.Form_Load();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        control<QAction>(w, "mnuWindowCentre")->trigger();
        const QRect outer = w.frameGeometry();
        QCOMPARE(w.pos(), QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                                 screen.y() + (screen.height() - outer.height()) / 2));
        if (outer.width() > screen.width()) QVERIFY(w.pos().x() < 0);
    }
};

QTEST_MAIN(WindowShellTest)
#include "window_shell_test.moc"
