#pragma once
// A file that replaces another only once it is complete: it is written under a temporary name in
// the target's folder (created exclusively, with the permissions the target has or would get) and
// renamed over the target by Commit. Until then the old file stays as it was; a writer that goes
// without committing removes its temporary file.

#include <string>

#include "base/LFileHandle.h"

namespace sonetto {

class LReplacingFile {
public:
    // Creates the temporary file beside `path`; IsOpen tells whether that worked.
    explicit LReplacingFile(std::string path);
    ~LReplacingFile();
    LReplacingFile(const LReplacingFile&) = delete;
    LReplacingFile& operator=(const LReplacingFile&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    const LFileHandle& File() const { return m_file; }
    // Closes the temporary file and renames it over the target; false (and the temporary file
    // gone) when that fails.
    bool Commit();

private:
    std::string m_path;
    std::string m_temporary;
    LFileHandle m_file;
};

} // namespace sonetto
