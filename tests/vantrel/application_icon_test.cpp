// The program's icon on every window: the icon theme's under the installed name "vantrel" when the
// theme has one, else the SVG built into the program, which is the installed one byte for byte.
#include "batch/about_box.h"
#include "batch/match_dialog.h"
#include "batch/overwrite_dialog.h"
#include "batch/results_window.h"
#include "common/application_icon.h"
#include "controls.h"
#include "main_window/main_window.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

QImage pictureOf(const QIcon& icon) {
    return icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A one-colour icon theme with an icon named "vantrel", in `root`/icons/test-theme.
void writeTheme(const QString& root, QColor colour) {
    const QString theme = root + QStringLiteral("/icons/test-theme");
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=test-theme\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(colour);
    QVERIFY(picture.save(theme + QStringLiteral("/48x48/apps/vantrel.png")));
}

}  // namespace

class ApplicationIconTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // The icon of every window the program shows, and the picture of its About box.
    static std::vector<std::pair<QString, QIcon>> windowIcons() {
        std::vector<std::pair<QString, QIcon>> icons;
        MainWindow main;
        icons.emplace_back(QStringLiteral("main window"), main.windowIcon());
        ResultsWindow results(ResultsWindow::Setup{}, &main);
        icons.emplace_back(QStringLiteral("results window"), results.windowIcon());
        MatchDialog match(MatchSource{}, &main);
        icons.emplace_back(QStringLiteral("Match dialog"), match.windowIcon());
        OverwriteDialog overwrite(QStringLiteral("?"), &main);
        icons.emplace_back(QStringLiteral("overwrite prompt"), overwrite.windowIcon());
        for (QWidget* owner : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(&main)}) {
            AboutBox about(owner);
            icons.emplace_back(QStringLiteral("About box"), about.windowIcon());
            icons.emplace_back(QStringLiteral("About box picture"),
                               QIcon(control<QLabel>(about, "ApplicationIcon")->pixmap()));
        }
        return icons;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void bundledIconIsTheInstalledOne() {
        QFile bundled(QStringLiteral(":/vantrel/vantrel.svg"));
        QVERIFY(bundled.open(QIODevice::ReadOnly));
        QFile installed(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../vantrel/desktop/vantrel.svg"));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(bundled.readAll(), installed.readAll());
    }

    // No icon theme has the name: every window shows the bundled picture.
    void withoutAThemeIconEveryWindowShowsTheBundledOne() {
        QIcon::setThemeSearchPaths({dir_.path() + QStringLiteral("/nothing-here")});
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        const QImage bundled = pictureOf(QIcon(QStringLiteral(":/vantrel/vantrel.svg")));
        QVERIFY(!bundled.isNull());
        QCOMPARE(pictureOf(applicationIcon()), bundled);
        for (const auto& [where, icon] : windowIcons()) QVERIFY2(pictureOf(icon) == bundled, qPrintable(where));
    }

    // The desktop's theme has the name: every window shows the theme's picture.
    void theThemeIconComesFirst() {
        writeTheme(dir_.path(), QColor(10, 200, 30));
        QIcon::setThemeSearchPaths({dir_.path() + QStringLiteral("/icons")});
        QIcon::setThemeName(QStringLiteral("test-theme"));
        const QIcon icon = applicationIcon();
        QCOMPARE(icon.name(), QStringLiteral("vantrel"));
        const QImage themed = pictureOf(icon);
        QCOMPARE(themed.pixelColor(24, 24), QColor(10, 200, 30));
        QVERIFY(themed != pictureOf(QIcon(QStringLiteral(":/vantrel/vantrel.svg"))));
        for (const auto& [where, windowIcon] : windowIcons())
            QVERIFY2(pictureOf(windowIcon) == themed, qPrintable(where));
    }
};

QTEST_MAIN(ApplicationIconTest)
#include "application_icon_test.moc"
