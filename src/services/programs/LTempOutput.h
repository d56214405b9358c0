#pragma once
// The file a save writes before it takes the place of the real one, and how it takes that place.
//
// The temporary file is ".NAME.sonetto-XXXXXX.EXT" in the target's own folder (so the last step
// is a rename on one file system), with the target's extension (some encoders choose their
// container by it) and as much of the target's name as lets the whole fit the 255 bytes a name
// may have. While it exists, a record in the "Current" data folder names it under a lock that the
// system drops when this process ends, however it ends; at start a process removes the temporary
// outputs whose owner is gone (SweepLeftovers), and nothing else.
//
// Putting it in place keeps the file what it was: the same owner and group where this process
// may set them (else the same mode, and a notice that the owner changed), and, for a file with
// several hard links, the same file: the finished output is copied over it only once all of it
// exists and room for it has been reserved, so no link is split off and a full disk leaves the
// old contents whole. A symbolic link is followed by the caller (ResolveTarget): the target it
// names is replaced and the link stays a link.

#include <string>

namespace sonetto {

class LTempOutput {
public:
    LTempOutput() = default;
    // Removes the temporary file unless it was put in place, and its record.
    ~LTempOutput();
    LTempOutput(const LTempOutput&) = delete;
    LTempOutput& operator=(const LTempOutput&) = delete;

    // Makes the temporary file beside `target` (created exclusively, with the mode the target has
    // or a new file would get) and records it. False with errno set when it cannot be made.
    bool Create(const std::string& target);
    const std::string& Path() const { return m_path; }

    // Puts the finished file in place of the target given to Create. False with errno set when
    // it could not be (the target is then as it was). `notice` gets a sentence for the user when
    // the file was saved but its owner could not be kept.
    bool PutInPlace(std::string& notice);

    // Removes the temporary file now (a failed or cancelled save).
    void Remove();

    // The path a save writes to for `path`: the final target of a chain of symbolic links (a
    // dangling link gives the name it points to), else `path` itself.
    static std::string ResolveTarget(const std::string& path);

    // The temporary file's name pattern for a target name ("XXXXXX" to be filled in).
    static std::string TemporaryName(const std::string& targetName);

    // Removes the temporary outputs whose saving process has ended without removing them.
    static void SweepLeftovers();

private:
    bool WriteInPlace(int targetFd, long long size);
    void DropRecord();

    std::string m_target;
    std::string m_path;
    std::string m_record; // the record's path; its lock is m_recordFd
    int m_recordFd = -1;
};

} // namespace sonetto
