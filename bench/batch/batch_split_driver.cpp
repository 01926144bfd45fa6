// Runs the Split batch over every *.wav of a source folder into a target folder, answering Yes to
// All, and prints the count of lines that are not "OK". Usage: batch_split_driver <source> <target>
#include "batch/split_batch.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

struct QuietHost final : BatchHost {
    QString log;
    void appendLog(const QString& piece) override { log += piece; }
    void setProgressRange(int) override {}
    void setProgressValue(int) override {}
    void pumpEvents() override { QCoreApplication::processEvents(); }
    bool cancelRequested() const override { return false; }
};

struct OverwriteAll final : OverwritePrompt {
    OverwriteAnswer ask(const QString&) override { return OverwriteAnswer::YesToAll; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <target folder>\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    SplitOptions options;
    options.toTargetFolder = true;
    options.targetFolder = QString::fromLocal8Bit(argv[2]);
    const QStringList names = QDir(source).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    for (const QString& name : names) options.rows.push_back({source, QDir(source).filePath(name), true});
    QuietHost host;
    OverwriteAll prompt;
    runSplitBatch(options, host, prompt, systemClock());
    const int failed =
        static_cast<int>(host.log.count(QStringLiteral("--->")) - host.log.count(QStringLiteral("--->OK")));
    if (failed != 0) std::fprintf(stderr, "%d file(s) not split\n", failed);
    return failed == 0 ? 0 : 1;
}
