#pragma once

#include <QStringList>

#include <string_view>

// Entries of the drop-down lists that show register fields (entry k stands for
// field value k, so some lists repeat an entry to fill the field's range), and
// of their copies in steps 5 and 6.
namespace rx::chip {

// The entries the main window fills in at start-up; empty for an unknown name.
// Combo_CLAMPH and Combo_CLAMPL come with the current-loop scale (24).
QStringList optionEntries(std::string_view control);

// The index selected right after filling, or -1 where the list starts without
// a selection (the saved record selects those later).
int initialSelection(std::string_view control);

// Every list name optionEntries() knows.
QStringList optionListNames();

} // namespace rx::chip
