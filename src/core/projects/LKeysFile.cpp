/*
 * Turns the key macro list into file bytes and back, and moves those bytes to and from disk.
 * Reading checks the path, loads a bounded number of bytes and hands them to ParseKeysFile;
 * writing takes the bytes of KeysFileBytes, puts them in a temporary file and renames that over
 * the target. The parser and the byte builder work on memory alone and must agree on the record
 * layout.
 */
#include "projects/LKeysFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/LByteOrder.h"
#include "base/LFileHandle.h"
#include "base/LTrace.h"

namespace sonetto {

LKeysFileState ParseKeysFile(std::span<const uint8_t> bytes, LSEMacroKeysList& keys) {
    keys.clear();
    bytes = bytes.first(std::min(bytes.size(), kMaxKeysFileBytes));
    if (bytes.empty() || bytes[0] != kKeysFileVersion)
        return LKeysFileState::kWrongVersion;
    size_t at = 1;
    // Since `at` stays within the size, the subtraction cannot wrap. One to three leftover bytes
    // are too few for a key code and end the list.
    while (bytes.size() - at >= 4) {
        LSEMacroKeys entry;
        entry.keyCode = LoadLE32(bytes.data() + at);
        at += 4;
        // A record without its count byte has no commands.
        size_t count = 0;
        if (at < bytes.size())
            count = bytes[at++];
        // With a count of 3 and 10 bytes left, whole is min(3, 10 / 4) = 2: two ids are kept and
        // the last two bytes are dropped.
        const size_t whole = std::min(count, (bytes.size() - at) / 4);
        entry.commands.reserve(whole);
        for (size_t i = 0; i < whole; ++i, at += 4)
            entry.commands.push_back({LoadLE32(bytes.data() + at)});
        keys.push_back(std::move(entry));
        if (whole < count)
            break; // the ids ran into the end
    }
    return LKeysFileState::kRead;
}

LKeysFileState ReadKeysFile(const std::string& path, LSEMacroKeysList& keys) {
    keys.clear();
    // Only a plain file is read: opening a pipe would wait for a writer, and a device may never
    // end.
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return LKeysFileState::kCannotOpen;
    LFileHandle file;
    if (!file.Open(path, LFileHandle::Mode::Read))
        return LKeysFileState::kCannotOpen;
    std::vector<uint8_t> bytes(kMaxKeysFileBytes);
    // Cuts the buffer to what was really read; otherwise the zeros behind a short file would be
    // parsed as further macros.
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    const LKeysFileState state = ParseKeysFile(bytes, keys);
    if (state == LKeysFileState::kWrongVersion)
        LTRACE("ReadKeysFile %s is not a version 0 key file", path.c_str());
    return state;
}

std::vector<uint8_t> KeysFileBytes(const LSEMacroKeysList& keys) {
    std::vector<uint8_t> bytes{kKeysFileVersion};
    for (const LSEMacroKeys& entry : keys) {
        const size_t count = std::min(entry.commands.size(), kMaxMacroCommands);
        const size_t at = bytes.size();
        // Five bytes hold the key code and the count, so a macro of two commands takes 5 + 4 * 2 =
        // 13 bytes.
        bytes.resize(at + 5 + 4 * count);
        StoreLE32(bytes.data() + at, entry.keyCode);
        bytes[at + 4] = static_cast<uint8_t>(count);
        for (size_t i = 0; i < count; ++i)
            StoreLE32(bytes.data() + at + 5 + 4 * i, entry.commands[i].id);
    }
    return bytes;
}

bool WriteKeysFile(const std::string& path, const LSEMacroKeysList& keys) {
    if (path.empty())
        return false;
    // One name per process: the file is only written from the user-interface thread.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    const std::vector<uint8_t> bytes = KeysFileBytes(keys);
    bool written = false;
    {
        LFileHandle file;
        if (file.Open(temporary, LFileHandle::Mode::CreateAlways)) {
            // The new file keeps the old one's permissions.
            struct stat old {};
            // When stat fails there is no old mode to copy and the new file keeps the one it was
            // created with. The fsync comes last, so the contents have been synced before the
            // rename gives them the real name.
            written = (::stat(path.c_str(), &old) != 0 ||
                       ::fchmod(file.Descriptor(), old.st_mode & 07777) == 0) &&
                      file.WriteAt(0, bytes.data(), bytes.size()) &&
                      ::fsync(file.Descriptor()) == 0;
        }
    }
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        LTRACE("WriteKeysFile cannot write %s", path.c_str());
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace sonetto
