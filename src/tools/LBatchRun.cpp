/*
 * Converts audio files from the command line by loading each into a document and saving that under
 * an output path. LBatchMain turns the arguments into an LBatchRun, takes the working folder and
 * hands the record to Process through RunProcess. Process plans all output paths and settles which
 * input owns each before it loads anything, then loads and saves for the owners one by one. A load
 * or save that does not finish ends the run, while a clash of names skips only the input that
 * lost.
 */
#include "tools/LBatchRun.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/InstallDialog.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "document/LAudioCutTank.h"
#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "programs/LGenSink.h"
#include "programs/LSoundSourceOpen.h"
#include "programs/LTempOutput.h"
#include "programs/LTempWave.h"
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
    // The order matters to stored settings: kSaveFileFormat is an index into this list, so 1 means
    // ".mp3". New formats belong at the end, or the numbers already stored would select something
    // else.
    static const std::vector<std::string> formats = {
        ".wav", ".mp3", ".au", ".aiff", ".gsm", ".vox", ".raw", ".ogg", ".flac", ".aac", ".m4a"};
    return formats;
}

std::string LBatchInputExtension(const std::string& input) {
    // A name whose only dot comes first, such as ".hidden", has no extension.
    if (input.rfind('.') == 0)
        return {};
    return std::string(LPathExtension(input));
}

// Only the part after the last dot is replaced: "a.b.wav" with ".mp3" becomes "a.b.mp3" in the
// folder. An empty extension leaves the bare name.
std::string LBatchOutputPath(const std::string& input, const std::string& folder,
                             const std::string& extension) {
    std::string_view name = LPathFileName(input);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return LPathJoin(folder, name) + extension;
}

// Gives paths to the same file the same key, so "a.wav" and "./a.wav" compare equal. The folder is
// resolved apart from the name because realpath fails on a file that does not exist yet, as an
// output often does not. If the folder cannot be resolved either, the path as given serves as the
// key.
std::string LBatchPathKey(const std::string& path) {
    const std::string folder(LPathFolder(path));
    char resolved[PATH_MAX];
    std::string key;
    if (::realpath(folder.empty() ? "." : folder.c_str(), resolved))
        key = LPathJoin(resolved, LPathFileName(path));
    else
        key = path;
    // The file a link names is the one a save replaces.
    char target[PATH_MAX];
    if (::realpath(key.c_str(), target))
        key = target;
    return key;
}

