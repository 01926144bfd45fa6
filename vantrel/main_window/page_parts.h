// Small builders the tab pages share: captioned buttons, the folder button, a label over its
// control, the "Select" frame and the browser column.
#pragma once

#include <QString>
#include <initializer_list>

class QBoxLayout;
class QGroupBox;
class QLayout;
class QPushButton;
class QWidget;

QPushButton* captionedButton(const QString& caption, QWidget* parent, const QString& tip = QString());
QPushButton* folderButton(QWidget* parent, const QString& tip);
// A labelled column: the label above the control.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent);
// Three buttons "&All", "&None", "In&vert" in a frame "Select"; `out` receives them.
QGroupBox* selectFrame(QWidget* parent, QPushButton** out);
// The drive, folder and file lists of a tab in a column at least `width` wide; the column gets
// wider when its buttons need it, and its lists grow with the window.
QWidget* browserColumn(QBoxLayout* browser, QWidget* parent, int width);
// Narrow margins inside nested frames leave the window's starting width to the controls.
void narrowMargins(std::initializer_list<QLayout*> layouts, int margin);

constexpr double kBrowserWidth = 3700;  // twips
