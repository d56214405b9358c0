// Compiled with the core's include root: Qt is not among the core's libraries, so this file must
// not compile.
#include <QString>
