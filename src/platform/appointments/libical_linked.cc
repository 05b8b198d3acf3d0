// The archive build links libical and ICU into the program: nothing is left to load.
#include "platform/appointments/libical_library.h"

namespace wendalore {

Status LoadLibical() { return Status::Ok(); }

}  // namespace wendalore
