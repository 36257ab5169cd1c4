#pragma once

#include <QIcon>

namespace vmb {

// Pictures drawn in code, so that no image files need to ship.
QIcon ProgramIcon();
QIcon RemoveIcon();

}  // namespace vmb
