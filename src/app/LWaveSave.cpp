/*
 * Saves a document by pumping its source into a sink on a temporary file, then renaming that file
 * over the target. Process checks the request, makes the temporary, runs the pump's own Process,
 * and flushes and closes the sink before it settles the result. A cancel or failure after the
 * temporary exists unlinks it again.
 */
#include "app/LWaveSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/LPath.h"
#include "base/LTrace.h"
#include "formats/LSNKPCMFile.h"
#include "formats/LWaveFile.h"
#include "stream/LPRSourceToSink.h"

namespace sonetto {

namespace {

// The permission bits a new file gets under the process's file mode mask.
mode_t NewFileMode() {
    // umask can only be read by setting it, so the old mask goes straight back. A mask of 022
    // gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

int Process(LProgressDialog& dialog, LWaveSave& record) {
    const std::string failed = "Unable to create file \"" + record.path + "\"for saving.";
    if (!record.audio || !LPathExtensionIs(record.path, ".wav")) {
        dialog.ShowError(failed);
        return 2;
    }
    // mkstemp writes the chosen name into this string. Staying in the target's folder lets the
    // later rename replace the target in one step.
    std::string temporary = record.path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        LTRACE("LWaveSave cannot make a file beside %s", record.path.c_str());
        dialog.ShowError(failed);
        return 2;
    }
    ::fchmod(fd, NewFileMode());
    ::close(fd);

    int result;
    {
        LSoundSink sink = LWaveFile::OpenSink(temporary, record.audio->GetSampleRate(), 0, 16,
                                              record.audio->GetChannels());
        if (!sink || !sink->IsUsable()) {
            sink.Reset();
            ::unlink(temporary.c_str());
            dialog.ShowError(failed);
            return 2;
        }
        LPRSourceToSink pump{"Saving file...", record.audio->OpenSource(), sink};
        result = Process(dialog, pump);
        pump.sink.Reset();
        // The writer holds back up to a quarter megabyte; its last write must be seen to fail.
        if (auto* pcm = dynamic_cast<LSNKPCMFileBase*>(sink.Get()))
            pcm->Flush();
        // Asked after the flush, so that its failure counts, and before Reset gives up the sink.
        const bool written = sink->IsOk();
        sink.Reset(); // patches the header in place
        // Only a success is turned into a failure; a cancel (1) stays a cancel and shows no
        // message.
        if (result == 0 && !written)
            result = 2;
    }
    if (result == 0 && ::rename(temporary.c_str(), record.path.c_str()) != 0)
        result = 2;
    if (result != 0) {
        ::unlink(temporary.c_str());
        if (result == 2)
            dialog.ShowError(failed);
    }
    return result;
}

} // namespace sonetto
