// The overwrite prompt: its four answers, the focus on the previous answer, Enter on the focused
// button, and Escape and the close box answering Cancel.
#include "batch/overwrite_dialog.h"

#include "controls.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTest>

// The prompt's controls by their object names.
QLabel* messageLabel(const QObject& dialog) { return control<QLabel>(dialog, QStringLiteral("MessageLabel")); }
QPushButton* answerButton(const QObject& dialog, int i) {
    return control<QPushButton>(dialog, QStringLiteral("AnswerButton%1").arg(i));
}

class OverwritePromptTest : public QObject {
    Q_OBJECT

    // Shows a prompt, lets `act` answer it, and returns the answer.
    template <typename Act>
    OverwriteAnswer answerWith(Act act, QString* focused = nullptr) {
        OverwriteDialog dialog(QStringLiteral("The file /x.wav already exists."), nullptr);
        dialog.show();
        if (!QTest::qWaitForWindowActive(&dialog)) qWarning("prompt not active");
        if (focused) {
            auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            *focused = button ? button->text() : QString();
        }
        act(dialog);
        if (!QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000)) qWarning("prompt still open");
        return dialog.isVisible() ? static_cast<OverwriteAnswer>(-1) : dialog.answer();
    }

private slots:
    void init() { setLastOverwriteAnswer(OverwriteAnswer::Yes); }

    void layout() {
        OverwriteDialog dialog(QStringLiteral("question"), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vantrel"));
        QCOMPARE(messageLabel(dialog)->text(), QStringLiteral("question"));
        QVERIFY(control<QLabel>(dialog, QStringLiteral("Image1"))->parent() ==
                control<QFrame>(dialog, QStringLiteral("Frame1")));
        const char* captions[] = {"&Yes", "Yes to &All", "&No", "&Cancel"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(answerButton(dialog, i)->text(), QString::fromLatin1(captions[i]));
            QVERIFY(!answerButton(dialog, i)->isDefault());
        }
    }

    void buttons_data() {
        QTest::addColumn<int>("button");
        for (int i = 0; i < 4; ++i) QTest::addRow("button %d", i) << i;
    }
    void buttons() {
        QFETCH(int, button);
        const OverwriteAnswer answer =
            answerWith([button](OverwriteDialog& d) { QTest::mouseClick(answerButton(d, button), Qt::LeftButton); });
        QCOMPARE(static_cast<int>(answer), button);
        QCOMPARE(static_cast<int>(lastOverwriteAnswer()), button);
    }

    void focusFollowsThePreviousAnswer() {
        QString focused;
        // The first prompt of a run has the focus on Yes.
        answerWith([](OverwriteDialog& d) { QTest::mouseClick(answerButton(d, 2), Qt::LeftButton); }, &focused);
        QCOMPARE(focused, QStringLiteral("&Yes"));
        // After No the next prompt has the focus on No, and Enter presses it.
        const OverwriteAnswer answer = answerWith(
            [](OverwriteDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, &focused);
        QCOMPARE(focused, QStringLiteral("&No"));
        QCOMPARE(answer, OverwriteAnswer::No);
    }

    void escapeAnswersCancel() {
        const OverwriteAnswer answer = answerWith([](OverwriteDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
        QCOMPARE(answer, OverwriteAnswer::Cancel);
        QCOMPARE(lastOverwriteAnswer(), OverwriteAnswer::Cancel);
    }

    // The close box answers Cancel, not the previous answer.
    void closeBoxAnswersCancel_data() {
        QTest::addColumn<int>("previous");
        for (int i = 0; i < 3; ++i) QTest::addRow("previous %d", i) << i;
    }
    void closeBoxAnswersCancel() {
        QFETCH(int, previous);
        setLastOverwriteAnswer(static_cast<OverwriteAnswer>(previous));
        const OverwriteAnswer answer = answerWith([](OverwriteDialog& d) { d.close(); });
        QCOMPARE(answer, OverwriteAnswer::Cancel);
    }

    // The prompt the batches use: modal, the caller gets the answer when it closes.
    void modalPrompt() {
        OverwriteDialogPrompt prompt(nullptr);
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<OverwriteDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(messageLabel(*dialog)->text(), QStringLiteral("asked"));
            answerButton(*dialog, 1)->click();
        });
        QCOMPARE(prompt.ask(QStringLiteral("asked")), OverwriteAnswer::YesToAll);
    }
};

QTEST_MAIN(OverwritePromptTest)
#include "overwrite_prompt_test.moc"