LProcessResult Process(LProgressDialog& dialog, LBatchRun& record) {
    if (!record.ui)
        return LProcessResult::kFailed;
    // A format or folder given in the record wins; the setting is read only when there is none.
    const bool sameFormat =
        !record.format && SettingsRead(keys::BatchConverter::kSaveSameFileFormat);
    const bool sameFolder =
        !record.outputFolder && SettingsRead(keys::BatchConverter::kSameOutputFolder);

    // Every output of the run first, so no input's output overwrites another's: a name that two
    // inputs would be saved under goes to the first of them, or to the input it is (a file
    // replaced in place), and the others are refused with a message naming both.
    struct Planned {
        std::string output;
        std::string key;
        size_t owner; // the input whose output this name is
    };
    std::vector<Planned> plan;
    for (size_t i = 0; i < record.files.size(); ++i) {
        const std::string& input = record.files[i];
        std::string extension;
        if (record.format) {
            extension = *record.format;
            // Both "mp3" and ".mp3" are accepted. An empty format stays empty and saves without an
            // extension.
            if (!extension.empty() && extension.front() != '.')
                extension.insert(0, ".");
        } else if (sameFormat) {
            extension = LBatchInputExtension(input);
        } else {
            const int32_t index = SettingsRead(keys::BatchConverter::kSaveFileFormat);
            const auto& formats = LBatchOutputFormats();
            // The index comes from stored settings, so it is checked before use. This happens
            // while planning, so a bad one ends the run before any file is loaded or replaced.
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
        // Entries are added in input order, so plan[i] belongs to files[i], and each input starts
        // as the owner of its output.
        plan.push_back({output, LBatchPathKey(output), i});
    }
    for (size_t i = 0; i < plan.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            // Entries that have lost their name are passed over, so an input is compared only with
            // the current owner of the key. There is at most one, which is why the loop can stop
            // at the first match.
            if (plan[j].key != plan[i].key || plan[j].owner != j)
                continue;
            // The input that is itself the output keeps it (it is replaced in place).
            const bool inPlace = LBatchPathKey(record.files[i]) == plan[i].key;
            // With a.mp3 and a.wav both saved as a.wav, i = 1 meets j = 0; a.wav is itself the
            // output, so plan[0].owner becomes 1 and a.mp3 is refused. With a.mp3 and a.flac
            // neither is the output, so plan[1].owner becomes 0 and the first keeps the name. An
            // input listed twice and replaced in place is converted once, for its last mention.
            plan[inPlace ? j : i].owner = inPlace ? i : j;
            break;
        }
    }
    bool refused = false;
    for (size_t i = 0; i < record.files.size(); ++i) {
        const std::string& input = record.files[i];
        const std::string& output = plan[i].output;
        if (plan[i].owner != i) {
            const std::string& other = record.files[plan[i].owner];
            dialog.ShowError("\"" + input + "\" is not converted: its output \"" + output +
                             "\" is the output of \"" + other + "\" as well.");
            refused = true;
            continue;
        }

        // The document and askOnce are new for each file, so nothing loaded or answered carries
        // over to the next. Both records below point at these locals and must not outlive this
        // pass.
        LCutListAudio document; // 44100 Hz, one channel until loaded
        bool askOnce = true;
        SELoadFile load{input, &askOnce, {*record.ui, nullptr}, &document};
        // The record's type selects the Process overload, so this runs the loader and not the
        // batch again.
        LProcessResult result = Process(dialog, load);
        // Files converted before this point stay converted and counted; the remaining ones are not
        // tried.
        if (result != LProcessResult::kDone)
            return result;
        LSESaveToSink save{&document, output, false, {*record.ui, nullptr}};
        result = Process(dialog, save);
        if (result != LProcessResult::kDone)
            return result;
        ++record.converted;
    }
    // One refused input makes the whole run count as failed, even when all the others were
    // converted.
    return refused ? LProcessResult::kFailed : LProcessResult::kDone;
}

int LBatchMain(int argc, char** argv) {
    LBatchRun run;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that is the last argument has no value, so it falls through to the
        // unknown-option branch and ends with status 2. When an option is repeated, the last value
        // counts.
        if ((a == "--format" || a == "--output-folder") && i + 1 < argc) {
            (a == "--format" ? run.format : run.outputFolder) = std::string(argv[++i]);
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--") {
            // Everything after "--" is a file, which allows names that begin with "-". The inner
            // loop uses up the arguments and so ends the outer one too.
            for (++i; i < argc; ++i)
                run.files.emplace_back(argv[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "sonetto-batch: unknown option \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            // A lone "-" also arrives here and is taken as a file name, because the option test
            // asks for more than one character.
            run.files.push_back(a);
        }
    }
    if (run.files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // What runs killed before they could clean up left behind (the tank sweeps its own folders
    // when it takes the working folder).
    LTempOutput::SweepLeftovers();
    LTempWave::SweepLeftovers();
    LAudioCutTank& tank = LAudioCutTank::Global();
    // The working folder is taken only once the arguments have proved usable, so help and usage
    // errors return without claiming it.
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
        // The block destroys the progress display before the working folder is released and the
        // summary is printed.
        std::unique_ptr<LProgressDialog> progress = ui.CreateProgress("Batch Converter");
        result = RunProcess(*progress, run);
    }
    tank.ReleaseWorkingFolder();
    // A failed run still reports how many files it converted, "0 files converted" included; a
    // cancelled one prints no count.
    if (result != LProcessResult::kCancelled)
        std::fprintf(stderr, "%d file%s converted\n", run.converted, run.converted == 1 ? "" : "s");
    return static_cast<int>(result); // the exit status is the run's process result
}

} // namespace sonetto
