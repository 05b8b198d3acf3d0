#include "platform/appointments/libical_store.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appointments/calendar_folder.h"
#include "platform/appointments/content_line.h"
#include "platform/appointments/ical_recurrence.h"
#include "platform/appointments/libical_library.h"
#include "platform/appointments/occurrence_index.h"
#include "platform/local_time.h"
#include "platform/text.h"

namespace wendalore {
namespace {

class LibicalAppointmentStore final : public AppointmentStore {
 public:
  // `path`, when not empty, is the one calendar file read instead of the folder's; `limits`, when
  // not null, the run's.
  LibicalAppointmentStore(CalendarFolder folder, std::string path, const LocalZone& local,
                          Explain& explain, CalendarRunLimits* limits)
      : folder_(std::move(folder)),
        path_(std::move(path)),
        local_(local),
        explain_(explain),
        limits_(limits) {}

  HRESULT Logon() override { return S_OK; }
  void Logoff() override {}

  HRESULT Find(const AppointmentQuery& query, Appointment* item, bool* found) override {
    results_.clear();
    next_ = 0;
    leftOut_ = false;
    if (item == nullptr || found == nullptr) return E_FAIL;
    *found = false;
    Load();
    if (query.from < query.until || query.covering) {
      // A search that asks for no starts at all is given one a day.
      const std::size_t listed =
          query.startsPerSeriesDay ? std::max<std::size_t>(*query.startsPerSeriesDay, 1) : 0;
      const std::vector<Occurrence>& occurrences =
          query.covering ? index_->OccurrencesCovering(query.from, query.until, listed)
                         : index_->OccurrencesIn(query.from, query.until, listed);
      leftOut_ = index_->UnlistedStarts() > 0;
      for (const Occurrence& o : occurrences) {
        const ParsedEvent& event = index_->Event(o.content);
        if (PassesFilters(query, event.categories, event.subject)) results_.push_back({o, &event});
      }
    }
    ExplainWalkCuts();
    return FindNext(item, found);
  }

  bool LeftOutStarts() const override { return leftOut_; }

  HRESULT FindNext(Appointment* item, bool* found) override {
    if (item == nullptr || found == nullptr) return E_FAIL;
    *found = false;
    if (next_ >= results_.size()) return S_OK;
    const Occurrence& o = results_[next_].occurrence;
    const ParsedEvent& event = *results_[next_++].event;
    item->subject = event.subject;
    item->start = starts_.Of(o.key);
    // A DURATION may reach past the last year a SYSTEMTIME holds.
    static const LocalKey kLastSystemTime = MakeLocalKey(30827, 12, 31, 23, 59, 59);
    item->end = ends_.Of(std::min(SaturatingAdd(o.key, event.length), kLastSystemTime));
    item->allDay = event.isDate;
    item->location = event.location;
    item->categories = event.categories;
    const std::uint32_t file = index_->FileOf(o.content);
    if (file < names_.size()) {
      item->calendarName = names_[file];
    } else {
      item->calendarName.clear();
    }
    *found = true;
    return S_OK;
  }

 private:
  // A load that runs out of memory beyond one file leaves no index: the next search loads again.
  void Load() {
    if (index_) return;
    names_.clear();
    auto index =
        std::make_unique<OccurrenceIndex>(local_, limits_ ? &limits_->walkCandidatesLeft : nullptr,
                                          limits_ ? &limits_->countPeriodsLeft : nullptr);
    std::vector<std::string> paths;
    if (!path_.empty()) {
      paths.push_back(path_);
    } else {
      std::vector<std::string> passedOver;
      paths = folder_.ListFiles(explain_.Listening() ? &passedOver : nullptr);
      folder_.ExplainFolder(paths.size(), explain_);
      for (const std::string& line : passedOver) explain_.Say(line);
    }
    // libical is loaded only for a run that has a calendar file to read.
    if (!paths.empty()) {
      if (const Status loaded = LoadLibical(); loaded.ok()) {
        icalerror_set_errors_are_fatal(0);
        for (const std::string& path : paths) ReadFile(path, *index);
      } else {
        explain_.Say("calendars not read: " + loaded.reason());
      }
    }
    index->Finish();
    index_ = std::move(index);
  }

  // Adds one calendar file to the index, saying what it held or why it was skipped. A file too
  // large for the memory left is passed over; the others still count.
  void ReadFile(const std::string& path, OccurrenceIndex& index) {
    std::optional<OccurrenceIndex::FileReading> reading;
    try {
      ErrorOr<std::unique_ptr<CalendarSource>> opened = folder_.Open(path);
      if (!opened.ok()) {
        explain_.Say("calendar " + path + " skipped: " + opened.reason());
        return;
      }
      std::unique_ptr<CalendarSource> source = opened.release_value();
      const std::size_t before = index.FileCount();
      reading = index.AddFile(std::move(source));
      if (index.FileCount() > before) {
        names_.resize(index.FileCount());
        const std::string& own = index.CalendarNameOf(static_cast<std::uint32_t>(before));
        names_[before] = own.empty() ? Utf8ToUtf16(NameFromPath(path)) : UnescapedText(own);
      }
    } catch (const std::bad_alloc&) {
    }
    if (!explain_.Listening()) return;
    if (reading) {
      ExplainFile(path, *reading);
    } else {
      explain_.Say("calendar " + path + " skipped: it does not fit in the memory left");
    }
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
    ExplainProblems(path, reading.problems);
  }

