// The layout run: walks the layout document and renders each recognised element in order.
#pragma once

#include <string>

#include "layout/render_step.h"
#include "platform/clock.h"
#include "platform/explain.h"
#include "platform/xml.h"

namespace wendalore {

// The pictures of a run, for its last explanation.
struct PictureCount {
  int written = 0;
  int notWritten = 0;
  bool layoutRead = false;  // the document was read and its root is <wendalore>
};

// Opens the layout document at `layoutPath` (a relative path is joined to `baseDirectory`),
// and hands every element of a known kind under its `wendalore` root, in document order, to
// `render` with the local time read just before and `baseDirectory`. Reports nothing but to
// `explain`.
PictureCount ProcessLayoutFile(const std::u16string& layoutPath,
                               const std::u16string& baseDirectory, XmlParser& xml, Clock& clock,
                               RenderStep& render, Explain& explain);

}  // namespace wendalore
