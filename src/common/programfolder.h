#pragma once

#include "common/programprofile.h"

#include <QString>

namespace rx {

// Where a program keeps the files it owns by name ("pifu.csv", "RX500.dll",
// its settings): a per-user data folder per program, or the folder named by
// RX500_HOME (tests, portable use). The folder is created on first use,
// readable by its owner only (it holds the record database and its key).
QString programFolder(const ProgramProfile &profile);

// The folder named by --data-dir, made absolute and created readable by its
// owner only, like the default folder; empty when it cannot be created.
QString namedProgramFolder(const QString &path);

// Creates `path` and any missing parents with permissions 0700; folders that
// already exist keep theirs. True when the folder exists afterwards.
bool makePrivateFolder(const QString &path);

} // namespace rx
