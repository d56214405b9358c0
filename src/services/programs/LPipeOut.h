#pragma once
// The pipe to an outside encoder: the encoder is started with its argument vector, its standard
// input the read end of a pipe (64 KB) whose write end only this program holds, its standard
// output the null device and its standard error a pipe whose last lines are kept for the message
// of a failure. Close ends the input and waits for the encoder, and counts only an encoder that
// ends by itself with exit code 0 as a success; one that does not end in time is killed, so a
// half-written file is never taken for a finished one.
//
// No wait here can outlast a cancel: writing to an encoder that has stopped reading, and waiting
// for one to finish, look at the cancel check every few tens of milliseconds, and a cancel kills
// and reaps the encoder.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/LPipe16Sink.h"
#include "programs/LChildProgram.h"

namespace sonetto {

// How the encoder ended, for the message of a save that failed.
struct LPipeOutReport {
    std::string program;       // the program started (arguments[0])
    bool started = false;      // it could be started at all
    bool ended = false;        // it ended by itself
    int exitCode = -1;         // its exit code once ended (-1: ended by a signal)
    int signal = 0;            // the signal that ended it
    bool timedOut = false;     // killed after kCloseWaitMs
    bool cancelled = false;    // killed because the user cancelled
    std::string lastErrorLine; // the last line it wrote on its standard error
};

class LPipeOut final : public LPipeWriter {
public:
    // How long Close waits for the encoder to finish the last of its input.
    static constexpr int kCloseWaitMs = 30000;
    // How often a blocked write or a wait looks at the cancel check.
    static constexpr int kCancelPollMs = 50;

    // True when the user has cancelled (the progress window's IsCancelled, which also keeps the
    // window responsive); empty for no cancel.
    using CancelCheck = std::function<bool()>;

    // Starts the encoder; nullptr when it cannot be started. `report`, when given, is filled in as
    // the encoder runs and ends (also when it cannot be started).
    static std::unique_ptr<LPipeOut> Open(const std::vector<std::string>& arguments,
                                          CancelCheck cancelled = {},
                                          std::shared_ptr<LPipeOutReport> report = {});
    ~LPipeOut() override;

    bool Write(const void* bytes, size_t count) override;
    bool Close() override;

private:
    LPipeOut() = default;
    // Takes what the encoder has written on its standard error, keeping the last lines.
    void DrainErrors();
    bool Cancelled();

    LChildProgram m_child;
    CancelCheck m_cancelled;
    std::shared_ptr<LPipeOutReport> m_report;
    std::string m_errors; // the tail of its standard error
    bool m_wasCancelled = false;
    bool m_closed = false;
    bool m_result = false;
};

} // namespace sonetto
