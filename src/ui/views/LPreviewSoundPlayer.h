#pragma once
// The preview player of the dialogs with a Preview button: a sound player of its own on the
// output device of the settings ("SoundOutDevice", read at each start), whose start and stop
// notices reach the dialog. It stays silent when the device cannot be opened: only the main
// window's Play reports that.

#include "devices/LSoundPlayer.h"
#include "devices/LSoundPlayerNotify.h"
#include "dialogs/LSEPreviewDialog.h"

namespace sonetto {

class LPreviewSoundPlayer final : public LPreviewPlayer, private LSoundPlayerNotify {
public:
    LPreviewSoundPlayer();
    ~LPreviewSoundPlayer() override;
    LPreviewSoundPlayer(const LPreviewSoundPlayer&) = delete;
    LPreviewSoundPlayer& operator=(const LPreviewSoundPlayer&) = delete;

    bool Play(LSoundSource source) override;
    void Stop() override { m_player.Stop(); }
    bool IsPlaying() const override { return m_player.IsOpen(); }

    LSoundPlayer& Player() { return m_player; }

private:
    void EvPlayerStarted(uint32_t cookie) override;
    void EvPlayerStopped(uint32_t cookie) override;

    LSoundPlayer m_player;
};

} // namespace sonetto
