#pragma once
// The cut tank: the one owner of the working folder in which all audio of the editor lives.
//
// A cut is a pair of files written once by the document writer and read-only afterwards:
// "<n>.aud" (no header; frames of little-endian signed 32-bit samples, channels interleaved) and
// "<n>.grf" (no header; per 256-frame block and channel a positive and a negative peak byte, see
// LCutPeakBuilder). Neither file stores the rate or the channel count: the documents that refer to
// a cut know them. Cut numbers are 0 ... 65534; 65535 (kSilentCut) names silence and has no files.
//
// The tank counts the segments that refer to each cut and deletes a cut's files when the last one
// goes. The counts are shared by every thread that copies or frees segment lists (the editor, the
// player, the wave views), so every count change and every allocation takes the tank's lock.
//
// Two running instances never share cut files: a process takes an exclusive lock on its working
// folder (a lock file in it, released by the system when the process ends, however it ends). A
// process that cannot get the lock works in a private subfolder that it creates and removes again
// when it lets go of the folder. When it lets go (at exit, or when the folder changes) it deletes
// only the cut files it owns: every canonical cut name ("0.aud" ... "65534.grf") in a folder it
// holds the lock of, and the cuts it made itself in any other case; never another file that merely
// ends in ".aud" or ".grf". A private subfolder that a killed process left behind (its lock is
// free) is removed by the next process that takes the folder, with the cut files in it.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/LOwnerLock.h"

namespace sonetto {

// The cut number of a silent segment.
inline constexpr uint16_t kSilentCut = 0xFFFF;
// A reference count that reaches this stays there: the cut may be referred to by more segments
// than a count can hold, so its files are kept until the working folder is let go.
inline constexpr uint16_t kSaturatedRefCount = 0xFFFF;

class LAudioCutTank {
public:
    // A tank without a working folder: its cut files cannot be created until one is set.
    LAudioCutTank();
    // Lets go of the working folder (see ReleaseWorkingFolder).
    ~LAudioCutTank();
    LAudioCutTank(const LAudioCutTank&) = delete;
    LAudioCutTank& operator=(const LAudioCutTank&) = delete;

    // The program's tank, used by every segment. It lives until the program ends.
    static LAudioCutTank& Global();

    // Takes `folder` (which must exist) for the cuts of this process: lets go of the previous
    // folder, then locks the new one, or, when another process holds it, creates a private
    // subfolder inside it and works there. A folder whose lock file cannot be made (a folder that
    // cannot be written) is used as it is; its cut files then fail as the writer reports. Refused
    // (false, nothing changes) while any cut is referenced, since the cuts would lose their files.
    bool SetWorkingFolder(const std::string& folder);

    // Deletes the cut files this process owns (all canonical cut names in a folder it holds, the
    // cuts it made in any other case), removes its private subfolder and drops the lock. The counts
    // are not touched: call it at exit or once no cut is referenced.
    void ReleaseWorkingFolder();

    // The folder the cut files go to: the folder given, or the private subfolder made in it.
    std::string GetWorkingFolder() const;
    // True when this process holds the lock of the folder given (false in a private subfolder and
    // when the folder could not be locked at all).
    bool HoldsGivenFolder() const;

    // A free cut number (the lowest) with its count set to 1, or kSilentCut when all 65,535 are in
    // use ("LAudioCutTank::GetNewRefAndIncRef() NO MORE FREE CUTS!!!!").
    uint16_t GetNewRefAndIncRef();
    // One more reference; a saturated count stays saturated. Nothing for kSilentCut.
    void IncRef(uint16_t cut);
    // One reference less; the last one deletes the ".aud" and then the ".grf" file (failures are
    // ignored). A saturated count is never lowered. Nothing for kSilentCut.
    void DecRef(uint16_t cut);

    uint16_t GetRefCount(uint16_t cut) const;
    // The number of cuts whose count is not 0.
    size_t CutsInUse() const;

    // The full path of a cut's files; empty for kSilentCut ("LAudioCutTank::GetAudFilePath called
    // on a silent segment") and when the path would be longer than kMaxPathChars.
    std::string GetAudFilePath(uint16_t cut) const;
    std::string GetGrfFilePath(uint16_t cut) const;

    // True for the file names the tank gives its cuts: a decimal number 0 ... 65534 without leading
    // zeros, then ".aud" or ".grf".
    static bool IsCutFileName(const std::string& name);

private:
    std::string CutPath(uint16_t cut, const char* extension, const char* caller) const;
    void DeleteCutFiles(uint16_t cut) const;
    void ReleaseLocked();

    mutable std::mutex m_lock;
    std::string m_folder;        // where the files go
    std::string m_privateFolder; // the subfolder this process made (removed when let go)
    LOwnerLock m_folderLock;     // the lock file held on the folder in use
    bool m_holdsGiven = false;
    std::vector<uint16_t> m_counts;
    std::vector<bool> m_made; // numbers handed out in the current folder
    uint32_t m_lowestFree = 0;
};

} // namespace sonetto
