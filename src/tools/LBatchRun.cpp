#include "tools/LBatchRun.h"

#include <cstdio>
#include <cstring>

#include "app/InstallDialog.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "document/LAudioCutTank.h"
#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "programs/LGenSink.h"
#include "programs/LSoundSourceOpen.h"
#include "tools/LTerminalUserInterface.h"

namespace sonetto {

namespace {

constexpr const char* kUsage =
    "usage: sonetto-batch [--format EXT] [--output-folder DIR] FILE...\n"
    "Loads each file and saves it in the format EXT (default: the \"BatchConverter\" settings,\n"
    "normally the file's own format) in DIR (default: beside the file, replacing it when the\n"
    "format is the same). Exit status 0 when every file was converted, 1 when cancelled, 2 on a\n"
    "failure.\n";

} // namespace

const std::vector<std::string>& LBatchOutputFormats() {
    static const std::vector<std::string> formats = {
        ".wav", ".mp3", ".au", ".aiff", ".gsm", ".vox", ".raw", ".ogg", ".flac", ".aac", ".m4a"};
    return formats;
}

std::string LBatchInputExtension(const std::string& input) {
    const size_t dot = input.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    const size_t separator = input.find_last_of("/\\");
    if (separator != std::string::npos && separator > dot)
        return {};
    return input.substr(dot);
}

std::string LBatchOutputPath(const std::string& input, const std::string& folder,
                             const std::string& extension) {
    std::string_view name = LPathFileName(input);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return LPathJoin(folder, name) + extension;
}

LProcessResult Process(LProgressDialog& dialog, LBatchRun& record) {
    if (!record.ui)
        return LProcessResult::kFailed;
    const bool sameFormat =
        !record.format && SettingsRead(keys::BatchConverter::kSaveSameFileFormat);
    const bool sameFolder =
        !record.outputFolder && SettingsRead(keys::BatchConverter::kSameOutputFolder);
    for (const std::string& input : record.files) {
        std::string extension;
        if (record.format) {
            extension = *record.format;
            if (!extension.empty() && extension.front() != '.')
                extension.insert(0, ".");
        } else if (sameFormat) {
            extension = LBatchInputExtension(input);
        } else {
            const int32_t index = SettingsRead(keys::BatchConverter::kSaveFileFormat);
            const auto& formats = LBatchOutputFormats();
            if (index < 0 || index >= static_cast<int32_t>(formats.size())) {
                dialog.ShowError("The stored output format " + std::to_string(index) +
                                 " names no format.");
                return LProcessResult::kFailed;
            }
            extension = formats[static_cast<size_t>(index)];
        }
        const std::string folder = record.outputFolder ? *record.outputFolder
                                   : sameFolder        ? std::string(LPathFolder(input))
                                                : SettingsRead(keys::BatchConverter::kOutputFolder);
        const std::string output = LBatchOutputPath(input, folder, extension);

        LCutListAudio document; // 44100 Hz, one channel until loaded
        bool askOnce = true;
        SELoadFile load{input, &askOnce, {*record.ui, nullptr}, &document};
        LProcessResult result = Process(dialog, load);
        if (result != LProcessResult::kDone)
            return result;
        LSESaveToSink save{&document, output, false, {*record.ui, nullptr}};
        result = Process(dialog, save);
        if (result != LProcessResult::kDone)
            return result;
        ++record.converted;
    }
    return LProcessResult::kDone;
}

int LBatchMain(int argc, char** argv) {
    LBatchRun run;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--format" || a == "--output-folder") && i + 1 < argc) {
            (a == "--format" ? run.format : run.outputFolder) = std::string(argv[++i]);
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--") {
            for (++i; i < argc; ++i)
                run.files.emplace_back(argv[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "sonetto-batch: unknown option \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            run.files.push_back(a);
        }
    }
    if (run.files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    LAudioCutTank& tank = LAudioCutTank::Global();
    const std::string working =
        SettingsRead(keys::Settings::kWorkingFolder, InstallDialog::GetLocalDataFolder("Current"));
    if (working.empty() || !tank.SetWorkingFolder(working)) {
        std::fprintf(stderr, "sonetto-batch: cannot use the working folder \"%s\"\n",
                     working.c_str());
        return 2;
    }
    LTerminalUserInterface ui;
    run.ui = &ui;
    LProcessResult result;
    {
        std::unique_ptr<LProgressDialog> progress = ui.CreateProgress("Batch Converter");
        result = RunProcess(*progress, run);
    }
    tank.ReleaseWorkingFolder();
    if (result == LProcessResult::kDone)
        std::fprintf(stderr, "%d file%s converted\n", run.converted, run.converted == 1 ? "" : "s");
    return static_cast<int>(result); // the exit status is the run's process result
}

} // namespace sonetto
