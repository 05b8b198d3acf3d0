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
  LibicalAppointmentStore(CalendarFolder folder, Explain& explain)
      : folder_(std::move(folder)), explain_(explain) {}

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
    const std::vector<std::string> paths = folder_.ListFiles();
    folder_.ExplainFolder(paths.size(), explain_);
    for (const std::string& path : paths) {
      FileBytes bytes;
      if (!folder_.Read(path, &bytes)) {
        if (explain_.Listening()) {
          explain_.Say("calendar " + path + " skipped: " + folder_.WhyNotRead(path));
        }
        continue;
      }
      const OccurrenceIndex::FileReading reading = index_.AddFile(std::move(bytes));
      if (explain_.Listening()) ExplainFile(path, reading);
    }
    index_.Finish();
  }

  void ExplainFile(const std::string& path, const OccurrenceIndex::FileReading& reading) {
    if (!reading.isCalendar) {
      explain_.Say("calendar " + path +
                   " skipped: it does not begin as iCalendar text (BEGIN:VCALENDAR or "
                   "BEGIN:VEVENT)");
      return;
    }
    explain_.Say("calendar " + path + ": " + std::to_string(reading.events) +
                 (reading.events == 1 ? " event" : " events"));
    for (const std::string& tzid : reading.droppedZones) {
      explain_.Say("calendar " + path + ": the time zone " + Quoted(tzid) +
                   " is left out as unsafe");
    }
  }

  bool HasCategory(std::uint32_t event, const std::u16string& category) {
    const std::vector<std::u16string>& categories = index_.Event(event).categories;
    return std::find(categories.begin(), categories.end(), category) != categories.end();
  }

  CalendarFolder folder_;
  Explain& explain_;
  bool loaded_ = false;
  OccurrenceIndex index_;
  std::vector<Occurrence> results_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<AppointmentStore> CreateCalendarFolderStore(FileSystem& files,
                                                            const std::string& calendarFolderUtf8,
                                                            Explain& explain) {
  return std::make_unique<LibicalAppointmentStore>(CalendarFolder(files, calendarFolderUtf8),
                                                   explain);
}

}  // namespace wendalore
