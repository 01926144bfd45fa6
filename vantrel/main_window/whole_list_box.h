// A short list box that always shows every entry whole: its size follows its rows and the font, so
// no row is cut off or scrolled away (the Separator list).
#pragma once

#include <QListWidget>

class WholeListBox : public QListWidget {
    Q_OBJECT
public:
    explicit WholeListBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
};
