#pragma once

namespace rx::shell {

// Gives the application a font that has the Chinese captions, at the
// designed 9 points, when one is installed.
void applyDesktopFont();

} // namespace rx::shell
