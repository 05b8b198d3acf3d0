// The archive build links libjpeg and giflib into the program: nothing is left to load.
#include "platform/pictures/codec_libraries.h"

namespace wendalore {

Status LoadLibjpeg() { return Status::Ok(); }
Status LoadGiflib() { return Status::Ok(); }

}  // namespace wendalore