  // One line per broken event, named by the line of its BEGIN:VEVENT.
  void ExplainProblems(const std::string& path, const std::vector<ScanProblem>& problems) {
    if (problems.empty()) return;
    FileBytes bytes;
    const bool counted = folder_.Read(path, &bytes).ok();
    for (const ScanProblem& problem : problems) {
      std::string where = "calendar " + path;
      if (counted && problem.offset <= bytes.view().size()) {
        const std::string_view before = bytes.view().substr(0, problem.offset);
        where += " line " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1);
      } else {
        where += " at byte " + std::to_string(problem.offset);
      }
      switch (problem.kind) {
        case ScanProblem::Kind::kNoEnd:
          if (!problem.closed) {
            where += ": BEGIN:VEVENT is never ended, so the event is left out";
          } else {
            where += ": BEGIN:VEVENT has no END:VEVENT before the next BEGIN:VEVENT";
          }
          if (problem.swallowed > 0) {
            where += std::string(problem.closed ? "; " : ", and ") +
                     std::to_string(problem.swallowed) +
                     (problem.swallowed == 1 ? " event after it is" : " events after it are") +
                     " read as part of it and lost";
          }
          explain_.Say(where + " (end each event with END:VEVENT)");
          break;
        case ScanProblem::Kind::kNoStart:
          explain_.Say(where + ": the event has no DTSTART, so it is left out");
          break;
        case ScanProblem::Kind::kUnreadableStart:
          explain_.Say(where + ": the event's DTSTART " + Quoted(problem.value) +
                       " is not written as iCalendar writes a date (yyyymmdd) or a time "
                       "(yyyymmddThhmmss, Z at the end for UTC): it is read as well as it can "
                       "be, or left out");
          break;
      }
    }
  }

  // Names each series whose starts a search did not look for in full, and what it left out.
  void ExplainWalkCuts() {
    for (const OccurrenceIndex::SeriesCut& c : index_->TakeWalkCuts()) {
      if (!explain_.Listening()) continue;
      const ParsedEvent& event = index_->Event(c.event);
      explain_.Say("calendar: the series " + Quoted(Utf16ToUtf8(event.subject)) + " from " +
                   WallText(event.startWall) + " is cut: its starts from " + WallText(c.cut.from) +
                   " to " + WallText(c.cut.to) +
                   " were not looked for: the run allows no more work for them");
    }
  }

  // "yyyy-mm-dd hh:mm" of a wall-clock time.
  static std::string WallText(WallSeconds wall) {
    const CivilTime c = CivilFromLocalKey(wall);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(c.year),
                  c.month, c.day, c.hour, c.minute);
    return text;
  }

  // A calendar without a name of its own is named after where it lies: a file in a subfolder
  // of the Calendar folder after the folder that holds it (one folder per calendar, as
  // synchronising tools keep them), any other after its own name without ".ics".
  std::string NameFromPath(const std::string& path) const {
    std::string_view rest = path;
    const std::size_t slash = rest.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : rest.substr(0, slash);
    if (path_.empty() && folder.size() > folder_.Root().size() &&
        folder.substr(0, folder_.Root().size()) == folder_.Root() &&
        folder[folder_.Root().size()] == '/') {
      return std::string(folder.substr(folder.rfind('/') + 1));
    }
    if (slash != std::string_view::npos) rest.remove_prefix(slash + 1);
    if (rest.size() > 4 && EqualsIgnoreCase(rest.substr(rest.size() - 4), ".ics")) {
      rest.remove_suffix(4);
    }
    return std::string(rest);
  }

  // A TEXT value with its escapes undone and a line break read as a space.
  static std::u16string UnescapedText(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
      char c = value[i];
      if (c == '\\' && i + 1 < value.size()) {
        c = value[++i];
        if (c == 'n' || c == 'N') c = ' ';
      }
      text.push_back(c);
    }
    return Utf8ToUtf16(text);
  }

  CalendarFolder folder_;
  std::string path_;
  const LocalZone& local_;
  Explain& explain_;
  CalendarRunLimits* limits_;
  std::unique_ptr<OccurrenceIndex> index_;
  std::vector<std::u16string> names_;  // the calendars' names, by the index's file numbers
  // The matches of the last search, each with its event: the index keeps every event it parsed
  // as long as it lives.
  struct Match {
    Occurrence occurrence;
    const ParsedEvent* event;
  };
  std::vector<Match> results_;
  std::size_t next_ = 0;
  bool leftOut_ = false;
  SystemTimes starts_;  // of the matches handed out
  SystemTimes ends_;
};

}  // namespace

CalendarRunLimits::CalendarRunLimits()
    : walkCandidatesLeft(kRunWalkCandidates), countPeriodsLeft(kRunCountPeriods) {}

std::unique_ptr<AppointmentStore> CreateCalendarFolderStore(FileSystem& files,
                                                            const std::string& calendarFolderUtf8,
                                                            const LocalZone& local,
                                                            Explain& explain,
                                                            CalendarRunLimits* limits) {
  return std::make_unique<LibicalAppointmentStore>(CalendarFolder(files, calendarFolderUtf8),
                                                   std::string(), local, explain, limits);
}

std::unique_ptr<AppointmentStore> CreateNamedCalendarStore(FileSystem& files,
                                                           const std::string& pathUtf8,
                                                           const LocalZone& local, Explain& explain,
                                                           CalendarRunLimits* limits) {
  switch (files.StatusOf(pathUtf8).kind) {
    case FileKind::kRegular:
      return std::make_unique<LibicalAppointmentStore>(CalendarFolder(files, std::string()),
                                                       pathUtf8, local, explain, limits);
    case FileKind::kFolder:
      return CreateCalendarFolderStore(files, pathUtf8, local, explain, limits);
    default:
      return nullptr;
  }
}

}  // namespace wendalore
