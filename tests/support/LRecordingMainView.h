#pragma once
// A main view and the controller's other seams that only record what they are asked to do: the
// file windows made, activated, refreshed and removed, the refreshes, the status text; a system
// clipboard held in memory; and a player that counts its calls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controller/LClipboardExchange.h"
#include "controller/LMainView.h"
#include "controller/LPlayerControl.h"

namespace sonetto::test {

class LRecordingMainView : public LMainView {
public:
    void Refresh(unsigned what) override { refreshes.push_back(what); }
    void SetStatusText(std::string_view text) override { statusText = text; }
    void CreateFileWindow(LSEFile& file) override { created.push_back(&file); }
    void DestroyFileWindow(LSEFile& file) override { destroyed.push_back(&file); }
    void ActivateFileWindow(LSEFile& file) override { activated.push_back(&file); }
    void RefreshFileWindow(LSEFile& file) override { redrawn.push_back(&file); }
    void ArrangeFileWindows(LArrange how) override { arranged.push_back(how); }
    void CloseMainWindow() override { ++closeRequests; }
    void ShowPlayerActive(bool playing) override { playerActive.push_back(playing); }
    void ShowLevels(const LSoundLevels& levels) override;
    void ShowPlayVolume(int decibels) override { volumes.push_back(decibels); }
    void ShowSpectrumView(const LSpectrumLevels& levels) override;
    void CloseSpectrumView() override { ++spectrumCloses; }
    void ScheduleSpectrumRefresh(int milliseconds) override {
        spectrumTicks.push_back(milliseconds);
    }
    void OpenTemporalView(const LTFFTData& data, const LTFFTViewState& state) override {
        temporalData = &data;
        temporalState = &state;
        ++temporalOpens;
    }
    void RefreshTemporalView() override { ++temporalRefreshes; }
    void ActivateTemporalView() override { ++temporalActivations; }
    void SetTemporalPosition(int32_t frame) override { temporalPositions.push_back(frame); }
    void CloseTemporalView() override {
        ++temporalCloses;
        temporalData = nullptr;
        temporalState = nullptr;
    }

    // True when some refresh since the last Clear covered every bit of `what`.
    bool Refreshed(unsigned what) const;
    void Clear();

    std::vector<unsigned> refreshes;
    std::string statusText;
    std::vector<LSEFile*> created, destroyed, activated, redrawn;
    std::vector<LArrange> arranged;
    int closeRequests = 0;
    std::vector<bool> playerActive; // the transport buttons' state, as shown
    std::vector<int> volumes;       // the volume control's values, as shown
    int levelCount = 0;             // level meter updates
    int lastLevelChannels = 0;
    int lastLevel = 0; // the first channel's level of the last update

    // The analysis views: the spectrum levels shown (a copy of each), the ticks asked for, and
    // the temporal view's data and state while it is open.
    std::vector<std::vector<int32_t>> spectra;
    int spectrumCloses = 0;
    std::vector<int> spectrumTicks;
    const LTFFTData* temporalData = nullptr;
    const LTFFTViewState* temporalState = nullptr;
    int temporalOpens = 0;
    int temporalRefreshes = 0;
    int temporalActivations = 0;
    int temporalCloses = 0;
    std::vector<int32_t> temporalPositions;
};

class LMemoryClipboard : public LClipboardExchange {
public:
    void AnnounceWave() override { ++announced; }
    bool GetWave(std::vector<uint8_t>& bytes) override {
        if (!wave)
            return false;
        bytes = *wave;
        return true;
    }

    int announced = 0;
    std::optional<std::vector<uint8_t>> wave; // what another program put there
};

class LRecordingPlayer : public LPlayerControl {
public:
    bool IsOpen() const override { return open; }
    bool IsCued() const override { return cued; }
    void Stop() override {
        ++stops;
        open = false;
    }
    void Play() override { ++plays; }
    void Seek(int32_t frame) override { seeks.push_back(frame); }

    bool open = false;
    bool cued = false;
    int stops = 0;
    int plays = 0;
    std::vector<int32_t> seeks;
};

} // namespace sonetto::test
