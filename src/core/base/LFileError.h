#pragma once
// The sentence a message gives for a failed file operation: what the system's error number means
// for the user, so a message says what really happened ("The disk is full.") rather than a guess.

#include <string>

namespace sonetto {

// One sentence, ending with a full stop; empty for 0 (no cause known). EOVERFLOW stands for
// audio longer than a document can hold, which is how the document writer reports that limit.
std::string LFileErrorText(int error);

} // namespace sonetto
