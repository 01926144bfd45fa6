// The About box: shown at every start and by Help > About.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// Shows the modal About box over `parent` and returns when the user closes it.
void showAboutBox(QWidget* parent);

// "Version " + major + "." + minor and patch written one after the other: 2, 1, 0 give "Version 2.10".
QString aboutVersionLabel(int major, int minor, int patch);
// The copyright line for a year.
QString aboutCopyrightLine(int year);
// The warranty disclaimer.
QString aboutDisclaimer();

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Each control carries its name as its object name.
    QLabel* ApplicationIcon = nullptr;
    QLabel* ApplicationName = nullptr;
    QLabel* Version = nullptr;
    QLabel* copyright_ = nullptr;  // "Copyright"
    QLabel* Disclaimer = nullptr;
    QLabel* ClickLabel = nullptr;  // covers the whole box, in front of everything, so any click closes
};
