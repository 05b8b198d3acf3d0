// Must not build: layout uses calendar, which reads the settings for itself.
#include "settings/settings_store.h"
