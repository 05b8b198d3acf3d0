#include "platform/appointments/libical_store.h"

#include <libical/ical.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/appointments/appointment_restriction.h"
#include "platform/appointments/calendar_folder.h"
#include "platform/appointments/occurrence_index.h"
#include "platform/local_time.h"

namespace wendalore {
namespace {

class LibicalAppointmentStore final : public AppointmentStore {
 public:
  explicit LibicalAppointmentStore(CalendarFolder folder) : folder_(std::move(folder)) {}

  HRESULT Logon() override { return S_OK; }
  void Logoff() override {}

  HRESULT Find(std::u16string_view restriction, Appointment* item, bool* found) override {
    results_.clear();
    next_ = 0;
    if (item == nullptr || found == nullptr) return E_FAIL;
    *found = false;
    AppointmentRestriction parsed;
    if (!ParseAppointmentRestriction(restriction, &parsed)) return E_FAIL;
    Load();
    if (parsed.from < parsed.until) {
      for (const Occurrence& o : index_.OccurrencesIn(parsed.from, parsed.until)) {
        if (!parsed.hasCategory || HasCategory(o.content, parsed.category)) results_.push_back(o);
      }
    }
    return FindNext(item, found);
  }

  HRESULT FindNext(Appointment* item, bool* found) override {
    if (item == nullptr || found == nullptr) return E_FAIL;
    *found = false;
    if (next_ >= results_.size()) return S_OK;
    const Occurrence& o = results_[next_++];
    item->subject = index_.Event(o.content).subject;
    item->start = SystemTimeFromLocalKey(o.key);
    *found = true;
    return S_OK;
  }

 private:
  void Load() {
    if (loaded_) return;
    loaded_ = true;
    icalerror_set_errors_are_fatal(0);
    for (const std::string& path : folder_.ListFiles()) {
      FileBytes bytes;
      if (folder_.Read(path, &bytes)) index_.AddFile(std::move(bytes));
    }
    index_.Finish();
  }

  bool HasCategory(std::uint32_t event, const std::u16string& category) {
    const std::vector<std::u16string>& categories = index_.Event(event).categories;
    return std::find(categories.begin(), categories.end(), category) != categories.end();
  }

  CalendarFolder folder_;
  bool loaded_ = false;
  OccurrenceIndex index_;
  std::vector<Occurrence> results_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<AppointmentStore> CreateCalendarFolderStore(FileSystem& files,
                                                            const std::string& calendarFolderUtf8) {
  return std::make_unique<LibicalAppointmentStore>(CalendarFolder(files, calendarFolderUtf8));
}

}  // namespace wendalore
