#include "common/application_icon.h"

#include <QString>

QIcon applicationIcon() {
    // The name the desktop entry and the installed icon use; the bundled copy is the same picture.
    return QIcon::fromTheme(QStringLiteral("vantrel"), QIcon(QStringLiteral(":/vantrel/vantrel.svg")));
}
