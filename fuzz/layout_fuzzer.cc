// Renders a hostile layout document: the real parser, renderers, fonts, picture loader and
// appointment store, with pictures and a calendar in a scratch folder and every written picture
// kept in memory.
//
// Big surfaces (up to 64 Mi pixels) are legal but slow, so by default each element is shrunk
// before it is rendered when it could make a surface of more than 1 Mi pixels or use a font
// above 128 pixels; values that can make no surface at all are left as they are. Set
// WENDALORE_FUZZ_WHOLE=1 to render every element as it comes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "layout/layout_run.h"
#include "platform/appointments/libical_store.h"
#include "platform/drawing/drawing.h"
#include "platform/drawing/surface.h"
#include "platform/pictures/encoders.h"
#include "platform/pictures/pictures.h"
#include "platform/text.h"
#include "render/element_renderer.h"
#include "render/holiday_calendars.h"
#include "support/fake_services.h"
#include "support/recording_explain.h"

#ifndef WENDALORE_SOURCE_DIR
#error "WENDALORE_SOURCE_DIR must name the source tree"
#endif

using namespace wendalore;

namespace {

constexpr std::int64_t kFastPixels = std::int64_t{1} << 20;
constexpr std::int32_t kFastFont = 128;

fuzz::ScratchFolder& Scratch() {
  static fuzz::ScratchFolder folder;
  return folder;
}

// The range [low, high] of a surface side, given the element's size, a measured length from 0
// to `measured` and the margin, cut to the sides a surface may have; false when it is empty.
bool SideRange(std::int64_t given, std::int64_t measured, std::int32_t margin, std::int64_t* high) {
  std::int64_t low = given != 0 ? given : 0;
  std::int64_t top = given != 0 ? given : measured;
  low += 2 * std::int64_t{margin};
  top += 2 * std::int64_t{margin};
  low = std::max<std::int64_t>(low, 1);
  top = std::min<std::int64_t>(top, kMaxSurfaceSide);
  *high = top;
  return low <= top;
}

std::int32_t Shrink(std::int32_t v) { return v % 257; }

// Makes a spec whose surface stays small, when it could be large.
void KeepFast(ElementSpec& spec) {
  if (spec.font && (spec.font->size > kFastFont || spec.font->size < -kFastFont)) {
    spec.font->size %= kFastFont + 1;
  }
  const std::int64_t fontSize =
      spec.font && spec.font->size != 0 ? std::abs(std::int64_t{spec.font->size}) : 16;
  std::int64_t measuredW = 0;
  std::int64_t measuredH = 0;
  std::int64_t givenW = spec.width;
  CalendarFields* calendar = std::get_if<CalendarFields>(&spec.fields);
  if (calendar) {
    measuredW = 7 * std::int64_t{calendar->rasterx};
    measuredH = 7 * std::int64_t{calendar->rastery};
    // The week-number column widens a given width as well as the derived one.
    if (calendar->weeknumbers) {
      measuredW += calendar->rasterx;
      if (givenW != 0) givenW += calendar->rasterx;
    }
  } else if (const AgendaFields* agenda = std::get_if<AgendaFields>(&spec.fields)) {
    // At most as wide as an agenda grows by itself, `lines` lines of under three font heights.
    measuredW = 1024;
    measuredH = AgendaLines(*agenda) * 3 * fontSize;
  } else {
    // A line of at most 63 characters, each far narrower than three font heights.
    measuredW = 63 * 3 * fontSize;
    measuredH = 3 * fontSize;
  }
  std::int64_t highW = 0;
  std::int64_t highH = 0;
  const bool possible = SideRange(givenW, measuredW, spec.marginx, &highW) &&
                        SideRange(spec.height, measuredH, spec.marginy, &highH);
  if (!possible || highW * highH <= kFastPixels) return;
  spec.width = Shrink(spec.width);
  spec.height = Shrink(spec.height);
  spec.marginx = Shrink(spec.marginx);
  spec.marginy = Shrink(spec.marginy);
  if (calendar) {
    calendar->rasterx = Shrink(calendar->rasterx);
    calendar->rastery = Shrink(calendar->rastery);
  }
}

class FastRender final : public RenderStep {
 public:
  FastRender(RenderStep& target, bool whole) : target_(target), whole_(whole) {}
  bool RenderElement(const ElementSpec& spec, const SYSTEMTIME& now,
                     const std::u16string& baseDirectory, Explain& explain) override {
    if (whole_) return target_.RenderElement(spec, now, baseDirectory, explain);
    ElementSpec fast = spec;
    KeepFast(fast);
    return target_.RenderElement(fast, now, baseDirectory, explain);
  }

