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

bool ContainsIgnoringAsciiCase(std::u16string_view text, std::u16string_view pattern) {
  if (pattern.empty()) return true;
  for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (EqualsIgnoringAsciiCase(text.substr(i, pattern.size()), pattern)) return true;
  }
  return false;
}

// For a rule that matched nothing: the appointments of the month it would match if case did
// not count, as a hint; empty when there are none.
std::string CaseHint(AppointmentStore& store, const AppointmentQuery& month, const IconRule& rule) {
  const bool anyCategory = !rule.category || *rule.category == u"all";
  if (anyCategory && (!rule.subject || rule.subject->empty())) return {};
  AppointmentQuery query;
  Appointment item;
  bool found = false;
  if (!RuleQuery(month, std::nullopt, std::nullopt, &query) ||
      FAILED(store.Find(query, &item, &found))) {
    return {};
  }
  int near = 0;
  std::u16string category;
  std::u16string subject;
  while (found) {
    const auto same = [&](const std::u16string& c) {
      return EqualsIgnoringAsciiCase(c, *rule.category);
    };
    const auto written = anyCategory
                             ? item.categories.end()
                             : std::find_if(item.categories.begin(), item.categories.end(), same);
    if ((anyCategory || written != item.categories.end()) &&
        (!rule.subject || ContainsIgnoringAsciiCase(item.subject, *rule.subject))) {
      if (++near == 1) {
        if (!anyCategory) category = *written;
        subject = item.subject;
      }
    }
    if (FAILED(store.FindNext(&item, &found))) break;
  }
  if (near == 0) return {};
  std::string hint = "; ignoring case " + std::to_string(near) +
                     (near == 1 ? " would match" : " would match, the first");
  if (!anyCategory) hint += " of category " + Quoted(category);
  if (rule.subject && !rule.subject->empty()) hint += " with subject " + Quoted(subject);
  return hint +
         " (categories and subjects are compared with case: write them as the calendar does)";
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
  const CivilDate monthLast = monthFirst.LastOfMonth();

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
    // The cell where the picture last changed nothing, nothing having been drawn since: a day
    // of many appointments is drawn until its pixels settle.
    bool isSettled = false;
    MonthGrid::Cell settled;
    while (found) {
      // The days the appointment marks: its start day, or with multiday="every" each day of
      // the shown month it covers.
      CivilDate first = LocalDateOf(item.start);
      std::int64_t count = 1;
      if (rule.everyDay) {
        DaySpan span = CoveredDays(item);
        span.first = std::max(span.first, monthFirst);
        span.last = std::min(span.last, monthLast);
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
        const bool same = isSettled && settled.column == cell.column && settled.row == cell.row;
        if (picture->ok() && !same) {
          const bool changed = DrawPictureCentred(
              dc, grid.ColumnLeft(cell.column), grid.RowTop(cell.row), grid.rasterx, grid.rastery,
              rule.centerx, rule.centery, *picture->value().picture);
          isSettled = !changed;
          settled = cell;
        }
      }
      if (FAILED(store.FindNext(&item, &found))) {
        explain.Say(label + ": the calendar cannot be searched, no further icons are drawn");
        return;
      }
    }
    explain.Say(label + ": " + std::to_string(matched) +
                (matched == 1 ? " appointment" : " appointments") + " this month" +
                (matched == 0 && explain.Listening() ? CaseHint(store, month, rule) : ""));
  }
}

}  // namespace wendalore
