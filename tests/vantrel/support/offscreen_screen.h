// Runs a Qt Test object on a headless screen of a given size in pixels and a given scale factor
// (QT_SCALE_FACTOR), as a laptop or a high-density monitor shows the program.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace offscreen {

// Points the offscreen platform at a screen of `width` x `height` pixels; call before the
// application object exists. The folder keeps the screen's description while the program runs.
inline void useScreen(const QTemporaryDir& folder, int width, int height, double scale) {
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(config));
    file.write(QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
}

}  // namespace offscreen

// The main() of a test program whose tests run on that screen.
#define VANTREL_TEST_MAIN_ON_SCREEN(TestObject, width, height, scale) \
    int main(int argc, char** argv) {                                 \
        QTemporaryDir screenFolder;                                   \
        offscreen::useScreen(screenFolder, width, height, scale);     \
        QApplication application(argc, argv);                         \
        TestObject test;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        return QTest::qExec(&test, argc, argv);                       \
    }
