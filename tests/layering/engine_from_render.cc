// Must not build: the appointment engine behind the store interface is not render's to see.
#include "platform/appointments/ics_scan.h"
