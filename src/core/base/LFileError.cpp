/*
 * Maps an errno value to one sentence for the user through a single switch; numbers without a
 * sentence of their own fall back to the system's text.
 */
#include "base/LFileError.h"

#include <cerrno>
#include <cstring>

namespace sonetto {

std::string LFileErrorText(int error) {
    switch (error) {
    case 0:
        return {};
    // A used-up quota (EDQUOT) stops a write just as a full disk does, so both share the text.
    case ENOSPC:
    case EDQUOT:
        return "The disk is full.";
    case EFBIG:
        // The file reached the largest size the system or a limit lets it have.
        return "The disk may be full.";
    case EACCES:
    case EPERM:
        return "You do not have permission to write there.";
    case EROFS:
        return "The disk is read-only.";
    case ENOENT:
        return "The folder does not exist.";
    case ENOTDIR:
        return "A part of the path is not a folder.";
    case ENAMETOOLONG:
        return "The name is too long.";
    case EOVERFLOW:
        return "The audio is longer than the 2147483647 frames a document can hold.";
    case ENFILE:
        return "All 65535 cut numbers are in use.";
    case EIO:
        return "The disk reported an error.";
    default: {
        // Copied at once, since a later strerror call may overwrite its buffer.
        std::string text = std::strerror(error);
        return text + ".";
    }
    }
}

} // namespace sonetto
