// What a person sees of a window: every caption has the room its text needs and lies inside the
// window, short lists show their rows whole, at the application font or at a scaled one.
#pragma once

#include "controls.h"
#include "batch/results_window.h"
#include "batch_harness.h"
#include "main_window/main_window.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

// The application font scaled for the life of the object.
class ScaledFont {
public:
    explicit ScaledFont(double scale) : saved_(QApplication::font()) {
        QFont font = saved_;
        font.setPointSizeF(saved_.pointSizeF() * scale);
        QApplication::setFont(font);
    }
    ~ScaledFont() { QApplication::setFont(saved_); }
    ScaledFont(const ScaledFont&) = delete;
    ScaledFont& operator=(const ScaledFont&) = delete;

private:
    QFont saved_;
};

inline void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

inline QString describe(const QWidget* widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) text = frame->title();
    if (const auto* box = qobject_cast<const QComboBox*>(widget)) text = box->currentText();
    return QStringLiteral("%1 \"%2\" %3x%4")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text)
        .arg(widget->width())
        .arg(widget->height());
}

// Why `widget` has too little room for its caption, or an empty text when it has enough.
inline QString lackOfRoom(const QWidget* widget) {
    QSize needed;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() && !label->pixmap().isNull()) return {};
        needed = label->wordWrap() ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
                                   : label->sizeHint();
    } else if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        needed = widget->sizeHint();
    } else if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
               qobject_cast<const QGroupBox*>(widget)) {
        needed = widget->minimumSizeHint();  // for a group box: the title's width and the contents' minimum
    } else {
        return {};
    }
    if (widget->width() >= needed.width() && widget->height() >= needed.height()) return {};
    return describe(widget) + QStringLiteral(" needs %1x%2").arg(needed.width()).arg(needed.height());
}

// Whether `w` is the contents of a scroll area, which may lie partly outside the area's view.
inline bool scrolledContents(const QWidget* w) {
    const QWidget* viewport = w->parentWidget();
    const auto* area = viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

// Why `widget` is cut off by a widget it lies in, or an empty text. With `scrolling`, the contents
// of a scroll area need only lie inside those contents, as the area scrolls to show them.
inline QString cutOff(const QWidget* widget, const QWidget* top, bool scrolling = false) {
    QRect area = widget->rect();
    for (const QWidget* w = widget; w != top; w = w->parentWidget()) {
        if (scrolling && scrolledContents(w)) return {};
        area.translate(w->pos());
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(area))
            return describe(widget) +
                   QStringLiteral(" cut off by %1").arg(QString::fromLatin1(parent->metaObject()->className()));
    }
    return {};
}

// Every visible label, button, check box, option button, frame and drop-down list of `top`.
inline QStringList crampedCaptions(const QWidget* top, bool scrolling = false) {
    QStringList problems;
    for (const QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(top)) continue;
        if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const QAbstractButton*>(widget) &&
            !qobject_cast<const QGroupBox*>(widget) && !qobject_cast<const QComboBox*>(widget))
            continue;
        // The tab strip's own scroll buttons are not captions.
        if (qobject_cast<const QTabBar*>(widget->parentWidget())) continue;
        for (const QString& problem : {lackOfRoom(widget), cutOff(widget, top, scrolling)})
            if (!problem.isEmpty()) problems << problem;
    }
    return problems;
}

// Every row of a short list shown whole, with room for its text down to the ink below the
// baseline (an underscore), the text centred in its row as the list draws it.
inline QStringList crampedRows(const QListWidget* list) {
    QStringList problems;
    const QFontMetrics metrics = list->fontMetrics();
    for (int row = 0; row < list->count(); ++row) {
        const QString text = list->item(row)->text();
        const QRect shown = list->visualItemRect(list->item(row));
        const int baseline = shown.top() + (shown.height() - metrics.height()) / 2 + metrics.ascent();
        const QRect ink = metrics.boundingRect(text).translated(shown.left(), baseline);
        if (!list->viewport()->rect().contains(shown) || shown.width() < metrics.horizontalAdvance(text) ||
            ink.bottom() > shown.bottom() || ink.top() < shown.top())
            problems << QStringLiteral("row \"%1\" shown in %2x%3, its ink reaches %4 below the row's top")
                            .arg(text)
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(ink.bottom() - shown.top() + 1);
    }
    return problems;
}

// The main window after start-up, without the About box.
inline std::unique_ptr<MainWindow> startedWindow() {
    auto window = std::make_unique<MainWindow>();
    window->setAboutHook([](QWidget*) {});
    window->Form_Load();
    settle();
    return window;
}

