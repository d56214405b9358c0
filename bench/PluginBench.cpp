// The plug-in hosts, end to end through the controller's commands on 10 minutes of 44.1 kHz
// stereo pink noise (`sox -n -r 44100 -b 16 -c 2 in.wav synth 600 pinknoise vol 0.5`):
//   lv2-eq       "LV2 Effects..." with LSP's parametric equalizer x16 stereo, against lv2apply
//                running the same plug-in on the same file
//   vst-eq       "VST Plugins..." with that equalizer's VST build, against the same lv2apply run
//                (Debian has no batch VST host)
//   plugin-scan  listing the LSP VST folder in the plug-in dialog's scan (children several at
//                once, no cache), against one scan child per file in a row; the listing from the
//                cache is printed beside it
// Each command runs once untimed first, so the plug-in list, the scan cache and the library are
// in place as they are for a user's second use.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "controller/LCommandIds.h"
#include "controller/MainDialog.h"
#include "document/LAudioCutTank.h"
#include "document/LCutListAudioLoad.h"
#include "formats/LWaveFile.h"
#include "plugins/LPluginForms.h"
#include "plugins/LPluginScan.h"
#include "support/LBench.h"
#include "support/LBenchController.h"

using namespace sonetto;

namespace {

constexpr const char* kEqualizerUri = "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo";
constexpr const char* kLspVstFolder = "/usr/lib/vst/lsp-plugins";
constexpr const char* kEqualizerVst = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

LCutListAudio Load(const std::string& path) {
    LCutListAudio document;
    LHeadlessProgress progress("Loading Audio File Source");
    LCutListAudioLoadSource load{"Loading", &document, LWaveFile::OpenSource(path)};
    if (RunProcess(progress, load) != LProcessResult::kDone) {
        std::fprintf(stderr, "bench: cannot load %s\n", path.c_str());
        std::exit(2);
    }
    return document;
}

// The plug-in dialog's OK on the entry with the path or URI.
void Choose(LDialogValues& values) {
    if (auto* vst = std::get_if<LVSTPluginValues>(&values)) {
        for (size_t i = 0; i < vst->form->Entries().size(); ++i)
            if (vst->form->Entries()[i].path == kEqualizerVst)
                vst->form->Select(int(i));
    } else if (auto* lv2 = std::get_if<LLV2PluginValues>(&values)) {
        for (size_t i = 0; i < lv2->form->Entries().size(); ++i)
            if (lv2->form->Entries()[i].uri == kEqualizerUri)
                lv2->form->Select(int(i));
    }
}

double TimeCommand(MainDialog& dialog, LSEFile& file, int command, int runs) {
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        file.SetSelection(0, 0, 0);
        const auto start = std::chrono::steady_clock::now();
        dialog.ExecuteCommand(command);
        const double took = Seconds(start);
        if (!file.CanUndo()) {
            std::fprintf(stderr, "bench: the command did not complete\n");
            std::exit(2);
        }
        dialog.CmUndo();
        if (i > 0) // the first run fills the list and the cache
            times.push_back(took);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<std::string> LspVstFiles() {
    return VSTFolderFiles(kLspVstFolder);
}

void PluginScanBench(const std::string& folder) {
    const std::vector<std::string> files = LspVstFiles();
    const int runs = bench::Runs(3);
    std::vector<double> fresh, cached;
    for (int i = 0; i < runs; ++i) {
        LPluginScan scan;
        for (const std::string& path : files)
            scan.targets.push_back(LPluginTarget::VST(path));
        scan.program = SONETTO_PLUGIN_SCAN;
        scan.cacheFile = folder + "/scan-" + std::to_string(i) + ".cache";
        LHeadlessProgress progress("scan");
        auto start = std::chrono::steady_clock::now();
        if (RunProcess(progress, scan) != LProcessResult::kDone)
            std::exit(2);
        fresh.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        if (RunProcess(progress, scan) != LProcessResult::kDone)
            std::exit(2);
        cached.push_back(Seconds(start));
    }
    std::sort(fresh.begin(), fresh.end());
    std::sort(cached.begin(), cached.end());
    const auto peerStart = std::chrono::steady_clock::now();
    for (const std::string& path : files)
        bench::RunOrDie({SONETTO_PLUGIN_SCAN, "vst", path});
    const double peer = Seconds(peerStart);
    std::printf("plugin-scan: %zu files, cached listing %.4f s\n", files.size(),
                cached[cached.size() / 2]);
    bench::PrintComparison("plugin-scan", fresh[fresh.size() / 2], "one-child-per-file-in-a-row",
                           peer);
}

} // namespace

int main() {
    const std::string folder = bench::BenchFolder();
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    const std::string name = SONETTO_BENCH_PLUGIN;
    SettingsWriteText("Components\\sonetto-plugin-scan", "Path", SONETTO_PLUGIN_SCAN);
    if (name == "plugin-scan") {
        PluginScanBench(folder);
        return 0;
    }
    const std::string cuts = folder + "/cuts";
    ::mkdir(cuts.c_str(), 0700);
    LAudioCutTank::Global().SetWorkingFolder(cuts);
    const std::string in = folder + "/in.wav", out = folder + "/out.wav";
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-b", "16", "-c", "2", in, "synth", "600",
                     "pinknoise", "vol", "0.5"});
    SettingsWrite(keys::Settings::kAutoPlaybackAfterEffects, false);
    SettingsWrite(keys::Settings::kVSTFolder, kLspVstFolder);
    bench::LQuietInterface ui;
    ui.answer = Choose;
    LMainView view;
    bench::LNoClipboard clipboard;
    {
        MainDialog dialog(view, ui, clipboard);
        bool ask = false;
        dialog.AddFileToList("", ask);
        LSEFile& file = *dialog.GetActiveFile();
        file.audio = Load(in);
        const int command = name == "lv2-eq" ? cmd::kLV2Effects : cmd::kVSTPlugins;
        const double ours = TimeCommand(dialog, file, command, bench::Runs(3));
        // lv2apply runs the plug-in one frame per call: one run is enough to time it.
        const double peer =
            bench::TimeProgramMedian(1, {"lv2apply", "-i", in, "-o", out, kEqualizerUri});
        bench::PrintComparison(name, ours, "lv2apply", peer);
        file.dirty = false;
    }
    LAudioCutTank::Global().ReleaseWorkingFolder();
    return 0;
}
