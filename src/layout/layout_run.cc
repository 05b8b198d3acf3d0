#include "layout/layout_run.h"

#include <memory>
#include <new>
#include <optional>

#include "layout/element_parser.h"
#include "platform/paths.h"

namespace wendalore {
namespace {

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<ElementSpec> ParseRecognised(const std::u16string& name, XmlNode& node) {
  if (EqualsIgnoringCase(name, u"CalendarHeader")) return ParseHeaderElement(node);
  if (EqualsIgnoringCase(name, u"Calendar")) return ParseCalendarElement(node);
  if (EqualsIgnoringCase(name, u"Date")) return ParseDateElement(node);
  return std::nullopt;
}

}  // namespace

void ProcessLayoutFile(const std::u16string& layoutPath, const std::u16string& baseDirectory,
                       XmlParser& xml, Clock& clock, RenderStep& render) {
  std::unique_ptr<XmlDocument> document = xml.CreateDocument();
  if (!document) return;

  const std::u16string resolved =
      !layoutPath.empty() && layoutPath[0] == u'/' ? layoutPath : baseDirectory + layoutPath;
  if (!FitsPathBuffer(resolved) || !document->Load(resolved)) return;

  const std::unique_ptr<XmlNode> root = document->SelectRoot(u"wendalore");
  if (!root) return;

  std::unique_ptr<XmlNode> current;
  if (FAILED(root->GetFirstChild(&current))) return;
  while (current) {
    std::u16string name;
    if (FAILED(current->GetNodeName(&name))) return;
    try {
      const std::optional<ElementSpec> spec = ParseRecognised(name, *current);
      if (spec) render.RenderElement(*spec, clock.GetLocalTime());
    } catch (const std::bad_alloc&) {
      // A picture that cannot be made for want of memory is not written; the others still are.
    }
    std::unique_ptr<XmlNode> next;
    if (FAILED(current->GetNextSibling(&next))) return;
    current = std::move(next);
  }
}

}  // namespace wendalore
