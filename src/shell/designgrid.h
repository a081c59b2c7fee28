#pragma once

#include <QRect>
#include <QSize>

// The main window's designed geometry, in pixels at a 9-point font. Controls
// are placed on this canvas; the proportional layout scales them from it.
// Feature folders that add controls to a page place them in the areas below.
namespace rx::shell::design {

inline constexpr QSize clientArea{1366, 672};
inline constexpr double fontPoints = 9.0;

inline constexpr QRect tabControl{0, 0, 1366, 652};
inline constexpr int tabStrip = 28;
inline constexpr QRect page{0, tabStrip, 1366, 652 - tabStrip};
inline constexpr QRect progressBar{6, 656, 1354, 12};

// Tab 0 "调试器电流/电压表校准": the two meter frames, the page's full height.
inline constexpr QRect ammeterFrame{8, 8, 440, 608};
inline constexpr QRect voltmeterFrame{458, 8, 440, 608};

// Tab 2 "高级功能": the register option page and its DAC test frame.
inline constexpr QRect optionPageArea{8, 8, 1350, 540};

// Tab 3 "功能验证1": the register grid frame "RAM".
inline constexpr QRect registerGridArea{8, 8, 620, 606};

} // namespace rx::shell::design
