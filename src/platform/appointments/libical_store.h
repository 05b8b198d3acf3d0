// The appointment store over the user's iCalendar data: every file ending in ".ics" in a
// folder and its subfolders, or one calendar file, read with libical.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/appointments/appointments.h"
#include "platform/explain.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace wendalore {

// What the searches of all the calendar stores of a run may still spend on libical's walks, in
// candidate times, and on counting COUNTs: one limit for the run, however many calendars it
// reads.
struct CalendarRunLimits {
  // The engine's limits for a run (kRunWalkCandidates, kRunCountPeriods), kept out of this
  // header so that the store's users see its interface and not the engine behind it.
  CalendarRunLimits();
  std::int64_t walkCandidatesLeft;
  std::int64_t countPeriodsLeft;  // for counting COUNTs by arithmetic
};

// The folder is read through `files` (which must outlive the store) at the first Find and kept
// for the store's life; a missing folder is an empty calendar, and a file that does not fit in
// the memory left is passed over. Logon and Logoff always succeed and keep what was read. `explain`
// (which must outlive the store) hears of the folder and of each file read or skipped. Starts are
// given as local times of `local` (which must outlive the store). `limits`, when given (it must
// outlive the store), is shared with the run's other stores; otherwise the store has limits of
// its own.
std::unique_ptr<AppointmentStore> CreateCalendarFolderStore(FileSystem& files,
                                                            const std::string& calendarFolderUtf8,
                                                            const LocalZone& local,
                                                            Explain& explain,
                                                            CalendarRunLimits* limits = nullptr);

// The store of a calendar a layout names: one iCalendar file, whatever its name ends in, or a
// folder read as above. Null when `pathUtf8` names neither.
std::unique_ptr<AppointmentStore> CreateNamedCalendarStore(FileSystem& files,
                                                           const std::string& pathUtf8,
                                                           const LocalZone& local,
                                                           Explain& explain,
                                                           CalendarRunLimits* limits = nullptr);

}  // namespace wendalore
