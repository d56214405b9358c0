// Compiled with the services' include roots: its own headers and the core's are found.
#include "app/LSettings.h"
#include "stream/LSoundSource.h"
