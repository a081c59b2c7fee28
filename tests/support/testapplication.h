#pragma once

namespace rx::testsupport {

// The one QApplication of a test program, made before its first widget,
// with the desktop font the programs choose.
void ensureApplication();

} // namespace rx::testsupport
