// Compiled with the core's include root: the settings store belongs to services, so this file must
// not compile.
#include "app/LSettings.h"
