#include "document/LCutListAudioSink.h"

#include <bit>
#include <cerrno>

#include "base/LFileError.h"
#include "base/LTrace.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

namespace {
// Peak records are held back until this many bytes have gathered: one write per 16 MB of audio.
constexpr size_t kRecordBatchBytes = 64 * 1024;
} // namespace

std::string CutWriteFailedMessage(const LCutListAudioSink& writer) {
    // The cause as it happened: no room, no folder, no permission, or more audio than a document
    // can hold.
    const std::string folder = LAudioCutTank::Global().GetWorkingFolder();
    const std::string cause = LFileErrorText(writer.GetError());
    return (writer.IsUsable() ? "Unable to write the audio to the working folder \""
                              : "Unable to create the audio files in the working folder \"") +
           folder + "\"." + (cause.empty() ? "" : " " + cause);
}

LCutListAudioSink::LCutListAudioSink(LCutListAudio* target, int32_t sampleRate, uint8_t channels)
    : LSoundSinkBase(UsableSampleRate(sampleRate), channels), m_target(target),
      m_peaks(GetChannels()) {
    if (!target || sampleRate <= 0) {
        LTRACE("LCutListAudioSink::LCutListAudioSink no target or a rate <= 0");
        AddState(kSinkUnusable);
        return;
    }
    m_records.reserve(kRecordBatchBytes + m_peaks.RecordBytes() * 64);
    LAudioCutTank& tank = LAudioCutTank::Global();
    m_cut = tank.GetNewRefAndIncRef();
    if (m_cut == kSilentCut) {
        SetError(ENFILE);
        AddState(kSinkUnusable);
        return;
    }
    const std::string aud = tank.GetAudFilePath(m_cut);
    const std::string grf = tank.GetGrfFilePath(m_cut);
    if (aud.empty() || grf.empty())
        SetError(ENAMETOOLONG); // the tank gives no path longer than a path may be
    if (aud.empty() || grf.empty() || !m_aud.Open(aud, LFileHandle::Mode::CreateAlways) ||
        !m_grf.Open(grf, LFileHandle::Mode::CreateAlways)) {
        LTRACE("LCutListAudioSink::LCutListAudioSink cannot create the files of cut %u",
               unsigned(m_cut));
        AddState(kSinkUnusable);
    }
}

LCutListAudioSink::~LCutListAudioSink() {
    LAudioCutTank& tank = LAudioCutTank::Global();
    if (IsUsable()) {
        m_peaks.FinishBlock(m_records);
        WriteRecords();
        const int64_t length = GetPosition();
        // A writer moved back leaves the files no longer than the cut.
        m_aud.Truncate(length * GetChannels() * static_cast<int64_t>(sizeof(LSample)));
        m_grf.Truncate(m_peaks.RecordOffset(length + LCutPeakBuilder::kBlockFrames - 1));
        if (IsOk() && !m_discard) {
            m_target->Clear();
            m_target->AddSegment(LCutSegment(m_cut, GetPosition(), kGainUnity, 0));
            m_target->SetFormat(GetSampleRate(), GetChannels());
        }
    }
    m_aud.Close();
    m_grf.Close();
    // The target's segment holds the cut from here; a cut nobody took goes with its files.
    tank.DecRef(m_cut);
}

void LCutListAudioSink::Write(const LSample* buffer, int32_t frames) {
    if (!IsOk() || frames <= 0)
        return;
    const int64_t position = GetPosition();
    if (position + frames > INT32_MAX) {
        LTRACE("LCutListAudioSink::Write the cut would be longer than 2^31 - 1 frames");
        SetError(EOVERFLOW);
        AddState(kSinkWriteFailed);
        return;
    }
    const size_t words = size_t(frames) * GetChannels();
    const LSample* bytes = buffer;
    if constexpr (std::endian::native == std::endian::big) {
        m_swapped.resize(words);
        for (size_t i = 0; i < words; ++i)
            m_swapped[i] =
                static_cast<LSample>(__builtin_bswap32(static_cast<uint32_t>(buffer[i])));
        bytes = m_swapped.data();
    }
    const int64_t offset = position * GetChannels() * static_cast<int64_t>(sizeof(LSample));
    if (!m_aud.WriteAt(offset, bytes, words * sizeof(LSample))) {
        LTRACE("LCutListAudioSink::Write cannot write cut %u", unsigned(m_cut));
        AddState(kSinkWriteFailed);
        return;
    }
    SetPosition(static_cast<int32_t>(position + frames));
    m_peaks.Add(buffer, frames, m_records);
    if (m_records.size() >= kRecordBatchBytes)
        WriteRecords();
}

void LCutListAudioSink::Seek(int32_t frame) {
    if (!IsUsable())
        return;
    WriteRecords();
    const int64_t p = frame > 0 ? frame : 0;
    SetPosition(static_cast<int32_t>(p));
    m_recordsOffset = m_peaks.RecordOffset(p);
    // The frames of this block before p are in the file already; the block's record must still
    // cover them, or the wave view and auto trim would take them for silence.
    const int64_t blockStart = p - p % LCutPeakBuilder::kBlockFrames;
    m_peaks.Restart(blockStart);
    const int32_t before = static_cast<int32_t>(p - blockStart);
    if (before > 0) {
        std::vector<LSample> frames(size_t(before) * GetChannels(), 0);
        m_aud.ReadAt(blockStart * GetChannels() * static_cast<int64_t>(sizeof(LSample)),
                     frames.data(), frames.size() * sizeof(LSample));
        if constexpr (std::endian::native == std::endian::big)
            for (LSample& s : frames)
                s = static_cast<LSample>(__builtin_bswap32(static_cast<uint32_t>(s)));
        std::vector<uint8_t> none;
        m_peaks.Add(frames.data(), before, none);
    }
}

void LCutListAudioSink::Flush() {
    if (!IsUsable())
        return;
    WriteRecords();
    if (m_peaks.Gathered() == 0 || !IsOk())
        return;
    // The record of the partly filled block as it stands; finishing the block writes it again.
    LCutPeakBuilder partial = m_peaks;
    std::vector<uint8_t> record;
    partial.FinishBlock(record);
    if (!m_grf.WriteAt(m_recordsOffset, record.data(), record.size())) {
        LTRACE("LCutListAudioSink::Flush cannot write the peaks of cut %u", unsigned(m_cut));
        AddState(kSinkWriteFailed);
    }
}

void LCutListAudioSink::WriteRecords() {
    if (m_records.empty())
        return;
    if (IsOk() && !m_grf.WriteAt(m_recordsOffset, m_records.data(), m_records.size())) {
        LTRACE("LCutListAudioSink::WriteRecords cannot write the peaks of cut %u", unsigned(m_cut));
        AddState(kSinkWriteFailed);
    }
    m_recordsOffset += static_cast<int64_t>(m_records.size());
    m_records.clear();
}

} // namespace sonetto
