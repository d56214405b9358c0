#include "programs/LPipeOut.h"

#include <fcntl.h>

#include "base/LTrace.h"

namespace sonetto {

std::unique_ptr<LPipeOut> LPipeOut::Open(const std::vector<std::string>& arguments) {
    std::unique_ptr<LPipeOut> pipe(new LPipeOut);
    // The encoders' own chatter would only run through the terminal's progress line.
    if (!pipe->m_child.Start(arguments, LChildProgram::Stream::Pipe))
        return nullptr;
    ::fcntl(pipe->m_child.InputFd(), F_SETPIPE_SZ, 65536);
    return pipe;
}

LPipeOut::~LPipeOut() {
    Close();
}

bool LPipeOut::Write(const void* bytes, size_t count) {
    return !m_closed && m_child.WriteInput(bytes, count);
}

bool LPipeOut::Close() {
    if (m_closed)
        return m_result;
    m_closed = true;
    m_child.CloseInput();
    if (!m_child.WaitForExit(kCloseWaitMs)) {
        LTRACE("LPipeOut::Close the encoder did not end within %d ms", kCloseWaitMs);
        m_child.Kill();
        return m_result = false;
    }
    if (!m_child.Succeeded())
        LTRACE("LPipeOut::Close the encoder failed, exit code %d", m_child.ExitCode());
    return m_result = m_child.Succeeded();
}

} // namespace sonetto
