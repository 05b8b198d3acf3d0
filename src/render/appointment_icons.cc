#include "render/appointment_icons.h"

#include "calendar/dates.h"
#include "platform/int32.h"
#include "platform/text.h"
#include "render/month_grid.h"
#include "render/rule_query.h"

namespace wendalore {
namespace {

// An icon rule's search as the layout writes it.
std::string RuleText(const IconRule& rule) {
  std::string text = "category ";
  text += rule.category ? Quoted(*rule.category) : std::string("(any)");
  text += ", subject ";
  text += rule.subject ? Quoted(*rule.subject) : std::string("(any)");
  return text;
}

}  // namespace

void DrawAppointmentIcons(DrawingContext& dc, const ElementSpec& spec, const RECT& surfaceRect,
                          const SYSTEMTIME& shownMonth, std::int32_t days, AppointmentStore& store,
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
  // A month outside the calendar's years has no days, and no window to search.
  const AppointmentQuery month =
      DaysQuery(shownMonth.wYear, shownMonth.wMonth, 1, days > 0 ? days : 0, false);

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
    if (days <= 0 || !RuleQuery(month, rule.category, rule.subject, &query) ||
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
      ++matched;
      const auto month = static_cast<std::int16_t>(item.start.wMonth);
      const auto day = static_cast<std::int16_t>(item.start.wDay);
      const auto year = static_cast<std::int16_t>(item.start.wYear);
      const std::int16_t column = grid.ColumnOf(DayOfWeek(month, day, year));
      const std::int32_t row = WeekRowOf(grid.ColumnOf(DayOfWeek(month, 1, year)), day);
      const RECT cell =
          CellRect(surfaceRect, grid.ColumnLeft(column), grid.RowTop(row), rasterx, rastery);
      if (!pictureLoaded) {
        pictureLoaded = true;
        picture = LoadPictureFile(pictures, *rule.image);
      }
      const bool drawn = picture != nullptr;
      if (drawn) {
        DrawPictureCentred(dc, cell.left, cell.top, rasterx, rastery, rule.centerx, rule.centery,
                           *picture);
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
