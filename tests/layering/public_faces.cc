// Builds: what render's users may include of the modules below it.
#include "layout/element_kinds.h"
#include "platform/appointments/appointments.h"
#include "platform/appointments/libical_store.h"
#include "render/element_renderer.h"
