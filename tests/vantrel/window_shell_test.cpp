// Tab switching, the menus, Exit and Window > Centre of the main window.
#include "main_window/main_window.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>
#include <memory>

class WindowShellTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox;

private slots:
    void initTestCase() { sandbox = std::make_unique<SettingsSandbox>(); }
    void init() { SettingsSandbox::clearStore(); }

    void tabsShowTheirPageAndExecuteCaption() {
        ScriptedPrompter script;
        MainWindow w;
        w.showAbout = [](QWidget*) {};
        w.Form_Load();
        const char* captions[] = {"Create &Split Files", "Create &Joined Files", "Create &BWF ADM File"};
        for (int tab : {1, 2, 0}) {
            w.MainTab->setCurrentIndex(tab);
            QCOMPARE(w.ExecuteButton->text(), QString::fromLatin1(captions[tab]));
            const auto page = static_cast<std::size_t>(tab);
            for (std::size_t i = 0; i < w.ActionFrame.size(); ++i) QCOMPARE(w.ActionFrame[i]->isVisible(), i == page);
            // The frame lies over the tab's page area and fills it.
            QCOMPARE(w.ActionFrame[page]->parentWidget(), w.MainTab->currentWidget());
            QCOMPARE(w.ActionFrame[page]->geometry(), w.MainTab->currentWidget()->rect());
        }
        QCOMPARE(w.ExitButton->text(), QStringLiteral("E&xit"));
        QCOMPARE(script.records.size(), size_t(0));
    }

    void aboutFromTheMenuIsOwnedByTheWindow() {
        MainWindow w;
        QList<QWidget*> owners;
        w.showAbout = [&](QWidget* owner) { owners << owner; };
        w.Form_Load();
        w.mnuHelpAbout->trigger();
        QCOMPARE(owners, (QList<QWidget*>{nullptr, &w}));
        QCOMPARE(w.mnuHelpAbout->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
        QCOMPARE(w.mnuFileExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
        QCOMPARE(w.mnuWindowCentre->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    }

    void exitClosesAndSavesOnce() {
        MainWindow w;
        w.showAbout = [](QWidget*) {};
        w.Form_Load();
        QVERIFY(!QFile::exists(SettingsSandbox::storeFile()));
        QTest::mouseClick(w.ExitButton, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(SettingsSandbox::storedValues().value("SETTINGS/ActiveTab"), QStringLiteral("1"));
        // A later close does not save again.
        SettingsSandbox::clearStore();
        w.close();
        QVERIFY(!QFile::exists(SettingsSandbox::storeFile()));
    }

    void centreMayGiveNegativeCoordinates() {
        MainWindow w;
        w.showAbout = [](QWidget*) {};
        w.Form_Load();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        w.mnuWindowCentre->trigger();
        const QRect outer = w.frameGeometry();
        QCOMPARE(w.pos(), QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                                 screen.y() + (screen.height() - outer.height()) / 2));
        if (outer.width() > screen.width()) QVERIFY(w.pos().x() < 0);
    }
};

QTEST_MAIN(WindowShellTest)
#include "window_shell_test.moc"
