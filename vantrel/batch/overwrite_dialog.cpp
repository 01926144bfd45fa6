/*
 * Asks whether to overwrite an existing output, with four answers, and remembers the last answer
 * in a file-scope variable so that the next dialog focuses that button. OverwriteDialogPrompt::ask
 * builds a dialog, runs it modally and returns its answer. Each button, Escape and the close box
 * end through finishWith, which stores the answer in the dialog and in the shared variable before
 * done ends exec.
 */
#include "batch/overwrite_dialog.h"

#include "common/application_icon.h"
#include "common/shared_state.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Starts as Yes, so the first prompt focuses Yes; every dialog and both accessors share it.
OverwriteAnswer storedAnswer = OverwriteAnswer::Yes;
}

OverwriteAnswer lastOverwriteAnswer() { return storedAnswer; }
void setLastOverwriteAnswer(OverwriteAnswer answer) { storedAnswer = answer; }

OverwriteDialog::OverwriteDialog(const QString& message, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Overwrite"));
    setWindowTitle(vantrel::kApplicationTitle);
    setWindowIcon(applicationIcon());
    setModal(true);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(42, 39));
    Image1->setFixedSize(42, 39);
    MessageLabel = new QLabel(message, Frame1);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setMinimumWidth(360);

    const QString captions[] = {tr("&Yes"), tr("Yes to &All"), tr("&No"), tr("&Cancel")};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(captions[i], Frame1);
        button->setObjectName(QStringLiteral("AnswerButton%1").arg(i));
        // No default button: Enter presses whichever button has the focus.
        button->setDefault(false);
        // Button i answers the enum value i, so the captions must stay in the enumerators' order.
        const auto answer = static_cast<OverwriteAnswer>(i);
        connect(button, &QPushButton::clicked, this, [this, answer] { finishWith(answer); });
        buttons->addWidget(button);
        AnswerButton[static_cast<size_t>(i)] = button;
    }
    // Tab moves left to right in caption order.
    for (int i = 0; i + 1 < 4; ++i)
        setTabOrder(AnswerButton[static_cast<size_t>(i)], AnswerButton[static_cast<size_t>(i) + 1]);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(MessageLabel, 1);
    auto* inner = new QVBoxLayout(Frame1);
    inner->addLayout(top);
    inner->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Frame1);
}

void OverwriteDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The stored answer's numeric value indexes the button array, which holds only while it is one
    // of the four values the buttons give.
    AnswerButton[static_cast<size_t>(storedAnswer)]->setFocus(Qt::OtherFocusReason);
}

void OverwriteDialog::finishWith(OverwriteAnswer answer) {
    answer_ = answer;
    storedAnswer = answer;
    // Both the dialog's answer and the shared variable are set before done, so answer() reads the
    // right value once exec returns.
    done(static_cast<int>(answer));
}

// Escape and the close box (QDialog turns it into reject) both answer Cancel, never the previous
// answer.
void OverwriteDialog::reject() { finishWith(OverwriteAnswer::Cancel); }

OverwriteAnswer OverwriteDialogPrompt::ask(const QString& message) {
    OverwriteDialog dialog(message, parent_);
    dialog.exec();
    return dialog.answer();
}
