// libjpeg and giflib. The default build does not link them: each is loaded the first time a run
// decodes a JPEG or a GIF. The archive build links them, and loading them is nothing.
#pragma once

#include "platform/status.h"

namespace wendalore {

// Load the library once per process, or say why it could not be; the decoder is called only
// when it succeeded.
Status LoadLibjpeg();
Status LoadGiflib();

}  // namespace wendalore
