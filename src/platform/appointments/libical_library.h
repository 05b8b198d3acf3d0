// libical, and the ICU calls the zones make beside it. The default build does not link them:
// they are loaded the first time a run reads a calendar file, and every call the store makes
// goes to the library loaded then. The archive build links them, and loading them is nothing.
#pragma once

#include "platform/status.h"

namespace wendalore {

// Loads libical and ICU's zone calls once per process, or says why they could not be. The store
// calls it before it reads a calendar file, and calls nothing of libical's when it fails.
Status LoadLibical();

}  // namespace wendalore
