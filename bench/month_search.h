// A month's searches as a run makes them: a fresh store over a calendar folder, every match of
// each query read.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/appointments/appointments.h"
#include "platform/appointments/libical_store.h"
#include "platform/explain.h"
#include "platform/local_time.h"

namespace bench {

// How many occurrences the queries find, one after the other, in the store over `folder`.
inline std::size_t CountMatches(const std::string& folder,
                                std::initializer_list<wendalore::AppointmentQuery> queries) {
  const std::unique_ptr<wendalore::FileSystem> files = wendalore::CreatePosixFileSystem();
  wendalore::SilentExplain silent;
  const std::unique_ptr<wendalore::LocalZone> zone = wendalore::CreateProcessZone();
  auto store = wendalore::CreateCalendarFolderStore(*files, folder, *zone, silent);
  std::size_t matches = 0;
  if (store->Logon() == wendalore::S_OK) {
    for (const wendalore::AppointmentQuery& query : queries) {
      wendalore::Appointment item;
      bool found = false;
      for (auto hr = store->Find(query, &item, &found); hr == wendalore::S_OK && found;
           hr = store->FindNext(&item, &found)) {
        ++matches;
      }
    }
  }
  store->Logoff();
  return matches;
}

}  // namespace bench
