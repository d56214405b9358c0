/*
 * Splits the timeline at the recording position so that a new take replaces what follows it, and
 * joins the two parts again before reading, splitting or extracting.
 */
#include "devices/LRecordTarget.h"

#include <algorithm>

#include "stream/LSoundTime.h"

namespace sonetto {

LRecordTarget::LRecordTarget(const LCutListAudio& document, int32_t startFrame)
    : m_head(document.GetSampleRate(), document.GetChannels()), m_take(document),
      m_startFrame(std::clamp(startFrame, 0, document.GetEndSample())) {}

int32_t LRecordTarget::GetStartPosition() const {
    LSoundTime time;
    time.SetSamples(m_startFrame, GetSampleRate());
    return time.GetMilliseconds();
}

void LRecordTarget::Merge() {
    if (m_head.GetSegmentCount() == 0)
        return;
    m_take.EfPaste(0, m_head);
    m_head.Clear();
}

LSoundSource LRecordTarget::GetSource() {
    Merge();
    return m_take.OpenSource();
}

LSoundSink LRecordTarget::GetSink(int32_t milliseconds) {
    Merge();
    // Milliseconds are rounded down, so converting them back could land early: at 44100 Hz, frame
    // 100 gives 2 ms, which is only frame 88.
    int32_t frame = milliseconds == GetStartPosition()
                        ? m_startFrame
                        : LSoundTime(milliseconds).GetSamples(m_take.GetSampleRate());
    frame = std::clamp(frame, 0, m_take.GetEndSample());
    // Takes at frames 500 and then 200 leave 200; a later start never moves it forward.
    m_takeStart = m_hasTake ? std::min(m_takeStart, frame) : frame;
    m_hasTake = true;
    // Needs the merge above, as `frame` counts from the timeline's start.
    m_take.EfCopy(0, frame, m_head);
    return m_take.OpenSink(m_take.GetSampleRate(), m_take.GetChannels());
}

LCutListAudio LRecordTarget::GetRecording() {
    LCutListAudio recording(GetSampleRate(), GetChannels());
    if (!m_hasTake)
        return recording;
    Merge();
    m_take.EfCopy(m_takeStart, m_take.GetEndSample(), recording);
    return recording;
}

} // namespace sonetto
