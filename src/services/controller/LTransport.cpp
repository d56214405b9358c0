#include "controller/LTransport.h"

#include <algorithm>

#include "app/LSettingKeys.h"
#include "controller/LMainView.h"
#include "controller/LUserInterface.h"
#include "controller/MainDialog.h"
#include "devices/LMixer.h"
#include "devices/alsa/LAlsaMixer.h"
#include "devices/alsa/LWaveOut.h"
#include "stream/LSRCScanPlay.h"

namespace sonetto {

namespace {

int32_t OutputDevice() {
    return SettingsRead(keys::Settings::kSoundOutDevice) - 1;
}

} // namespace

LTransport::LTransport(MainDialog& owner, LMainView& view, LUserInterface& ui)
    : m_owner(owner), m_view(view), m_ui(ui) {
    m_player.SetNotify(this, 0);
    m_speed = SettingsRead(keys::Settings::kPlaySpeed);
    // The device's volume as it stands, shown and applied again.
    const uint32_t volume = LWaveOut::GetVolume(OutputDevice());
    AdjustPlayVolume(static_cast<int>(volume & 0xFFFF) / 1424 - 36);
    m_owner.SetPlayerControl(this);
    m_view.Refresh(kRefreshMenus);
}

LTransport::~LTransport() {
    m_owner.SetPlayerControl(nullptr);
    m_player.SetNotify(nullptr);
    m_player.Stop();
}

void LTransport::UseDeviceSetting() {
    m_player.SetDevice(SettingsRead(keys::Settings::kSoundOutDevice));
}

void LTransport::PlaceCursor(LSEFile& file, int32_t frame) {
    file.cursor = std::clamp(frame, 0, file.audio.GetEndSample());
    file.ShowCursor();
    m_view.RefreshFileWindow(file);
    m_view.Refresh(kRefreshDisplays);
    m_owner.RefreshAnalysisViews(file);
}

void LTransport::CmPlay(bool keepPosition) {
    StartPlaying(keepPosition, false);
}

void LTransport::PlayAutomatically() {
    // Not even tried: a missing device may take its time to say so, and editing never waits.
    if (!m_playbackOff)
        StartPlaying(false, true);
}

void LTransport::DeviceFailed(bool automatic) {
    if (!m_playbackOff) {
        m_playbackOff = true;
        m_view.SetStatusText(kPlaybackOffStatus);
    }
    if (automatic && m_deviceReported)
        return;
    m_deviceReported = true;
    std::string text = kPlayerDeviceMessage;
    const std::string& why = m_player.GetStartError();
    if (!why.empty())
        text += "\nSound device " + why;
    m_ui.ShowMessage(text, "Sonetto", LMessageIcon::Information, LMessageButtons::Ok);
}

void LTransport::StartPlaying(bool keepPosition, bool automatic) {
    LSEFile* file = m_owner.GetActiveFile();
    if (!file)
        return;
    if (m_player.IsCued()) {
        m_player.Play();
        return;
    }
    CmStop();
    const int32_t rate = file->audio.GetSampleRate();
    if (!keepPosition && file->cursor > file->audio.GetEndSample() - rate)
        PlaceCursor(*file, 0);
    LSoundSource source;
    if (file->HasSelection()) {
        // The selection, from its start to its end: a reader of the document up to the end.
        PlaceCursor(*file, file->selectionStart);
        m_playingSelection = true;
        LCutListAudio upToEnd;
        file->audio.EfCopy(0, file->selectionEnd, upToEnd);
        source = upToEnd.OpenSource();
    } else {
        source = file->audio.OpenSource();
    }
    if (file->cursor != 0)
        source->Seek(file->cursor);
    // Slow and fast play: half and one and a half times the speed, at the same pitch.
    if (m_speed == 0 || m_speed == 2) {
        LSPScanPlay scan((m_speed + 1) * 0.5, 1.0, 0);
        source = scan.OpenSource(source);
    }
    UseDeviceSetting();
    if (!m_player.Start(source)) {
        DeviceFailed(automatic);
    } else if (m_playbackOff) {
        m_playbackOff = false;
        m_view.SetStatusText("");
    }
    m_repeat = m_speed == 8;
}

void LTransport::CmPlaySpeed(int index) {
    SettingsWrite(keys::Settings::kPlaySpeed, index);
    m_speed = index;
    CmPlay(false);
    // The checked radio item of the speed menu follows GetPlaySpeed.
    m_view.Refresh(kRefreshMenus);
}

void LTransport::CmStop() {
    // The repeat goes first, so that the stop notice does not start playing again.
    m_repeat = false;
    m_player.Stop();
    m_playingSelection = false;
}

void LTransport::Seek(int32_t frame) {
    if (m_player.IsOpen())
        m_player.Seek(frame);
}

void LTransport::CmStart() {
    if (m_player.IsOpen()) {
        m_player.Seek(0);
    } else if (m_owner.GetActiveFile()) {
        m_owner.SetCursorPosition(0);
    }
}

void LTransport::CmEnd() {
    if (m_player.IsOpen()) {
        m_player.SeekToEnd();
    } else if (LSEFile* file = m_owner.GetActiveFile()) {
        m_owner.SetCursorPosition(file->audio.GetEndSample());
    }
}

void LTransport::CmBack() {
    StartWinding(true);
}

void LTransport::CmFwd() {
    StartWinding(false);
}

void LTransport::StartWinding(bool backwards) {
    LSEFile* file = m_owner.GetActiveFile();
    if (!file || (backwards ? m_rewinding : m_fastForwarding))
        return;
    if (backwards ? m_fastForwarding : m_rewinding)
        CmBackFwdStop();
    m_resume = ScanResumeOf(m_player);
    const bool wasCued = m_resume == LScanResume::kCue;
    CmStop();
    if (backwards) {
        const int32_t step = LWindingBackStep(file->audio.GetSampleRate(), wasCued);
        m_owner.SetCursorPosition(std::max(file->cursor - step, 0));
    }
    LSoundSource source = file->audio.OpenSource();
    source->Seek(file->cursor);
    source = LWindingScan(backwards, wasCued).OpenSource(source);
    UseDeviceSetting();
    if (SettingsRead(keys::Settings::kReduceVolWhenRewind))
        AdjustPlayVolume(-8);
    // A scan that cannot start stays silent; only Play reports the device.
    m_player.Start(source);
    (backwards ? m_rewinding : m_fastForwarding) = true;
}

void LTransport::CmBackFwdStop() {
    // A release without a scan (a key let go that never started one) leaves playing alone.
    if (!m_rewinding && !m_fastForwarding)
        return;
    if (SettingsRead(keys::Settings::kReduceVolWhenRewind))
        AdjustPlayVolume(SettingsRead(keys::Settings::kPlayVolume));
    m_player.Stop();
    const LScanResume resume = m_resume;
    m_resume = LScanResume::kNothing;
    m_rewinding = false;
    m_fastForwarding = false;
    // The position notices have moved the cursor along, so playing or cueing goes on where the
    // scan stopped.
    if (resume == LScanResume::kCue)
        CmScrub();
    else if (resume == LScanResume::kPlay)
        CmPlay(false);
}

void LTransport::CmScrub() {
    if (!m_player.IsOpen())
        CmPlay(false);
    m_player.Cue();
}

void LTransport::AdjustPlayVolume(int decibels) {
    decibels = std::clamp(decibels, -127, 127);
    LWaveOut::SetVolume(OutputDevice(), LAlsaMixer::BothChannels(LMixer::VolumeFromDB(decibels)));
    m_view.ShowPlayVolume(decibels);
}

void LTransport::EvPlayerStarted(uint32_t) {
    m_view.ShowPlayerActive(true);
    m_view.Refresh(kRefreshMenus);
}

void LTransport::EvPlayerStopped(uint32_t) {
    m_view.ShowPlayerActive(false);
    m_view.ShowLevels(LSoundLevels::Silent());
    if (LSEFile* file = m_owner.GetActiveFile())
        m_owner.SetCursorPosition(file->cursor);
    m_view.Refresh(kRefreshMenus);
    if (m_repeat)
        CmPlay(false);
}

void LTransport::EvPlayerCued(uint32_t) {
    m_view.Refresh(kRefreshMenus);
}

void LTransport::EvPlayerPosition(uint32_t, int32_t) {
    LSEFile* file = m_owner.GetActiveFile();
    if (!file)
        return;
    // The position in frames; while a selection plays, the selection stays as it is.
    if (m_playingSelection)
        PlaceCursor(*file, m_player.GetPosition());
    else
        m_owner.SetCursorPosition(m_player.GetPosition());
}

void LTransport::EvPlayerLevels(const LSoundLevels& levels, uint32_t) {
    if (m_player.IsOpen())
        m_view.ShowLevels(levels);
}

} // namespace sonetto
