// One item of the program's Split or Join batch in a process of its own, for the tests that trace it
// and kill it at each step (batch_crash_test.cpp):
//   vantrel_batch_child split SOURCE        splits SOURCE beside itself ("." and lower-case letters)
//   vantrel_batch_child join LEFT RIGHT     joins the pair under the left file's name, in its folder
//   vantrel_batch_child recover TARGET...   the next job naming the targets: stages them, writes
//                                           nothing and lets them go
// Every overwrite question is answered Yes to All. Prints the log; exits 0 when the item is "OK".
#include "batch/join_batch.h"
#include "batch/split_batch.h"
#include "batch/staged_file.h"
#include "common/batch_paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

struct LogHost final : BatchHost {
    QString log;
    void appendLog(const QString& piece) override { log += piece; }
    void setProgressRange(int) override {}
    void setProgressValue(int) override {}
    void pumpEvents() override { QCoreApplication::processEvents(); }
    bool cancelRequested() const override { return false; }
};

struct YesToAll final : OverwritePrompt {
    OverwriteAnswer ask(const QString&) override { return OverwriteAnswer::YesToAll; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return 2;
    const QString command = args.first();
    if (command == QLatin1String("recover")) {
        StagedFiles next;
        for (const QString& target : args.mid(1))
            if (!next.add(target)) return std::fprintf(stderr, "%s\n", qPrintable(next.error())), 1;
        return 0;
    }
    LogHost host;
    YesToAll prompt;
    if (command == QLatin1String("split") && args.size() == 2) {
        SplitOptions options;
        options.rows = {{batch_paths::parentFolder(args[1]), args[1], true}};
        runSplitBatch(options, host, prompt, systemClock());
    } else if (command == QLatin1String("join") && args.size() == 3) {
        JoinOptions options;
        options.leftPaths = {args[1]};
        options.rightPaths = {args[2]};
        options.name = JoinNameOption::LeftName;
        runJoinBatch(options, host, prompt, systemClock());
    } else {
        return 2;
    }
    std::fputs(qPrintable(host.log), stdout);
    const bool ok =
        host.log.contains(QStringLiteral("--->OK\r\n")) || host.log.contains(QStringLiteral("Result: OK\r\n"));
    return ok ? 0 : 1;
}
