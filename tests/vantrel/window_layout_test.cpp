// What a person sees of the main window, the Match dialog and the overwrite prompt, at the default
// font and at one half as large again: every caption has the room its text needs and lies inside
// the window, the window opens at its starting size when that is room enough, the lists grow with
// the window, and below its minimum size nothing is cut off.
#include "batch/match_dialog.h"
#include "batch/overwrite_dialog.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {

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

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

QString describe(const QWidget* widget) {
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
QString lackOfRoom(const QWidget* widget) {
    QSize needed;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() && !label->pixmap().isNull()) return {};
        needed = label->wordWrap() ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
                                   : label->sizeHint();
    } else if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        needed = widget->sizeHint();
    } else if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)) {
        needed = widget->minimumSizeHint();
    } else if (qobject_cast<const QGroupBox*>(widget)) {
        needed = widget->minimumSizeHint();  // the title's width and the contents' minimum
    } else {
        return {};
    }
    if (widget->width() >= needed.width() && widget->height() >= needed.height()) return {};
    return describe(widget) + QStringLiteral(" needs %1x%2").arg(needed.width()).arg(needed.height());
}

// Why `widget` is cut off by a widget it lies in, or an empty text.
QString cutOff(const QWidget* widget, const QWidget* top) {
    QRect area = widget->rect();
    for (const QWidget* w = widget; w != top; w = w->parentWidget()) {
        area.translate(w->pos());
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(area))
            return describe(widget) +
                   QStringLiteral(" cut off by %1").arg(QString::fromLatin1(parent->metaObject()->className()));
    }
    return {};
}

// Every visible label, button, check box, option button, frame and drop-down list of `top`.
QStringList crampedCaptions(const QWidget* top) {
    QStringList problems;
    for (const QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(top)) continue;
        if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const QAbstractButton*>(widget) &&
            !qobject_cast<const QGroupBox*>(widget) && !qobject_cast<const QComboBox*>(widget))
            continue;
        // The tab strip's own scroll buttons are not captions.
        if (qobject_cast<const QTabBar*>(widget->parentWidget())) continue;
        for (const QString& problem : {lackOfRoom(widget), cutOff(widget, top)})
            if (!problem.isEmpty()) problems << problem;
    }
    return problems;
}

// Every row of a short list shown whole, with room for its text down to the ink below the
// baseline (an underscore), the text centred in its row as the list draws it.
QStringList crampedRows(const QListWidget* list) {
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

std::unique_ptr<MainWindow> startedWindow() {
    auto window = std::make_unique<MainWindow>();
    window->showAbout = [](QWidget*) {};
    window->Form_Load();
    settle();
    return window;
}

// Every tab of the window shown in turn: the problems of its page and of the window around it.
QStringList crampedOnEveryTab(MainWindow& window) {
    QStringList problems;
    for (int tab = 0; tab < window.MainTab->count(); ++tab) {
        window.MainTab->setCurrentIndex(tab);
        settle();
        for (const QString& problem : crampedCaptions(&window))
            problems << window.MainTab->tabText(tab) + QStringLiteral(": ") + problem;
    }
    window.MainTab->setCurrentIndex(0);
    settle();
    return problems;
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox;

    static void fontScales() {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font 1.5 times larger") << 1.5;
    }

private slots:
    void initTestCase() { sandbox = std::make_unique<SettingsSandbox>(); }
    void init() { SettingsSandbox::clearStore(); }

    void mainWindowCaptionsHaveRoom_data() { fontScales(); }
    void mainWindowCaptionsHaveRoom() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        ScriptedPrompter prompts;
        const auto window = startedWindow();
        const QStringList problems = crampedOnEveryTab(*window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QStringList rows = crampedRows(window->splitPage()->SplitSeparatorListBox());
        QVERIFY2(rows.isEmpty(), qPrintable(rows.join(u'\n')));
        // The starting size, or the least size that gives every control its room.
        const QSize start(window->twipsToPixelsX(16000), window->twipsToPixelsY(10500));
        QCOMPARE(window->size(), start.expandedTo(window->minimumSize()));
        if (scale == 1.0) QCOMPARE(window->size(), start);
        QVERIFY(prompts.records.empty());
    }

    // Below its minimum size the window stays at that size: Execute and Exit remain in it.
    void smallWindowCutsNothing_data() { fontScales(); }
    void smallWindowCutsNothing() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        ScriptedPrompter prompts;
        const auto window = startedWindow();
        window->resize(800, 500);
        settle();
        QVERIFY(window->width() >= window->minimumSizeHint().width());
        QVERIFY(window->height() >= window->minimumSizeHint().height());
        QVERIFY(window->minimumSize().width() > 800 || window->width() == 800);
        const QStringList problems = crampedOnEveryTab(*window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        for (QPushButton* button : {window->ExecuteButton, window->ExitButton}) {
            QVERIFY(button->isVisible());
            QVERIFY(window->rect().contains(QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())));
        }
    }

    // A larger window gives its room to the lists.
    void listsGrowWithTheWindow() {
        ScriptedPrompter prompts;
        const auto window = startedWindow();
        struct Shown {
            int tab;
            QAbstractItemView* list;
            QSize before;
        };
        std::vector<Shown> lists = {
            {0, window->splitPage()->SelectedFiles(), {}},      {0, window->splitPage()->SplitFileBox(), {}},
            {0, window->splitPage()->SplitDirBox(), {}},        {1, window->joinPage()->JoinChannelFiles()[0], {}},
            {1, window->joinPage()->JoinChannelFiles()[1], {}}, {1, window->joinPage()->JoinFileBox(), {}},
            {2, window->atmosPage()->BWFADMFileList(), {}},     {2, window->atmosPage()->StandardFolderList(), {}}};
        for (Shown& shown : lists) {
            window->MainTab->setCurrentIndex(shown.tab);
            settle();
            shown.before = shown.list->size();
        }
        const QSize before = window->size();
        window->resize(1600, 1000);
        settle();
        const int taller = window->height() - before.height();
        for (const Shown& shown : lists) {
            window->MainTab->setCurrentIndex(shown.tab);
            settle();
            // Two lists share the height of a browser column; every list gets a fair part of it.
            QVERIFY2(shown.list->height() - shown.before.height() >= taller / 3,
                     qPrintable(QStringLiteral("%1 from %2 to %3 rows of pixels")
                                    .arg(shown.list->metaObject()->className())
                                    .arg(shown.before.height())
                                    .arg(shown.list->height())));
        }
        QVERIFY(window->splitPage()->SelectedFiles()->width() > lists[0].before.width());
        QVERIFY(window->joinPage()->JoinChannelFiles()[0]->width() > lists[3].before.width());
    }

    void matchDialogCaptionsHaveRoom_data() { fontScales(); }
    void matchDialogCaptionsHaveRoom() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        ScriptedPrompter prompts;
        MatchDialog dialog(MatchDialog::Setup{}, nullptr);
        dialog.show();
        settle();
        const QStringList problems = crampedCaptions(&dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void overwritePromptCaptionsHaveRoom_data() { fontScales(); }
    void overwritePromptCaptionsHaveRoom() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        OverwriteDialog prompt(QStringLiteral("One (or both) of the specified target channel files for "
                                              "/home/user/Audio/Session 12/Dialogue Take 4.wav already exists.\r\n\r\n"
                                              "Do you wish to overwrite the existing file(s)?"),
                               nullptr);
        prompt.show();
        settle();
        const QStringList problems = crampedCaptions(&prompt);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
