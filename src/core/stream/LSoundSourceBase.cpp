/*
 * Holds the format a source announces and keeps its rate and channel count above zero, so dividing
 * by them is defined.
 */
#include "stream/LSoundSourceBase.h"

#include "base/LTrace.h"

namespace sonetto {

LSoundSourceBase::LSoundSourceBase(int32_t sampleRate, uint8_t channels, int32_t peakBound)
    : m_sampleRate(sampleRate), m_peakBound(peakBound), m_channels(channels) {
    // A rate of 0 with 2 channels ends as 44100, 2 channels and state 3.
    if (m_sampleRate <= 0) {
        m_sampleRate = 44100;
        m_state = kSourceBadFormat;
    }
    if (m_channels == 0) {
        m_channels = 1;
        m_state = kSourceBadFormat;
    }
}

void LSoundSourceBase::Seek(int32_t) {}

void LSoundSourceBase::SetSampleRate(int32_t sampleRate) {
    // A refusal keeps the old rate, and a later valid call does not clear the state.
    if (sampleRate <= 0) {
        LTRACE("LSoundSourceBase::SetSampleRate SampleRate <= 0 ERROR");
        m_state = kSourceBadFormat;
        return;
    }
    m_sampleRate = sampleRate;
}

void LSoundSourceBase::SetChannels(uint8_t channels) {
    if (channels == 0) {
        LTRACE("LSoundSourceBase::SetChannels nChans == 0 ERROR");
        m_state = kSourceBadFormat;
        return;
    }
    m_channels = channels;
}

} // namespace sonetto
