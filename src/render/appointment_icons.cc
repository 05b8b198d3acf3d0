#include "render/appointment_icons.h"

#include "calendar/dates.h"
#include "platform/int32.h"
#include "platform/locale.h"
#include "platform/text.h"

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

std::u16string MonthRestriction(const SYSTEMTIME& shownMonth, std::int32_t days) {
  return BoundsRestriction(u"[Start]", shownMonth, days);
}

std::u16string MonthCoveringRestriction(const SYSTEMTIME& shownMonth, std::int32_t days) {
  return BoundsRestriction(u"[End]", shownMonth, days);
}

std::u16string BoundsRestriction(std::u16string_view lowerBound, const SYSTEMTIME& shownMonth,
                                 std::int32_t days) {
  SYSTEMTIME start = shownMonth;
  start.wDay = 1;
  start.wHour = 0;
  start.wMinute = 0;
  start.wSecond = 0;
  SYSTEMTIME end = shownMonth;
  end.wDay = static_cast<std::uint16_t>(days);
  end.wHour = 23;
  end.wMinute = 59;
  end.wSecond = 59;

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

  const std::u16string monthRestriction = MonthRestriction(grid.shown, grid.days);

  int number = 0;
  for (const IconRule& rule : icons) {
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
        const MonthGrid::Cell cell = grid.CellOf(static_cast<std::int16_t>(item.start.wMonth),
                                                 static_cast<std::int16_t>(item.start.wDay),
                                                 static_cast<std::int16_t>(item.start.wYear));
        if (!pictureLoaded) {
          pictureLoaded = true;
          picture = LoadPictureFile(pictures, *rule.image);
        }
        const bool drawn = picture != nullptr;
        if (drawn) {
          DrawPictureCentred(dc, grid.ColumnLeft(cell.column), grid.RowTop(cell.row), grid.rasterx,
                             grid.rastery, rule.centerx, rule.centery, *picture);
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
