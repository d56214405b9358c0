/*
 * Keeps a recording as head and take, joining them before playback or a new recording.
 */
#include "devices/LRecordTarget.h"

#include "stream/LSoundTime.h"

namespace sonetto {

LRecordTarget::LRecordTarget(const LCutListAudio& document)
    : m_head(document.GetSampleRate(), document.GetChannels()), m_take(document) {}

void LRecordTarget::Merge() {
    if (m_head.GetSegmentCount() == 0)
        return;
    m_take.EfPaste(0, m_head);
    // Otherwise the next merge would insert the same head again.
    m_head.Clear();
}

LSoundSource LRecordTarget::GetSource() {
    Merge();
    return m_take.OpenSource();
}

LSoundSink LRecordTarget::GetSink(int32_t milliseconds) {
    Merge();
    const int32_t frame = LSoundTime(milliseconds).GetSamples(m_take.GetSampleRate());
    // After the merge, frame counts from the whole recording's start: 1500 ms at 44100 gives
    // 66150.
    m_take.EfCopy(0, frame, m_head);
    return m_take.OpenSink(m_take.GetSampleRate(), m_take.GetChannels());
}

} // namespace sonetto
