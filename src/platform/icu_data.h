// ICU's data tables (time zones, calendars, converters). The program may link ICU's code
// without them; they are then mapped from the system's ICU data library the first time a run
// needs them, and calls that need them must say so first.
#pragma once

namespace wendalore {

// Makes ICU's data available to the ICU calls that follow; cheap after the first call. When the
// data cannot be had, ICU's look-ups fail as they do for an unknown name.
void EnsureIcuData();

}  // namespace wendalore
