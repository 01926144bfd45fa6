// The overwrite prompt: Yes, Yes to All, No and Cancel for an output file that already exists.
#pragma once

#include "batch/overwrite_prompt.h"

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QFrame;

// The last answer of any prompt in this run (Yes before the first); the next prompt gives its button
// the focus.
OverwriteAnswer lastOverwriteAnswer();
void setLastOverwriteAnswer(OverwriteAnswer answer);

class OverwriteDialog : public QDialog {
    Q_OBJECT
public:
    OverwriteDialog(const QString& message, QWidget* parent);

    // The answer given; Cancel until a button is pressed, and for Escape or the close box.
    OverwriteAnswer answer() const { return answer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void finishWith(OverwriteAnswer answer);

    // Each control carries its name as its object name, the buttons AnswerButton0 to AnswerButton3.
    QFrame* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* MessageLabel = nullptr;
    std::array<QPushButton*, 4> AnswerButton{};  // "&Yes", "Yes to &All", "&No", "&Cancel"
    OverwriteAnswer answer_ = OverwriteAnswer::Cancel;
};

// The prompt the batches use in the program: a modal OverwriteDialog over `parent`.
class OverwriteDialogPrompt final : public OverwritePrompt {
public:
    explicit OverwriteDialogPrompt(QWidget* parent) : parent_(parent) {}
    OverwriteAnswer ask(const QString& message) override;

private:
    QWidget* parent_;
};
