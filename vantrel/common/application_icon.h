// The program's icon on every window: the icon theme's icon under the installed name, or else the
// one built into the program.
#pragma once

#include <QIcon>

QIcon applicationIcon();
