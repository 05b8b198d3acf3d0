/*
 * Draws one layout element and writes it out as a PNG. The element's kind picks the renderer, and
 * the surface it returns is given a path and encoded; a missing surface, a missing file attribute,
 * a path that does not fit or a failed write ends the step with false and an explanation. The path
 * rules stand apart in OutputPathOf, which needs only the element and the base directory.
 */
#include "render/element_renderer.h"

#include <memory>
#include <string>
#include <string_view>

#include "calendar/dates.h"
#include "image/png_writer.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "render/agenda_renderer.h"
#include "render/calendar_renderer.h"
#include "render/header_renderer.h"

namespace wendalore {
namespace {

// Folds A to Z by hand, so "A.PNG" counts too; the length check keeps the subtraction from
// wrapping around for names under four characters.
bool EndsWithPng(std::string_view path) {
  if (path.size() < 4) return false;
  std::string end(path.substr(path.size() - 4));
  for (char& c : end) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return end == ".png";
}

}  // namespace

bool ElementRenderer::RenderElement(const ElementSpec& spec, const SYSTEMTIME& now,
                                    const std::u16string& baseDirectory, Explain& explain) {
  const PictureFiles pictures{pictures_, baseDirectory};
  const HolidayFiles holidays{holidays_, baseDirectory};
  // The agenda takes `now` itself, the other kinds only its date.
  const CivilDate today = LocalDateOf(now);
  std::unique_ptr<Surface> surface;
  switch (spec.kind) {
    case ElementKind::kCalendarHeader:
      surface = RenderHeader(spec, text_, today, explain);
      break;
    case ElementKind::kCalendar:
      surface = RenderCalendar(spec, GridServices{text_, pictures, appointments_, holidays}, today,
                               explain);
      break;
    case ElementKind::kDate:
      surface = RenderDate(spec, text_, holidays, today, explain);
      break;
    case ElementKind::kAgenda:
      surface = RenderAgenda(spec, text_, pictures, appointments_, holidays, now, explain);
      break;
  }
  if (!surface) {
    explain.Say("no picture is made, nothing is written");
    return false;
  }
  const std::string size =
      std::to_string(surface->Width()) + "x" + std::to_string(surface->Height()) + " picture";
  if (!spec.file) {
    explain.Say(size + " without a file attribute: nothing is written");
    return false;
  }
  const OutputPath output = OutputPathOf(spec, baseDirectory);
  const std::string path = Utf16ToUtf8(output.path);
  // `path` is put in front of the file name verbatim.
  if (spec.path && !spec.path->empty() && spec.path->back() != u'/' && !spec.file->empty() &&
      (*spec.file)[0] != u'/') {
    // With path "out" and file "a.png" the name becomes "outa.png"; the message changes nothing,
    // the picture still goes there.
    explain.Say("path " + Quoted(*spec.path) + " does not end in \"/\": the file is " +
                Quoted(*spec.path + *spec.file) + " (write path=" + Quoted(*spec.path + u"/") +
                " for the folder)");
  }
  if (!output.fits) {
    explain.Say(size + " for " + path + ": not written, the path is longer than " +
                std::to_string(kPathCapacity - 1) + " characters");
    return false;
  }
  const ErrorOr<WrittenFile> written = WritePng(*surface, output.path, encoders_);
  if (!written.ok()) {
    explain.Say(size + " for " + path + ": not written, " + written.reason());
    return false;
  }
  const std::string& through = written.value().throughLink;
  const char* format = EndsWithPng(path) ? "" : " (as PNG, whatever the name ends with)";
  explain.Say(size + " written to " +
              (through.empty() ? path : through + " (through the link " + path + ")") + format);
  return true;
}

// Both joins are plain concatenation, so the base directory must bring its own trailing slash:
// base "/b/", path "out/" and file "a.png" give "/b/out/a.png". A file that starts with "/"
// ignores both path and base. Without a file the path stays empty and `fits` false.
OutputPath OutputPathOf(const ElementSpec& spec, const std::u16string& baseDirectory) {
  OutputPath output;
  if (!spec.file) return output;
  const std::u16string& file = *spec.file;
  if (!file.empty() && file[0] == u'/') {
    output.path = file;
  } else {
    output.path = (spec.path ? *spec.path : baseDirectory) + file;
    // There is no working directory to fall back on: a path still relative after `path` is
    // put in front is read against the base directory.
    if (output.path.empty() || output.path[0] != u'/') output.path = baseDirectory + output.path;
  }
  output.fits = FitsPathBuffer(output.path);
  return output;
}

}  // namespace wendalore
