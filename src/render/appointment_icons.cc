#include "render/appointment_icons.h"

#include "platform/int32.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "render/month_grid.h"

namespace wendalore {
namespace {

constexpr int kLocaleTextCapacity = 64;

// A formatted text kept within `capacity` units with the terminator, cut like a bounded printf.
std::u16string CutTo(std::u16string text, std::size_t capacity) {
  text.resize(Utf16CutPoint(text, capacity - 1));
  return text;
}

// An icon rule's search as the layout writes it.
std::string RuleText(const IconRule& rule) {
  std::string text = "category ";
  text += rule.category ? Quoted(*rule.category) : std::string("(any)");
  text += ", subject ";
  text += rule.subject ? Quoted(*rule.subject) : std::string("(any)");
  return text;
}

}  // namespace

std::u16string MonthRestriction(CivilDate shownMonth) {
  return BoundsRestriction(u"[Start]", shownMonth);
}

std::u16string MonthCoveringRestriction(CivilDate shownMonth) {
  return BoundsRestriction(u"[End]", shownMonth);
}

std::u16string BoundsRestriction(std::u16string_view lowerBound, CivilDate shownMonth) {
  const SYSTEMTIME start = LocalTimeOf(shownMonth.FirstOfMonth(), 0, 0, 0);
  const SYSTEMTIME end = LocalTimeOf(shownMonth.LastOfMonth(), 23, 59, 59);

  char16_t startTime[kLocaleTextCapacity] = {};
  char16_t startDate[kLocaleTextCapacity] = {};
  char16_t endTime[kLocaleTextCapacity] = {};
  char16_t endDate[kLocaleTextCapacity] = {};
  FormatTimeNoSeconds(start, startTime, kLocaleTextCapacity);
  FormatShortDate(start, startDate, kLocaleTextCapacity);
  FormatTimeNoSeconds(end, endTime, kLocaleTextCapacity);
  FormatShortDate(end, endDate, kLocaleTextCapacity);

  std::u16string text(lowerBound);
  text += u" >= \"";
  text += startDate;
  text += u' ';
  text += startTime;
  text += u"\" AND [Start] <= \"";
  text += endDate;
  text += u' ';
  text += endTime;
  text += u"\" ";
  return CutTo(std::move(text), kMonthRestrictionCapacity);
}

std::u16string CategoryClause(const OwnedString& category) {
  if (!category || *category == u"all") return {};
  std::u16string text = u"AND [Categories] = \"";
  // A quote in the category is doubled, so that it cannot end the quoted text early.
  for (const char16_t c : *category) {
    text += c;
    if (c == u'"') text += c;
  }
  text += u"\" ";
  return CutTo(std::move(text), kCategoryClauseCapacity);
}

bool ContainsText(std::u16string_view text, std::u16string_view pattern) {
  return text.find(pattern) != std::u16string_view::npos;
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
  const std::u16string monthRestriction = MonthRestriction(shownMonth);

  int number = 0;
  for (const IconRule& rule : spec.icons) {
    const std::string label = "<Icon> " + std::to_string(++number) + " " + RuleText(rule);
    if (!rule.image) {
      explain.Say(label + " has no image: skipped");
      continue;
    }
    const std::u16string query = monthRestriction + CategoryClause(rule.category);
    Appointment item;
    bool found = false;
    if (FAILED(store.Find(query, &item, &found))) {
      explain.Say(label + ": the calendar cannot be searched, no further icons are drawn");
      return;
    }
    int matched = 0;
    bool pictureExplained = false;
    // Every appointment of the rule shows the same picture: it is looked up once.
    std::shared_ptr<const Picture> picture;
    bool pictureLoaded = false;
    while (found) {
      if (!rule.subject || ContainsText(item.subject, *rule.subject)) {
        ++matched;
        const CivilDate start = LocalDateOf(item.start);
        const std::int16_t column = grid.ColumnOf(static_cast<std::int16_t>(start.Weekday()));
        const std::int32_t row = WeekRowOf(
            grid.ColumnOf(static_cast<std::int16_t>(start.FirstOfMonth().Weekday())), start.Day());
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
