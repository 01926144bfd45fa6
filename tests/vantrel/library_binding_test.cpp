// A missing library or export is an installation fault: one message naming it, then the process
// ends with a failure status. The real talvorn binds from the program's folder.
#include "common/library_binding.h"
#include "common/prompter.h"
#include "common/worker_call.h"

#include <QProcess>
#include <QThread>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace {

// Prints every message as one stdout line of the form MESSAGE|title|icon number|text, so the
// parent process can check the child's report from its output alone; questions answer No and
// folder picks return an empty string, so no dialog can block the child.
class PrintingPrompter final : public Prompter {
public:
    void message(QWidget*, const QString& text, const QString& title, MessageIcon icon) override {
        // True when there is no application at all (the --resolve child never creates one) or when
        // the caller runs on the application's own thread.
        const bool onGuiThread =
            !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
        // The " (on the GUI thread)" suffix is added only when an application exists and the call
        // is on its thread, so the plain --resolve child never prints it and the worker mode can
        // prove where the report ran.
        std::printf("MESSAGE|%s|%d|%s%s\n", qPrintable(title), static_cast<int>(icon), qPrintable(text),
                    QCoreApplication::instance() && onGuiThread ? " (on the GUI thread)" : "");
        // Flushed at once so the line is already in the pipe if the process then ends in a way
        // that skips stdio cleanup.
        std::fflush(stdout);
    }
    bool askYesNo(QWidget*, const QString&, const QString&, MessageIcon) override { return false; }
    QString pickFolder(QWidget*, const QString&, const QString&) override { return QString(); }
};

}  // namespace

// Every case runs in a child copy of this same executable, since the tests expect a failed binding
// to end the whole process.
class LibraryBindingTest : public QObject {
    Q_OBJECT

    static QPair<int, QString> runChild(const QString& library, const QString& symbol,
                                        const QString& mode = QStringLiteral("--resolve")) {
        QProcess child;
        // The child gets exactly three arguments (mode, library, symbol), which is what main
        // checks for before taking a child path.
        child.start(QCoreApplication::applicationFilePath(), {mode, library, symbol});
        // Waits up to 60000 ms; a timed-out child is killed and reported as code -1 with empty
        // output, which fails every comparison below.
        if (!child.waitForFinished(60000)) {
            child.kill();
            qWarning("%s %s %s: still running after 60 s, taken for hung and killed", qPrintable(mode),
                     qPrintable(library), qPrintable(symbol));
            return {-1, QString()};
        }
        return {child.exitCode(), QString::fromUtf8(child.readAllStandardOutput()).trimmed()};
    }

private slots:
    void missingLibraryIsNamedAndEndsTheProgram() {
        const auto [code, output] = runChild(QStringLiteral("libno_such_library.so"), QStringLiteral("dsp_sc_start"));
        QCOMPARE(code, EXIT_FAILURE);
        QVERIFY2(output.startsWith(QStringLiteral("MESSAGE|Error|%1|").arg(int(MessageIcon::Critical))),
                 qPrintable(output));
        QVERIFY(output.contains(QStringLiteral("libno_such_library.so")));
        // Exactly one MESSAGE line, so the failure is reported once and not again by a second
        // layer.
        QCOMPARE(output.count(QStringLiteral("MESSAGE|")), 1);
    }

    void missingExportIsNamedAndEndsTheProgram() {
        // The library exists but the export does not; the report must name both.
        const auto [code, output] = runChild(QStringLiteral("libtalvorn.so"), QStringLiteral("dsp_sc_no_such_export"));
        QCOMPARE(code, EXIT_FAILURE);
        QVERIFY(output.contains(QStringLiteral("dsp_sc_no_such_export")));
        QVERIFY(output.contains(QStringLiteral("libtalvorn.so")));
    }

    // A first call from a worker thread (a batch item, the Atmos job) reports on the GUI thread.
    void missingLibraryFromAWorkerThread() {
        const auto [code, output] = runChild(QStringLiteral("libno_such_library.so"), QStringLiteral("dsp_sc_start"),
                                             QStringLiteral("--resolve-on-worker"));
        QCOMPARE(code, EXIT_FAILURE);
        QVERIFY2(output.startsWith(QStringLiteral("MESSAGE|Error|%1|").arg(int(MessageIcon::Critical))),
                 qPrintable(output));
        QVERIFY(output.contains(QStringLiteral("libno_such_library.so")));
        // The suffix shows the prompter ran on the application's thread even though the resolve
        // ran on a worker.
        QVERIFY(output.contains(QStringLiteral("on the GUI thread")));
        QCOMPARE(output.count(QStringLiteral("MESSAGE|")), 1);
    }

    void realExportBinds() {
        const auto [code, output] = runChild(QStringLiteral("libtalvorn.so"), QStringLiteral("dsp_sc_start"));
        QCOMPARE(code, 0);
        QCOMPARE(output, QStringLiteral("BOUND"));
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--resolve") == 0) {
        PrintingPrompter printing;
        setPrompter(&printing);
        // The prompter is installed before resolving so a failure report goes through
        // PrintingPrompter; BOUND is printed only when resolve returns true.
        if (binding::resolve(argv[2], argv[3])) std::printf("BOUND\n");
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--resolve-on-worker") == 0) {
        // This mode needs an application so there is a GUI thread for the report to reach while
        // the resolve runs elsewhere.
        QCoreApplication application(argc, argv);
        PrintingPrompter printing;
        setPrompter(&printing);
        runWhileHandlingEvents([&] { binding::resolve(argv[2], argv[3]); });
        // Reached only when the resolve did not end the process, so a missing binding leaves no
        // BOUND line.
        std::printf("BOUND\n");
        return 0;
    }
    // Without a child mode argument, the process is the parent and runs the test cases.
    QCoreApplication application(argc, argv);
    LibraryBindingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "library_binding_test.moc"
