#pragma once

#include <QIcon>

namespace velkaro::res {

// An icon of the program by its number (128 the program, 211 to 216 the flash frames,
// 218 host, 219 resource). An unknown number gives a null icon.
QIcon loadIcon(int id);

}  // namespace velkaro::res
