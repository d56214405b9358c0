#pragma once
// The temporary WAV file a decoding step writes. It lives in a folder private to this process
// ("sonetto-PID-XXXXXX" in $TMPDIR or /tmp, mode 0700, made on first use and removed at exit), so
// no other user or program can put a file or a link in its place, and no file of theirs is ever
// deleted here. The process holds a lock in it while it runs (LOwnerLock), so the folder of one
// that was killed can be told and swept at the next start. While the step runs the name is held by
// a lock file of the same name with
// ".lck", created exclusively; the WAV name is "Temp%d.wav" with the first number whose lock and
// file are both free. Both files go with this object: the WAV file's name is removed once its
// reader has it open (the open reader keeps the data until the source is released).

#include <string>

namespace sonetto {

class LTempWave {
public:
    LTempWave() = default;
    ~LTempWave() { Release(); }
    LTempWave(const LTempWave&) = delete;
    LTempWave& operator=(const LTempWave&) = delete;

    // Picks and locks a name; false when the private folder cannot be made.
    bool Reserve();
    // The WAV file's path (absolute); empty before Reserve.
    const std::string& Path() const { return m_path; }
    // Removes the lock file and the WAV file, whatever the step left.
    void Release();

    // The process's private temporary folder, made when first asked for; empty when it cannot be.
    static const std::string& PrivateFolder();
    // Removes the private folders of this user's processes that have ended without removing
    // theirs (killed while decoding), with the temporary files in them; nothing else.
    static void SweepLeftovers();

private:
    std::string m_path;
    std::string m_lock;
};

} // namespace sonetto