// Every tab of the window shown in turn: the problems of its page and of the window around it.
inline QStringList crampedOnEveryTab(MainWindow& window, bool scrolling = false) {
    QStringList problems;
    for (int tab = 0; tab < control<QTabWidget>(window, "MainTab")->count(); ++tab) {
        control<QTabWidget>(window, "MainTab")->setCurrentIndex(tab);
        settle();
        for (const QString& problem : crampedCaptions(&window, scrolling))
            problems << control<QTabWidget>(window, "MainTab")->tabText(tab) + QStringLiteral(": ") + problem;
    }
    control<QTabWidget>(window, "MainTab")->setCurrentIndex(0);
    settle();
    return problems;
}

// Why `button` lacks room for its caption, or an empty text.
inline QString roomProblem(const QPushButton* button) {
    QString caption = button->text();
    caption.remove(u'&');
    const int textWidth = button->fontMetrics().horizontalAdvance(caption);
    const QSize hint = button->sizeHint();
    if (button->width() < hint.width() || button->height() < hint.height() || button->width() <= textWidth)
        return QStringLiteral("%1: %2x%3, needs %4x%5")
            .arg(caption)
            .arg(button->width())
            .arg(button->height())
            .arg(hint.width())
            .arg(hint.height());
    return {};
}

// Records the layout at the first pump of the batch, when the status frame shows.
class MeasuredResults : public ResultsWindow {
public:
    using ResultsWindow::ResultsWindow;
    bool measured = false;
    QString cancelProblem;
    QRect log, strip, bar, cancel;
    void pumpEvents() override {
        ResultsWindow::pumpEvents();
        if (measured) return;
        measured = true;
        const auto* cancelButton = control<QPushButton>(*this, "CancelButton");
        const auto* statusFrame = control<QFrame>(*this, "StatusFrame");
        cancelProblem = roomProblem(cancelButton);
        log = control<QPlainTextEdit>(*this, "ResultsBox")->geometry();
        strip = statusFrame->isVisible() ? statusFrame->geometry() : QRect();
        bar = control<QProgressBar>(*this, "ProgBar")->geometry();
        cancel = cancelButton->geometry();
    }
};

// A Split batch of one file in the results window, measured while it runs and after: the problems
// found, or none. While it runs Cancel has room beside a bar as wide as the bottom strip; after it
// Explore, Copy and Close have room; the strip lies below the log and never covers it.
inline QStringList resultsWindowLayoutProblems(const QString& folder) {
    QStringList problems;
    auto expect = [&problems](bool holds, const QString& what) {
        if (!holds) problems << what;
    };
    if (!harness::writeSound(folder + "/t.wav", harness::stereoWav(200))) return {QStringLiteral("no input file")};
    ResultsWindow::Setup setup;
    setup.snapshot.kind = BatchKind::Split;
    setup.snapshot.split.rows.push_back({folder, folder + "/t.wav", true});
    setup.clock = harness::fixedClock();
    setup.overwritePrompt = std::make_shared<harness::ScriptedOverwrite>();
    MeasuredResults window(std::move(setup), nullptr);
    window.show();
    if (!QTest::qWaitFor([&] { return window.batchFinished(); }, 20000))
        return {QStringLiteral("the batch never ended")};

    expect(window.measured, QStringLiteral("no pump while the batch ran"));
    if (!window.cancelProblem.isEmpty()) problems << window.cancelProblem;
    expect(window.strip.isValid(), QStringLiteral("no status strip while the batch ran"));
    expect(!window.strip.intersects(window.log), QStringLiteral("the status strip covers the log"));
    expect(window.strip.top() > window.log.bottom(), QStringLiteral("the status strip is not below the log"));
    expect(window.strip.left() == window.log.left() && window.strip.width() == window.log.width(),
           QStringLiteral("the status strip is not as wide as the log"));
    expect(window.bar.left() == 0, QStringLiteral("the bar does not start the strip"));
    expect(window.cancel.right() == window.strip.width() - 1, QStringLiteral("Cancel does not end the strip"));
    expect(window.cancel.left() - window.bar.right() <= 24, QStringLiteral("a gap between the bar and Cancel"));
    for (const QPushButton* button :
         {control<QPushButton>(window, "ExploreButton"), control<QPushButton>(window, "CopyButton"),
          control<QPushButton>(window, "CloseButton")}) {
        expect(button->isVisible(), button->text() + QStringLiteral(" is hidden"));
        if (const QString problem = roomProblem(button); !problem.isEmpty()) problems << problem;
    }
    expect(control<QFrame>(window, "ButtonFrame")->geometry() == window.strip,
           QStringLiteral("the buttons are not where the status strip was"));
    return problems;
}
