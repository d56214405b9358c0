#pragma once
// The pipe to an outside encoder: the encoder is started with its argument vector, its standard
// input the read end of a pipe (64 KB) whose write end only this program holds, its standard
// output and error the null device. Close ends the input and waits for the encoder, and counts
// only an encoder that ends by itself with exit code 0 as a success; one that does not end in time
// is killed, so a half-written file is never taken for a finished one.

#include <memory>
#include <string>
#include <vector>

#include "formats/LPipe16Sink.h"
#include "programs/LChildProgram.h"

namespace sonetto {

class LPipeOut final : public LPipeWriter {
public:
    // How long Close waits for the encoder to finish the last of its input.
    static constexpr int kCloseWaitMs = 30000;

    // Starts the encoder; nullptr when it cannot be started.
    static std::unique_ptr<LPipeOut> Open(const std::vector<std::string>& arguments);
    ~LPipeOut() override;

    bool Write(const void* bytes, size_t count) override;
    bool Close() override;

private:
    LPipeOut() = default;

    LChildProgram m_child;
    bool m_closed = false;
    bool m_result = false;
};

} // namespace sonetto