 private:
  RenderStep& target_;
  bool whole_;
};

NameTables& Names() {
  static NameTables names = [] {
    NameTables tables;
    const char16_t* weekdays[] = {u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"};
    const char16_t* months[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"\U0001D518Dec"};
    for (int i = 0; i < 7; ++i) {
      std::char_traits<char16_t>::copy(tables.shortWeekdayNames[i], weekdays[i], 3);
      std::char_traits<char16_t>::copy(tables.longWeekdayNames[i], u"\u65E5\u66DC\u65E5day", 7);
    }
    for (int i = 0; i < 12; ++i) {
      std::char_traits<char16_t>::copy(tables.shortMonthNames[i], months[i],
                                       std::char_traits<char16_t>::length(months[i]) + 1);
      std::char_traits<char16_t>::copy(tables.longMonthNames[i], u"\u5341\u4E8C\u6708 month", 10);
    }
    return tables;
  }();
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Watch();
  setenv("TZ", "Europe/Berlin", 0);
  tzset();
  const std::string source = WENDALORE_SOURCE_DIR;
  for (const char* name : {"today.png", "work.png", "birthday.png", "meeting.png"}) {
    Scratch().Copy(source + "/examples/images/" + name, std::string("images/") + name);
  }
  Scratch().Copy(source + "/examples/Calendar/sample.ics", "Calendar/sample.ics");
  Scratch().Write("images/broken.png", "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WatchedInput watched;
  static const std::unique_ptr<Graphics> graphics = CreateGraphics();
  static const std::unique_ptr<FileSystem> disk = CreatePosixFileSystem();
  static const std::unique_ptr<XmlParser> xml = CreateXmlParser(*disk);
  static fuzz::MemoryFileSystem output;
  static const std::unique_ptr<ImageEncoderRegistry> encoders = CreateEncoderRegistry(output);
  static const bool whole = std::getenv("WENDALORE_FUZZ_WHOLE") != nullptr;
  if (!graphics || !encoders) std::abort();
  output.written.clear();
  output.files.clear();

  const std::string layout =
      Scratch().Write("layout.xml", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::unique_ptr<PictureLoader> pictures = CreatePictureLoader(*disk);
  // Explanations are asked for, so that their paths are walked too.
  testing::RecordingExplain explain;
  const std::unique_ptr<AppointmentStore> store =
      CreateCalendarFolderStore(*disk, Scratch().Directory() + "Calendar", testing::ProcessZone(), explain);
  if (!pictures || !store) std::abort();

  const std::u16string baseDirectory = Utf8ToUtf16(Scratch().Directory());
  TextColors colors{RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  StoreHolidayCalendars holidays(*disk, [&explain](const std::u16string& path) {
    return CreateNamedCalendarStore(*disk, Utf16ToUtf8(path), testing::ProcessZone(), explain);
  });
  ElementRenderer renderer(TextServices{*graphics, Names(), colors}, *pictures, *store, holidays,
                           *encoders);
  FastRender render(renderer, whole);
  testing::SteppingClock clock(SYSTEMTIME{2027, 3, 3, 10, 9, 41, 7, 0});
  ProcessLayoutFile(Utf8ToUtf16(layout), baseDirectory, *xml, clock, render, explain);
  return 0;
}
