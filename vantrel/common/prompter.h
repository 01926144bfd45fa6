// Every message box, Yes/No question and folder picker of the program goes through one Prompter,
// so tests can answer them and fail on a prompt they did not expect.
#pragma once

#include <QString>

class QWidget;

enum class MessageIcon { None, Critical, Information, Question, Warning };

class Prompter {
public:
    virtual ~Prompter() = default;
    // A modal message box with an OK button.
    virtual void message(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) = 0;
    // A modal message box with OK and Cancel buttons whose answer nobody reads.
    virtual void messageOkCancel(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) {
        message(parent, text, title, icon);
    }
    // A modal Yes/No question; true means Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) = 0;
    // The folder picker starting at startFolder; an empty result means the user cancelled.
    virtual QString pickFolder(QWidget* parent, const QString& prompt, const QString& startFolder) = 0;
};

// The prompter in use: the QMessageBox/QFileDialog one unless a test installed another.
Prompter& prompter();
// Installs a prompter (not owned); nullptr restores the real one.
void setPrompter(Prompter* replacement);
