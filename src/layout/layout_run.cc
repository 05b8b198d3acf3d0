/*
 * Loads one layout document and, in a single walk over the root's children, explains, parses and
 * renders each element of a known kind. Trouble before the walk returns with layoutRead still
 * false. After that the counts grow element by element, and a failing tree call returns what has
 * been counted so far.
 */
#include "layout/layout_run.h"

#include <memory>
#include <new>
#include <optional>

#include "layout/element_parser.h"
#include "layout/layout_explain.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// An element of the root that is no layout element; text, comments and instructions are not
// elements and have no attribute map.
void ExplainOtherNode(XmlNode& node, const std::u16string& name, Explain& explain) {
  std::unique_ptr<XmlAttributes> attributes;
  if (FAILED(node.GetAttributes(&attributes)) || !attributes) return;
  explain.Say(ElementLabel(node, name) + " is not a layout element, skipped" +
              DidYouMean(name, NamesOf(ElementKinds()), "<", ">"));
}

}  // namespace

PictureCount ProcessLayoutFile(const std::u16string& layoutPath,
                               const std::u16string& baseDirectory, XmlParser& xml, Clock& clock,
                               RenderStep& render, Explain& explain) {
  PictureCount count;
  std::unique_ptr<XmlDocument> document = xml.CreateDocument();
  if (!document) return count;

  // The two parts are joined without adding a separator, so baseDirectory has to end in one:
  // `/home/w/` and `a.xml` give `/home/w/a.xml`.
  const std::u16string resolved =
      !layoutPath.empty() && layoutPath[0] == u'/' ? layoutPath : baseDirectory + layoutPath;
  const std::string shown = "layout " + Utf16ToUtf8(resolved);
  if (!FitsPathBuffer(resolved)) {
    explain.Say(shown + ": the path is longer than " + std::to_string(kPathCapacity - 1) +
                " characters; no picture is made");
    return count;
  }
  if (const Status loaded = document->Load(resolved); !loaded.ok()) {
    explain.Say(shown + ": " + loaded.reason() + "; no picture is made");
    return count;
  }
  explain.Say(shown);

  const std::unique_ptr<XmlNode> root = document->SelectRoot(u"wendalore");
  if (!root) {
    const std::u16string name = document->GetRootName();
    // A root written `<Wendalore>` ends up here too, and only such a difference in case adds the
    // hint.
    explain.Say(
        shown + ": the root element is <" + Utf16ToUtf8(name) + ">, not <wendalore>" +
        (EqualsIgnoringAsciiCase(name, u"wendalore") ? " (the name is case-sensitive)" : "") +
        "; no picture is made");
    return count;
  }
  // Set before the walk, so the caller can tell a layout with no pictures from one that never
  // loaded.
  count.layoutRead = true;

  bool anyElement = false;
  std::unique_ptr<XmlNode> current;
  if (FAILED(root->GetFirstChild(&current))) return count;
  while (current) {
    std::u16string name;
    if (FAILED(current->GetNodeName(&name))) return count;
    if (const ElementKindRule* kind = FindElementKind(name)) {
      anyElement = true;
      // Puts the label before what the renderer says. ExplainElement gets the plain `explain`
      // instead, because its lines already carry the label.
      PrefixedExplain element(explain, ElementLabel(*current, name) + ": ");
      try {
        ExplainElement(*current, *kind, name, explain);
        const std::optional<ElementSpec> spec = ParseElement(*current, *kind);
        if (spec) {
          // The counts change only once this returns, so an element that throws bad_alloc is
          // counted once, in the handler.
          if (render.RenderElement(*spec, clock.GetLocalTime(), baseDirectory, element)) {
            ++count.written;
          } else {
            ++count.notWritten;
          }
        }
      } catch (const std::bad_alloc&) {
        // A picture that cannot be made for want of memory is not written; the others still are.
        ++count.notWritten;
        element.Say("not written: the memory to make it could not be had");
      }
    } else if (explain.Listening()) {
      ExplainOtherNode(*current, name, explain);
    }
    std::unique_ptr<XmlNode> next;
    // Returning here also skips the line about an empty root, since the rest of the children were
    // not seen.
    if (FAILED(current->GetNextSibling(&next))) return count;
    current = std::move(next);
  }
  // The flag follows the name alone, so a recognised element that gave no picture still keeps this
  // line from being said.
  if (!anyElement) {
    explain.Say(shown + ": the root holds no " + ListOfNames(NamesOf(ElementKinds())) + " element");
  }
  return count;
}

}  // namespace wendalore
