// edit-scale: Cut, Paste and Undo through the controller on a 10-hour stereo document made of
// 1000 segments and on a 10-second one made of as many. Edits touch segment records only, so
// each operation should take well under a millisecond whatever the audio's length: the ratio of
// the two printed times stays near 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controller/MainDialog.h"
#include "document/LAudioCutTank.h"
#include "support/LBench.h"
#include "support/LBenchController.h"

using namespace sonetto;

namespace {

struct Times {
    double cut, paste, undo; // median seconds per operation
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A document of `segments` segments over as many cuts (edits never open the cut files).
Times Measure(int32_t framesPerSegment, int segments, int cycles) {
    LMainView view;
    bench::LQuietInterface ui;
    bench::LNoClipboard clipboard;
    MainDialog dialog(view, ui, clipboard);
    bool ask = false;
    dialog.AddFileToList("", ask);
    LSEFile& file = *dialog.GetActiveFile();
    LCutListAudio audio(44100, 2);
    LAudioCutTank& tank = LAudioCutTank::Global();
    for (int i = 0; i < segments; ++i) {
        const uint16_t cut = tank.GetNewRefAndIncRef();
        audio.AddSegment(LCutSegment(cut, framesPerSegment, kGainUnity, 0));
        tank.DecRef(cut); // the segment holds it now
    }
    file.audio = std::move(audio);
    const int32_t length = file.audio.GetEndSample();

    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    std::vector<double> cut, paste, undo;
    for (int i = 0; i < cycles; ++i) {
        // A fifth of the document, starting inside a segment, is cut and pasted back elsewhere.
        file.SetSelection(length / 5 * 2 + 17, length / 5 * 3 + 17, 0);
        const auto t0 = Clock::now();
        dialog.CmCut();
        const auto t1 = Clock::now();
        file.SetSelection(length / 10 + 3, length / 10 + 3, 0);
        const auto t2 = Clock::now();
        dialog.CmPaste(false);
        const auto t3 = Clock::now();
        dialog.CmUndo();
        dialog.CmUndo();
        const auto t4 = Clock::now();
        cut.push_back(seconds(t0, t1));
        paste.push_back(seconds(t2, t3));
        undo.push_back(seconds(t3, t4) / 2);
    }
    if (file.audio.GetEndSample() != length || file.audio.GetSegmentCount() != size_t(segments))
        std::fprintf(stderr, "edit-scale: undo did not restore the document\n");
    return {Median(cut), Median(paste), Median(undo)};
}

} // namespace

int main() {
    // The settings the controller reads go to a folder of the benchmark's own.
    const std::string home = bench::BenchFolder();
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    LAudioCutTank::Global().SetWorkingFolder(home);

    const int cycles = 20 * bench::Runs(5);
    const Times tenHours = Measure(1587600, 1000, cycles); // 10 h at 44100 Hz
    const Times tenSeconds = Measure(441, 1000, cycles);   // 10 s
    std::printf("edit-scale 10 h, 1000 segments: cut %.3f ms, paste %.3f ms, undo %.3f ms\n",
                tenHours.cut * 1e3, tenHours.paste * 1e3, tenHours.undo * 1e3);
    std::printf("edit-scale 10 s, 1000 segments: cut %.3f ms, paste %.3f ms, undo %.3f ms\n",
                tenSeconds.cut * 1e3, tenSeconds.paste * 1e3, tenSeconds.undo * 1e3);
    bench::PrintComparison("edit-scale", tenHours.cut + tenHours.paste + tenHours.undo, "10-second",
                           tenSeconds.cut + tenSeconds.paste + tenSeconds.undo);
    LAudioCutTank::Global().ReleaseWorkingFolder();
    return 0;
}
