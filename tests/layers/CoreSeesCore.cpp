// Compiled with the core's include root: a core header is found.
#include "base/LPath.h"
