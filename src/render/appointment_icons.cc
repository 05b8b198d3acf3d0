#include "render/appointment_icons.h"

#include <algorithm>
#include <optional>

#include "platform/int32.h"
#include "platform/text.h"
#include "render/occurrence_days.h"
#include "render/rule_query.h"

namespace wendalore {
namespace {

// An icon rule's search as the layout writes it.
std::string RuleText(const IconRule& rule) {
  std::string text = "category ";
  text += rule.category ? Quoted(*rule.category) : std::string("(any)");
  text += ", subject ";
  text += rule.subject ? Quoted(*rule.subject) : std::string("(any)");
  if (rule.everyDay) text += ", every day it covers";
  return text;
}

}  // namespace

AppointmentQuery MonthQuery(CivilDate month, bool covering) {
  const CivilDate first = month.FirstOfMonth();
  return DaysQuery(first.Year(), first.Month(), 1, first.DaysInMonth(), covering);
}

void DrawAppointmentIcons(DrawingContext& dc, const std::vector<IconRule>& icons,
                          const MonthGrid& grid, AppointmentStore& store,
                          const PictureFiles& pictures, Explain& explain) {
  // The store is closed on every way out once it was opened, also after a failed logon.
  struct Session {
    AppointmentStore& store;
    ~Session() { store.Logoff(); }
  } session{store};
  if (FAILED(store.Logon())) {
    if (!icons.empty()) explain.Say("the calendar cannot be opened: no icons are drawn");
    return;
  }

  const AppointmentQuery month = MonthQuery(grid.first, false);
  const CivilDate monthFirst = grid.first;
  const CivilDate monthPast = monthFirst.AddDays(grid.days);

  int number = 0;
  for (const IconRule& rule : icons) {
    const std::string label = "<Icon> " + std::to_string(++number) + " " + RuleText(rule);
    if (!rule.image) {
      explain.Say(label + " has no image: skipped");
      continue;
    }
    AppointmentQuery query;
    Appointment item;
    bool found = false;
    // Every day an appointment covers: those that began before the month count too.
    AppointmentQuery window = month;
    window.covering = rule.everyDay;
    if (!RuleQuery(window, rule.category, rule.subject, &query) ||
        FAILED(store.Find(query, &item, &found))) {
      explain.Say(label + ": the calendar cannot be searched, no further icons are drawn");
      return;
    }
    int matched = 0;
    // Every appointment of the rule shows the same picture: it is looked up, and explained, once.
    std::optional<ErrorOr<PictureLoader::Loaded>> picture;
    while (found) {
      // The days the appointment marks: its start day, or with multiday="every" each day of
      // the shown month it covers.
      CivilDate first = LocalDateOf(item.start);
      std::int64_t count = 1;
      if (rule.everyDay) {
        DaySpan span = CoveredDays(item);
        span.first = std::max(span.first, monthFirst);
        span.past = std::min(span.past, monthPast);
        first = span.first;
        count = std::max<std::int64_t>(span.Days(), 0);
      }
      if (count > 0) ++matched;
      for (std::int64_t n = 0; n < count; ++n) {
        const MonthGrid::Cell cell = grid.CellOf(first.AddDays(n));
        if (!picture) {
          picture.emplace(LoadPictureFile(pictures, *rule.image));
          ExplainPicture(pictures, label + ": image", *rule.image, *picture, explain);
        }
        if (picture->ok()) {
          DrawPictureCentred(dc, grid.ColumnLeft(cell.column), grid.RowTop(cell.row), grid.rasterx,
                             grid.rastery, rule.centerx, rule.centery, *picture->value().picture);
        }
      }
      if (FAILED(store.FindNext(&item, &found))) {
        explain.Say(label + ": the calendar cannot be searched, no further icons are drawn");
        return;
      }
    }
    explain.Say(label + ": " + std::to_string(matched) +
                (matched == 1 ? " appointment" : " appointments") + " this month");
  }
}

}  // namespace wendalore
