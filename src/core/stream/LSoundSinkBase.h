#pragma once
// Sound sinks accept frames. Releasing the last handle of a sink finishes its output (closes the
// file, patches a header, turns the written cut into a document's content).

#include <cstdint>

#include "base/LRef.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

// State flags of a sink.
enum LSinkState : uint8_t {
    kSinkUnusable = 0x01,    // 0 channels were given, or the output could not be created
    kSinkWriteFailed = 0x02, // a write did not reach the output (disk full, broken pipe)
};

class LSoundSinkBase : public LRefCounted {
public:
    // 0 channels become 1 and mark the sink unusable.
    LSoundSinkBase(int32_t sampleRate, uint8_t channels);

    // Consumes frames * channels words and advances the position by `frames`.
    virtual void Write(const LSample* buffer, int32_t frames) = 0;
    virtual void Seek(int32_t frame);
    // Finishes the output now, as releasing the last handle would (the last buffered bytes written,
    // the header patched, the file closed, an encoder's input ended and its end awaited), so the
    // state tells afterwards whether all of it arrived: a save keeps a file only when it did.
    // Writes after it are ignored; calling it again does nothing.
    virtual void Close() {}

    int32_t GetPosition() const { return m_position; }
    int32_t GetSampleRate() const { return m_sampleRate; }
    uint8_t GetChannels() const { return m_channels; }
    uint8_t GetState() const { return m_state; }
    bool IsUsable() const { return (m_state & kSinkUnusable) == 0; }
    // True when nothing has gone wrong so far, neither at opening nor while writing.
    bool IsOk() const { return m_state == 0; }
    // Why the first failure happened, as a system error number (ENOSPC for a full disk), so the
    // message can name the real cause; 0 when it is not known.
    int GetError() const { return m_error; }

protected:
    void SetPosition(int32_t position) { m_position = position; }
    // Marks a failure. The first one keeps the error number of the call that just failed (errno,
    // unless SetError named the cause first).
    void AddState(uint8_t flags);
    void SetError(int error) {
        if (m_error == 0)
            m_error = error;
    }

private:
    int32_t m_position = 0;
    int32_t m_sampleRate;
    uint8_t m_channels;
    uint8_t m_state = 0;
    int m_error = 0;
};

} // namespace sonetto
