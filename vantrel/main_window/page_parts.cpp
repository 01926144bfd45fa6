/*
 * Builds the small widgets the tab pages share; each builder creates its widgets under the given
 * parent and returns the top one for the caller to place in its own layout.
 */
#include "main_window/page_parts.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Exists only to give tr() the translation context "PageParts" for these free functions.
struct PageParts {
    Q_DECLARE_TR_FUNCTIONS(PageParts)
};
}  // namespace

QPushButton* captionedButton(const QString& caption, QWidget* parent, const QString& tip) {
    auto* b = new QPushButton(caption, parent);
    // An empty tip leaves the tooltip unset.
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

QPushButton* folderButton(QWidget* parent, const QString& tip) {
    auto* b = new QPushButton(parent);
    // The icon comes from the parent's style, so parent must not be null here.
    b->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    b->setToolTip(tip);
    return b;
}

QWidget* labelled(const QString& label, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    // Zero margins keep the label flush with the control's edges.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label, box));
    column->addWidget(control);
    return box;
}

// out must have room for three buttons, filled in the order All, None, Invert.
QGroupBox* selectFrame(QWidget* parent, QPushButton** out) {
    auto* frame = new QGroupBox(PageParts::tr("Select"), parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 6, 6, 6);
    const QStringList captions = {PageParts::tr("&All"), PageParts::tr("&None"), PageParts::tr("In&vert")};
    for (int i = 0; i < 3; ++i) {
        out[i] = captionedButton(captions[i], frame);
        row->addWidget(out[i]);
    }
    return frame;
}

QWidget* browserColumn(QBoxLayout* browser, QWidget* parent, int width) {
    auto* column = new QWidget(parent);
    browser->setContentsMargins(0, 0, 0, 0);
    // A spacer, not a minimum width: a minimum width would also cap what the contents may claim.
    browser->addSpacerItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // The column takes over the browser layout, which is why its margins are cleared first.
    column->setLayout(browser);
    return column;
}

void narrowMargins(std::initializer_list<QLayout*> layouts, int margin) {
    // The same margin is applied to all four sides of each layout.
    for (QLayout* layout : layouts) layout->setContentsMargins(margin, margin, margin, margin);
}
