/*
 * Writes new content to a hidden sibling of the target and swaps it in with a rename. A non-empty
 * m_temporary means the destructor still has a file to remove, so Commit clears it on both
 * outcomes once it has tried the rename.
 */
#include "base/LReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "base/LPath.h"

namespace sonetto {

LReplacingFile::LReplacingFile(std::string path) : m_path(std::move(path)) {
    std::string name = LPathJoin(LPathFolder(m_path), ".");
    name += LPathFileName(m_path);
    name += ".sonetto-XXXXXX";
    // mkostemp fills in the X characters in place, so `name` then holds the real name.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat existing {};
    mode_t mode;
    if (::stat(m_path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // umask can only be read by setting it; a mask of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    m_temporary = name;
    if (!m_file.Open(m_temporary, LFileHandle::Mode::Modify))
        ::unlink(m_temporary.c_str());
}

LReplacingFile::~LReplacingFile() {
    if (!m_temporary.empty()) {
        m_file.Close();
        ::unlink(m_temporary.c_str());
    }
}

bool LReplacingFile::Commit() {
    if (!m_file.IsOpen())
        return false;
    // The data must reach the disk before the rename makes it the target.
    const bool synced = ::fsync(m_file.Descriptor()) == 0;
    m_file.Close();
    if (!synced || std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

} // namespace sonetto
