// The About box: version label, the current year, and what closes it.
#include "batch/about_box.h"

#include "controls.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTest>
#include <QTimer>

// Each slot ending in _data fills the table of rows for the slot of the same name without the
// suffix, and QTest runs that slot once per row.
class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void versionLabel_data() {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("label");
        // As the rows expect, the last two numbers are run together after the dot: 2, 1, 0 gives
        // "2.10" and 3, 12, 4 gives "3.124".
        QTest::newRow("2.1.0") << QList<int>{2, 1, 0} << "Version 2.10";
        QTest::newRow("3.12.4") << QList<int>{3, 12, 4} << "Version 3.124";
        QTest::newRow("1.0.0") << QList<int>{1, 0, 0} << "Version 1.00";
    }
    void versionLabel() {
        QFETCH(QList<int>, numbers);
        QFETCH(QString, label);
        QCOMPARE(aboutVersionLabel(numbers[0], numbers[1], numbers[2]), label);
    }

    void contents() {
        AboutBox box(nullptr);
        QCOMPARE(control<QLabel>(box, "ApplicationName")->text(), QStringLiteral("Vantrel"));
        // The box shows the same text that the 2, 1, 0 row expects from aboutVersionLabel.
        QCOMPARE(control<QLabel>(box, "Version")->text(), QStringLiteral("Version 2.10"));
        // Only the current year is looked for, so this check holds in any year.
        QVERIFY(control<QLabel>(box, "Copyright")->text().contains(QString::number(QDate::currentDate().year())));
        const QString disclaimer = control<QLabel>(box, "Disclaimer")->text();
        QVERIFY(disclaimer.startsWith("THIS SOFTWARE IS PROVIDED AS IS, WITHOUT WARRANTY OF ANY KIND, "));
        QVERIFY(disclaimer.endsWith("OR OTHER DEALINGS IN THE SOFTWARE."));
    }

    // Whole sentences: each begins with a capital after a full stop and two blanks, and none is
    // cut (the text begins with the subject, not mid-clause).
    void disclaimerIsWholeSentences() {
        const QString text = aboutDisclaimer();
        // The split is on a full stop followed by two blanks, so exactly two pieces means exactly
        // one such break. The final full stop has no blanks after it and stays on the last piece.
        const QStringList sentences = text.split(QStringLiteral(".  "));
        QCOMPARE(sentences.size(), 2);
        QVERIFY(sentences.last().endsWith(u'.'));
        for (const QString& sentence : sentences) {
            QVERIFY2(sentence.startsWith(QStringLiteral("THIS SOFTWARE ")) ||
                         sentence.startsWith(QStringLiteral("IN NO EVENT ")),
                     qPrintable(sentence));
            // A double blank inside a piece would be a sentence break that the split missed.
            QVERIFY(!sentence.contains(QStringLiteral("  ")));
        }
        QVERIFY(!text.startsWith(QStringLiteral("INCLUDING")));
    }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        // Escape is the only key expected to close the box.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
        QTest::newRow("letter") << int(Qt::Key_A) << false;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(bool, closes);
        AboutBox box(nullptr);
        box.show();
        // The box must be the active window before a key can reach it or its focused child.
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // The key goes to whichever child holds focus, as a real keystroke would. With no focused
        // child it goes to the box itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key(key));
        QCOMPARE(!box.isVisible(), closes);
    }

    // The click label covers everything, so a click on any label closes the box.
    void clicks_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("disclaimer") << "Disclaimer";
        QTest::newRow("icon") << "ApplicationIcon";
        QTest::newRow("version") << "Version";
        QTest::newRow("corner") << "corner";
    }
    void clicks() {
        QFETCH(QString, where);
        AboutBox box(nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* clickLabel = control<QLabel>(box, "ClickLabel");
        // "corner" is not a control name but the point (2, 2) near the top-left edge. Every other
        // row clicks the centre of its named label.
        const QPoint point = where == "corner" ? QPoint(2, 2) : control<QLabel>(box, where)->geometry().center();
        // The click label must be the topmost widget at the point, which is why a click there
        // closes the box.
        QCOMPARE(box.childAt(point), clickLabel);
        QTest::mouseClick(clickLabel, Qt::LeftButton, {}, point);
        QVERIFY(!box.isVisible());
    }

    void showAboutBoxReturnsWhenClosed() {
        // showAboutBox blocks in its own modal loop, so the Escape is queued on a zero timer and
        // runs inside that loop.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        showAboutBox(nullptr);
        // Once the call returns, no modal window is left open.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
