// ICU linked as shared libraries brings its data with it.
#include "platform/icu_data.h"

namespace wendalore {

void EnsureIcuData() {}

}  // namespace wendalore
