#pragma once
// The base of every parameter dialog with a Preview button (id140): the button plays the
// selection through the dialog's processing on a player of its own, and reads "Stop" while that
// plays and "Preview" otherwise. A change of a value while the preview plays restarts it from the
// start with the new values (CmRestartIfPlaying). Closing the dialog, by OK or Cancel, stops it.
//
// The player is reached through LPreviewPlayer, so the dialog works with the sound player or with
// a stand-in; the selection copy is opened by the function the command gives.

#include <functional>

#include <QDialog>

#include "stream/LSoundSource.h"

class QPushButton;

namespace sonetto {

class LPreviewPlayer {
public:
    virtual ~LPreviewPlayer() = default;
    // Starts playing `source` from its position 0; false when the device cannot be opened.
    virtual bool Play(LSoundSource source) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // Called by the player when playing starts or stops (also at the end of the source).
    std::function<void(bool playing)> onPlayingChanged;
};

class LSEPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `openSelection` opens a reader over the selection copy; `selectionFrames` is its length.
    // Without a player the Preview button stays disabled.
    LSEPreviewDialog(QWidget* parent, LPreviewPlayer* player,
                     std::function<LSoundSource()> openSelection, int64_t selectionFrames);
    ~LSEPreviewDialog() override;

    QPushButton* PreviewButton() const { return m_preview; }

    // Rebuilds the preview source from the current values and restarts it when it plays.
    void CmRestartIfPlaying();

    void done(int result) override;

protected:
    // The effect source over `input`, built from the dialog's current values.
    virtual LSoundSource OpenSource(LSoundSource input) = 0;
    virtual void PlayStarted() {}
    virtual void PlayStopped() {}
    // Where the selection comes from (the Select Region dialog trims by its typed range).
    virtual LSoundSource OpenPreviewInput() { return m_openSelection(); }
    void SetSelectionFrames(int64_t frames);

private:
    void TogglePreview();
    void StartPreview();
    void ShowPlaying(bool playing);

    LPreviewPlayer* m_player;
    std::function<LSoundSource()> m_openSelection;
    QPushButton* m_preview;
};

} // namespace sonetto
