#include "render/appointment_icons.h"

#include <algorithm>

#include "platform/int32.h"
#include "platform/text.h"
#include "render/month_grid.h"
#include "render/occurrence_days.h"
#include "render/rule_query.h"

namespace wendalore {
namespace {

// An icon rule's search as the layout writes it.
// A date as the days since 1 January 1970 that CoveredDays counts.
std::int64_t DayNumberOf(CivilDate date) { return date.SysDays().time_since_epoch().count(); }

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

void DrawAppointmentIcons(DrawingContext& dc, const ElementSpec& spec, const RECT& surfaceRect,
                          CivilDate shownMonth, AppointmentStore& store,
                          const PictureFiles& pictures, Explain& explain) {
  // The store is closed on every way out once it was opened, also after a failed logon.
  struct Session {
    AppointmentStore& store;
    ~Session() { store.Logoff(); }
  } session{store};
  if (FAILED(store.Logon())) {
    if (!spec.icons.empty()) explain.Say("the calendar cannot be opened: no icons are drawn");
    return;
  }

  const CalendarFields& fields = spec.calendar();
  const std::int32_t rasterx = fields.rasterx;
  const std::int32_t rastery = fields.rastery;
  const MonthGrid grid = GridOf(spec);
  const AppointmentQuery month = MonthQuery(shownMonth, false);
  const CivilDate monthFirst = shownMonth.FirstOfMonth();
  const std::int64_t monthFirstDay = DayNumberOf(monthFirst);
  const std::int64_t monthPastDay = monthFirstDay + monthFirst.DaysInMonth();

  int number = 0;
  for (const IconRule& rule : spec.icons) {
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
    bool pictureExplained = false;
    // Every appointment of the rule shows the same picture: it is looked up once.
    std::shared_ptr<const Picture> picture;
    bool pictureLoaded = false;
    while (found) {
      // The days the appointment marks: its start day, or with multiday="every" each day of
      // the shown month it covers.
      const CivilDate start = LocalDateOf(item.start);
      std::int64_t firstDay = DayNumberOf(start);
      std::int64_t pastDay = firstDay + 1;
      if (rule.everyDay) {
        const DaySpan span = CoveredDays(item);
        firstDay = std::max(span.first, monthFirstDay);
        pastDay = std::min(span.past, monthPastDay);
      }
      if (firstDay < pastDay) ++matched;
      for (std::int64_t dayNumber = firstDay; dayNumber < pastDay; ++dayNumber) {
        const CivilDate date = start.AddDays(dayNumber - DayNumberOf(start));
        const std::int16_t column = grid.ColumnOf(static_cast<std::int16_t>(date.Weekday()));
        const std::int32_t row = WeekRowOf(
            grid.ColumnOf(static_cast<std::int16_t>(date.FirstOfMonth().Weekday())), date.Day());
        const RECT cell =
            CellRect(surfaceRect, grid.ColumnLeft(column), grid.RowTop(row), rasterx, rastery);
        if (!pictureLoaded) {
          pictureLoaded = true;
          picture = LoadPictureFile(pictures, *rule.image);
        }
        const bool drawn = picture != nullptr;
        if (drawn) {
          DrawPictureCentred(dc, cell.left, cell.top, rasterx, rastery, rule.centerx,
                             rule.centery, *picture);
        }
        // Said once a rule: every appointment shows the same picture.
        if (!pictureExplained) {
          pictureExplained = true;
          if (drawn) {
            ExplainPictureNotKept(pictures, label + ": image", *rule.image, explain);
          } else {
            ExplainPictureNotDrawn(pictures, label + ": image", *rule.image, explain);
          }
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
