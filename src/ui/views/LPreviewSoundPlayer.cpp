/*
 * Plays a preview sound from its beginning and passes the player's start and stop notices on to
 * onPlayingChanged, if that is set.
 */
#include "views/LPreviewSoundPlayer.h"

#include "app/LSettingKeys.h"
#include "app/LSettings.h"

namespace sonetto {

LPreviewSoundPlayer::LPreviewSoundPlayer() {
    m_player.SetNotify(this);
}

LPreviewSoundPlayer::~LPreviewSoundPlayer() {
    // Detached before stopping, so this stop no longer calls onPlayingChanged.
    m_player.SetNotify(nullptr);
    m_player.Stop();
}

bool LPreviewSoundPlayer::Play(LSoundSource source) {
    m_player.SetDevice(SettingsRead(keys::Settings::kSoundOutDevice));
    // Rewound before the move, which gives the source away.
    source->Seek(0);
    return m_player.Start(std::move(source));
}

void LPreviewSoundPlayer::EvPlayerStarted(uint32_t) {
    if (onPlayingChanged)
        onPlayingChanged(true);
}

void LPreviewSoundPlayer::EvPlayerStopped(uint32_t) {
    if (onPlayingChanged)
        onPlayingChanged(false);
}

} // namespace sonetto
