#pragma once

#include "common/programprofile.h"

#include <QString>

namespace rx {

// Where a program keeps the files it owns by name ("pifu.csv", "RX500.dll",
// its settings): a per-user data folder per program, or the folder named by
// RX500_HOME (tests, portable use). The folder is created on first use.
QString programFolder(const ProgramProfile &profile);

} // namespace rx
