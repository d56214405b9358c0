/*
 * Gives effect dialogs a button that plays the selection through the effect and stops it again.
 * TogglePreview opens a fresh source for each start, and the player's callback reports changes
 * back to ShowPlaying, which sets the caption and calls the PlayStarted or PlayStopped hook.
 */
#include "dialogs/LSEPreviewDialog.h"

#include <QPushButton>

namespace sonetto {

LSEPreviewDialog::LSEPreviewDialog(QWidget* parent, LPreviewPlayer* player,
                                   std::function<LSoundSource()> openSelection,
                                   int64_t selectionFrames)
    : QDialog(parent), m_player(player), m_openSelection(std::move(openSelection)),
      m_preview(new QPushButton("Preview", this)) {
    m_preview->setObjectName("id140");
    m_preview->setAutoDefault(false);
    SetSelectionFrames(selectionFrames);
    connect(m_preview, &QPushButton::clicked, this, [this] { TogglePreview(); });
    if (m_player)
        m_player->onPlayingChanged = [this](bool playing) { ShowPlaying(playing); };
}

LSEPreviewDialog::~LSEPreviewDialog() {
    if (m_player) {
        // Cleared before the stop, so that the player cannot call ShowPlaying on a dialog being
        // destroyed.
        m_player->onPlayingChanged = nullptr;
        m_player->Stop();
    }
}

void LSEPreviewDialog::SetSelectionFrames(int64_t frames) {
    // Needs a player, a way to open the selection and at least one frame; an empty selection
    // disables the button.
    m_preview->setEnabled(m_player && m_openSelection && frames >= 1);
}

void LSEPreviewDialog::TogglePreview() {
    if (!m_player)
        return;
    if (m_player->IsPlaying()) {
        m_player->Stop();
        ShowPlaying(false);
    } else {
        StartPreview();
    }
}

void LSEPreviewDialog::StartPreview() {
    if (m_player->Play(OpenSource(OpenPreviewInput())))
        ShowPlaying(true);
}

// Builds the source anew for a running preview and leaves a stopped one silent.
void LSEPreviewDialog::CmRestartIfPlaying() {
    if (!m_player || !m_player->IsPlaying())
        return;
    m_player->Stop();
    StartPreview();
}

void LSEPreviewDialog::ShowPlaying(bool playing) {
    m_preview->setText(playing ? "Stop" : "Preview");
    if (playing)
        PlayStarted();
    else
        PlayStopped();
}

void LSEPreviewDialog::done(int result) {
    if (m_player)
        m_player->Stop();
    QDialog::done(result);
}

} // namespace sonetto
