#include "batch/about_box.h"

#include "common/application_icon.h"
#include "common/screen_fit.h"
#include "common/shared_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

namespace {

// Gives the free functions below tr() in the AboutBox translation context.
struct About {
    Q_DECLARE_TR_FUNCTIONS(AboutBox)
};

// Pops every override cursor the application has stacked, so the pointer looks normal over the
// box.
void normalPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace

QString aboutVersionLabel(int major, int minor, int patch) {
    return About::tr("Version %1.%2%3").arg(major).arg(minor).arg(patch);
}

QString aboutCopyrightLine(int year) { return About::tr("Copyright \u00A9 %1 The Vantrel developers").arg(year); }

QString aboutDisclaimer() {
    return About::tr(
        "THIS SOFTWARE IS PROVIDED AS IS, WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
        "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE, "
        "ACCURACY OF ITS RESULTS AND NONINFRINGEMENT.  "
        "IN NO EVENT SHALL THE COPYRIGHT HOLDERS OR ANYONE DISTRIBUTING THE "
        "SOFTWARE BE LIABLE FOR ANY DAMAGES OR OTHER LIABILITY, WHETHER IN CONTRACT, TORT OR OTHERWISE, "
        "ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OF OR OTHER DEALINGS IN THE SOFTWARE.");
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(tr("About Vantrel"));
    setWindowIcon(applicationIcon());
    setModal(true);

    // The main window's icon, which is the program's.
    const QIcon icon = parent ? parent->window()->windowIcon() : applicationIcon();
    ApplicationIcon = new QLabel(this);
    // Falls back to a standard style icon when the window has none; drawn at 48 by 48 pixels.
    ApplicationIcon->setPixmap((icon.isNull() ? style()->standardIcon(QStyle::SP_MediaVolume) : icon).pixmap(48, 48));
    ApplicationName = new QLabel(vantrel::kApplicationTitle, this);
    QFont big = ApplicationName->font();
    // The program name is drawn 1.8 times the default size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    ApplicationName->setFont(big);
    // The year of the moment the box opens.
    copyright_ = new QLabel(aboutCopyrightLine(QDate::currentDate().year()), this);
    Version = new QLabel(aboutVersionLabel(VANTREL_VERSION_MAJOR, VANTREL_VERSION_MINOR, VANTREL_VERSION_PATCH), this);
    Disclaimer = new QLabel(aboutDisclaimer(), this);
    Disclaimer->setWordWrap(true);
    // Keeps the wrapped disclaimer from being squeezed into a tall, narrow column.
    Disclaimer->setMinimumWidth(420);

    auto* layout = new QGridLayout(this);
    // The icon spans rows 0 to 2 of column 0; the disclaimer takes row 3 across both columns.
    layout->addWidget(ApplicationIcon, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(ApplicationName, 0, 1);
    layout->addWidget(Version, 1, 1);
    layout->addWidget(copyright_, 2, 1);
    layout->addWidget(Disclaimer, 3, 0, 1, 2);
    // The disclaimer wraps: the box takes the narrowest width at which the whole text fits the
    // screen's room (a window's own first size may be cut to part of the screen, cutting the text).
    const QSize room = roomOnScreen(*this);
    // Starts at the layout's preferred width, or the room's width if that is smaller, then widens
    // by 20 until the text's height fits or the width reaches the room: room 800 by 600 with a 500
    // hint tries 500, 520, 540 and so on.
    int width = std::min(layout->sizeHint().width(), room.width());
    while (width < room.width() && layout->totalHeightForWidth(width) > room.height())
        width = std::min(room.width(), width + 20);
    // The height is capped at the room's height, so when even the full room width is too tall the
    // text is cut.
    setFixedSize(width, std::min(layout->totalHeightForWidth(width), room.height()));

    ClickLabel = new QLabel(this);
    ClickLabel->setFrameShape(QFrame::NoFrame);
    ClickLabel->setMouseTracking(true);
    // Placed after setFixedSize so it covers the final size; raise puts it above the labels added
    // earlier.
    ClickLabel->setGeometry(rect());
    ClickLabel->raise();
    // Mouse tracking makes plain moves reach eventFilter, not only moves with a button held.
    ClickLabel->installEventFilter(this);

    const std::pair<QObject*, const char*> names[] = {{ApplicationIcon, "ApplicationIcon"},
                                                      {ApplicationName, "ApplicationName"},
                                                      {Version, "Version"},
                                                      {copyright_, "Copyright"},
                                                      {Disclaimer, "Disclaimer"},
                                                      {ClickLabel, "ClickLabel"}};
    for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));
}

// Moves over the cover label restore the cursor; a press restores it, rejects the box and is
// consumed. Everything else goes to QDialog.
bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ClickLabel) {
        if (event->type() == QEvent::MouseMove) normalPointer();
        if (event->type() == QEvent::MouseButtonPress) {
            normalPointer();
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A press that reaches the dialog itself also rejects it.
void AboutBox::mousePressEvent(QMouseEvent*) { reject(); }

// Escape closes the box; Enter and every other key do nothing.
void AboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Accepted without calling QDialog, so Enter does not press a default button.
    event->accept();
}

void AboutBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ClickLabel->setGeometry(rect());
    ClickLabel->raise();
}

void showAboutBox(QWidget* parent) {
    // The box lives on the stack and is destroyed when exec returns.
    AboutBox box(parent);
    box.exec();
}
