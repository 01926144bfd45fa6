/*
 * Supplies the real Prompter, built on modal QMessageBox and QFileDialog, and the single pointer
 * every prompt goes through. setPrompter swaps that pointer for a test's prompter, and nullptr
 * restores the real one, so prompter() reaches whichever one is installed at the time of the call.
 */
#include "common/prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::None:
            break;
    }
    // MessageIcon::None, and any value outside the enum, give a box without an icon.
    return QMessageBox::NoIcon;
}

class DialogPrompter final : public Prompter {
public:
    void message(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) override {
        QMessageBox box(toQtIcon(icon), title, text, QMessageBox::Ok, parent);
        box.exec();
    }
    void messageOkCancel(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) override {
        QMessageBox box(toQtIcon(icon), title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
        // The result of exec is dropped, so callers cannot learn which button was pressed.
        box.exec();
    }
    bool askYesNo(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) override {
        QMessageBox box(toQtIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
        return box.exec() == QMessageBox::Yes;
    }
    QString pickFolder(QWidget* parent, const QString& prompt, const QString& startFolder) override {
        return QFileDialog::getExistingDirectory(parent, prompt, startFolder, QFileDialog::ShowDirsOnly);
    }
};

// A static instance, so prompter() has a target from the start and setPrompter never has to own
// one.
DialogPrompter realPrompter;
Prompter* current = &realPrompter;

}  // namespace

Prompter& prompter() { return *current; }

void setPrompter(Prompter* replacement) { current = replacement ? replacement : &realPrompter; }
