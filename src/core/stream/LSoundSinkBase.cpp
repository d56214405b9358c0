/*
 * Keeps a sink's format and gathers its failure flags, looking up errno only while no flag is set
 * yet.
 */
#include "stream/LSoundSinkBase.h"

#include <cerrno>

#include "base/LTrace.h"

namespace sonetto {

LSoundSinkBase::LSoundSinkBase(int32_t sampleRate, uint8_t channels)
    : m_sampleRate(sampleRate), m_channels(channels) {
    if (m_channels == 0) {
        LTRACE("LSoundSinkBase::LSoundSinkBase nChans == 0");
        m_channels = 1;
        m_state = kSinkUnusable;
    }
}

void LSoundSinkBase::Seek(int32_t) {}

void LSoundSinkBase::AddState(uint8_t flags) {
    // This test must precede the merge below, which makes the state nonzero.
    if (m_state == 0 && flags != 0)
        SetError(errno);
    m_state = static_cast<uint8_t>(m_state | flags);
}

} // namespace sonetto
