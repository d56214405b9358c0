// Compiled with the services' include roots: the main window belongs to ui, so this file must not
// compile.
#include "windows/LMainWindow.h"
