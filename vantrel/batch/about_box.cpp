#include "batch/about_box.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace {

void normalPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace

QString aboutVersionLabel(int major, int minor, int patch) {
    return QStringLiteral("Version ") + QString::number(major) + u'.' + QString::number(minor) + QString::number(patch);
}

QString aboutCopyrightLine(int year) {
    return QStringLiteral("Copyright \u00A9 ") + QString::number(year) + QStringLiteral(" The Vantrel developers");
}

QString aboutDisclaimer() {
    return QStringLiteral(
        "THIS SOFTWARE IS PROVIDED AS IS, WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
        "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE, "
        "ACCURACY OF ITS RESULTS AND NONINFRINGEMENT.  "
        "IN NO EVENT SHALL THE COPYRIGHT HOLDERS OR ANYONE DISTRIBUTING THE "
        "SOFTWARE BE LIABLE FOR ANY DAMAGES OR OTHER LIABILITY, WHETHER IN CONTRACT, TORT OR OTHERWISE, "
        "ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OF OR OTHER DEALINGS IN THE SOFTWARE.");
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About Vantrel"));
    setModal(true);

    const QIcon icon = parent ? parent->window()->windowIcon() : QApplication::windowIcon();
    ApplicationIcon = new QLabel(this);
    ApplicationIcon->setPixmap((icon.isNull() ? style()->standardIcon(QStyle::SP_MediaVolume) : icon).pixmap(48, 48));
    ApplicationName = new QLabel(QStringLiteral("Vantrel"), this);
    QFont big = ApplicationName->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    ApplicationName->setFont(big);
    // The year of the moment the box opens.
    Copyright = new QLabel(aboutCopyrightLine(QDate::currentDate().year()), this);
    Version = new QLabel(aboutVersionLabel(VANTREL_VERSION_MAJOR, VANTREL_VERSION_MINOR, VANTREL_VERSION_PATCH), this);
    Disclaimer = new QLabel(aboutDisclaimer(), this);
    Disclaimer->setWordWrap(true);
    Disclaimer->setMinimumWidth(420);

    auto* layout = new QGridLayout(this);
    layout->addWidget(ApplicationIcon, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(ApplicationName, 0, 1);
    layout->addWidget(Version, 1, 1);
    layout->addWidget(Copyright, 2, 1);
    layout->addWidget(Disclaimer, 3, 0, 1, 2);

    ClickLabel = new QLabel(this);
    ClickLabel->setFrameShape(QFrame::NoFrame);
    ClickLabel->setMouseTracking(true);
    ClickLabel->setGeometry(rect());
    ClickLabel->raise();
    ClickLabel->installEventFilter(this);
}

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

void AboutBox::mousePressEvent(QMouseEvent*) { reject(); }

// Escape closes the box; Enter and every other key do nothing.
void AboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    event->accept();
}

void AboutBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ClickLabel->setGeometry(rect());
    ClickLabel->raise();
}

void showAboutBox(QWidget* parent) {
    AboutBox box(parent);
    box.exec();
}
