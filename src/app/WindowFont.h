#pragma once
// The windows' font: Tahoma 8 pt, or the nearest sans serif where the system
// has no Tahoma.

#include <QFont>

namespace marlox {

QFont ClassicWindowFont();

}  // namespace marlox
