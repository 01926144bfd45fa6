#include "main_window/program.h"

#include "common/application_icon.h"
#include "common/prompter.h"
#include "common/shared_state.h"
#include "main_window/main_window.h"
#include "main_window/single_instance.h"

#include <QApplication>

namespace vantrel {

int runProgram(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    // Message boxes and the task switcher show the program's icon too; the desktop entry names it.
    QApplication::setWindowIcon(applicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("vantrel"));
    SingleInstance instance;
    if (!instance.acquire()) {
        // Nothing else happens: no window, no settings read or written.
        prompter().message(nullptr, SingleInstance::alreadyRunningMessage(),
                           QCoreApplication::translate("SingleInstance", "Error"), MessageIcon::Information);
        return 0;
    }
    MainWindow window;
    window.Form_Load();
    return QApplication::exec();
}

}  // namespace vantrel
