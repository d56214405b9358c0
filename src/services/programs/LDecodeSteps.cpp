/*
 * Turns a compressed audio file into a wave file by running an outside decoder. Five of the steps
 * share RunDecoder and differ in component, options and argument order; the LFFmpegDecode step
 * builds its own command so that it can probe the file first and show progress. Each step gets its
 * program from LProcessGetComponentPath before running anything, and passes a cancel on to the
 * caller. The record's decoderFailed is set only when the decoding itself failed, not when the
 * component was missing.
 */
#include "programs/LDecodeSteps.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/LPath.h"
#include "base/LTrace.h"
#include "process/LProcess.h"
#include "programs/LComponents.h"
#include "programs/LRunProgram.h"

namespace sonetto {

namespace {

// One hour, in milliseconds, for one file.
constexpr int kDecodeTimeLimitMs = 3600000;

// With WaveThenSource the wave's name directly follows the options, so the option that takes the
// output file must be the last one.
enum class Order { WaveThenSource, SourceThenWave };

// With the options {"-d", "-o"} the command becomes: program -d -o wave source. A missing or
// declined component returns early with decoderFailed untouched, so the caller can tell it from a
// file that would not decode. No message about the decoding is shown here.
LProcessResult RunDecoder(LProgressDialog& dialog, LDecodeStep& record, std::string_view text,
                          std::string_view component, std::vector<std::string> options,
                          Order order) {
    dialog.SetText(0, text);
    dialog.SetText(1, LPathFileName(record.source));
    std::string program;
    const LProcessResult found = LProcessGetComponentPath(dialog, component, program, record.ui);
    if (found != LProcessResult::kDone)
        return found;
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (order == Order::WaveThenSource)
        arguments.insert(arguments.end(), {record.wave, record.source});
    else
        arguments.insert(arguments.end(), {record.source, record.wave});
    const LProcessResult result =
        ProcessRunCommandLineProcess(dialog, arguments, kDecodeTimeLimitMs);
    if (result == LProcessResult::kFailed) {
        LTRACE("LDecodeStep %.*s failed on %s", int(component.size()), component.data(),
               record.source.c_str());
        record.decoderFailed = true;
    }
    return result;
}

// "key=value" lines of ffprobe or of ffmpeg's progress output.
bool ValueOf(std::string_view line, std::string_view key, std::string_view& value) {
    // The character after the key must be "=", so a longer key that merely starts the same is not
    // taken. "duration=12.5" gives "12.5", and "duration=" gives an empty value and still counts
    // as found.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=')
        return false;
    value = line.substr(key.size() + 1);
    return true;
}

// Zero means unknown: the ffmpeg step then adds no channel or rate option and shows no progress.
struct Probe {
    double seconds = 0;
    int channels = 0;
    long sampleRate = 0;
};

// What ffprobe says of the file; kCancelled when the user cancelled while it ran (the probe is
// only a help, so any other failure gives an empty probe).
LProcessResult ProbeFile(LProgressDialog& dialog, const std::string& ffmpeg,
                         const std::string& source, Probe& probe) {
    // The ffprobe beside the chosen ffmpeg comes first, so that both are likely from the same
    // installation. The joined path has a slash, so LFindOnPath only checks that it can be run.
    std::string ffprobe = LPathJoin(LPathFolder(ffmpeg), "ffprobe");
    if (LFindOnPath(ffprobe).empty())
        ffprobe = LFindOnPath("ffprobe");
    if (ffprobe.empty())
        return LProcessResult::kDone;
    LChildProgram child;
    if (!child.Start({ffprobe, "-v", "error", "-select_streams", "a:0", "-show_entries",
                      "stream=channels,sample_rate:format=duration", "-of",
                      "default=noprint_wrappers=1", "file:" + source},
                     LChildProgram::Stream::Null, LChildProgram::Stream::Pipe))
        return LProcessResult::kDone;
    // Filled line by line and copied to `probe` only after a good run, so values from a failed or
    // timed-out probe are not used. A value that is no number, such as "N/A", becomes 0.
    Probe found;
    const LProcessResult result =
        ProcessRunWithOutput(dialog, child, 20000, [&](std::string_view line) {
            std::string_view value;
            if (ValueOf(line, "duration", value))
                found.seconds = std::atof(std::string(value).c_str());
            else if (ValueOf(line, "channels", value))
                found.channels = std::atoi(std::string(value).c_str());
            else if (ValueOf(line, "sample_rate", value))
                found.sampleRate = std::atol(std::string(value).c_str());
        });
    if (result == LProcessResult::kDone)
        probe = found;
    return result == LProcessResult::kCancelled ? result : LProcessResult::kDone;
}

} // namespace

std::string LOpenAccessMessage(const std::string& path) {
    return "Cannot open the file \"" + path + "\". Check it exists and you have read access.";
}

std::string LOpenCorruptMessage(const std::string& path) {
    return "Cannot open the file \"" + path + "\" because it is corrupt.";
}

std::string LOpenUnsupportedMessage(const std::string& path) {
    return "Cannot open the file \"" + path + "\" because its sample format is not supported.";
}

// The options end with "-o" because RunDecoder puts the wave's name straight after them here.
LProcessResult Process(LProgressDialog& dialog, LAACDecode& record) {
    return RunDecoder(dialog, record, "Decoding AAC file", "aacdec", {"-d", "-o"},
                      Order::WaveThenSource);
}

LProcessResult Process(LProgressDialog& dialog, LOggDecode& record) {
    return RunDecoder(dialog, record, "Decoding Ogg file", "oggdec", {"-o"}, Order::WaveThenSource);
}

LProcessResult Process(LProgressDialog& dialog, LFLACDecode& record) {
    return RunDecoder(dialog, record, "Decoding FLAC file", "flacdec", {"-d", "-o"},
                      Order::WaveThenSource);
}

// This component takes the source first and the wave second, without an output option.
LProcessResult Process(LProgressDialog& dialog, LACTDecode& record) {
    return RunDecoder(dialog, record, "Decoding Record file", "actdec", {}, Order::SourceThenWave);
}

LProcessResult Process(LProgressDialog& dialog, LShnDecode& record) {
    return RunDecoder(dialog, record, "Decoding Shn file", "shndec", {"-x"}, Order::SourceThenWave);
}

// Works in three stages: find ffmpeg, probe the file, decode. A probe that fails costs only the
// progress display and the limits on channels and rate; a cancel during it ends the whole step.
LProcessResult Process(LProgressDialog& dialog, LFFmpegDecode& record) {
    dialog.SetText(0, record.progressText);
    dialog.SetText(1, LPathFileName(record.source));
    dialog.SetProgress(0);
    std::string ffmpeg;
    const LProcessResult found = LProcessGetComponentPath(dialog, "ffmpeg", ffmpeg, record.ui);
    if (found != LProcessResult::kDone)
        return found;
    Probe probe;
    if (ProbeFile(dialog, ffmpeg, record.source, probe) == LProcessResult::kCancelled)
        return LProcessResult::kCancelled;

    // "file:" keeps ffmpeg from reading a protocol or a device into a name.
    std::vector<std::string> arguments{
        ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-i", "file:" + record.source,
        "-map", "0:a:0",    "-vn",          "-sn",       "-dn"};
    // The probe looked at the first audio stream (a:0), the same one mapped above, so its figures
    // describe what is decoded. Six channels are mixed down to two; one or two stay as they are.
    if (probe.channels > 2)
        arguments.insert(arguments.end(), {"-ac", "2"});
    // Higher rates are converted down to 192000; a rate of 96000 is kept.
    if (probe.sampleRate > 192000)
        arguments.insert(arguments.end(), {"-ar", "192000"});
    // "-progress pipe:1" writes key=value lines to standard output, which is the pipe read below.
    // "-n" makes ffmpeg refuse to overwrite, so the wave must not exist before this step.
    arguments.insert(arguments.end(), {"-c:a", "pcm_s16le", "-f", "wav", "-progress", "pipe:1",
                                       "-nostats", "-n", "file:" + record.wave});
    LChildProgram child;
    // Stays kFailed when Start cannot launch ffmpeg, so that case is handled below like a failed
    // decoding.
    LProcessResult result = LProcessResult::kFailed;
    if (child.Start(arguments, LChildProgram::Stream::Null, LChildProgram::Stream::Pipe)) {
        // In microseconds, to match out_time_us: a file of 200 seconds gives 200000000, and
        // out_time_us=50000000 then shows as 0.25. Zero switches progress off and avoids a
        // division by zero.
        const double total = probe.seconds > 0 ? probe.seconds * 1e6 : 0;
        result =
            ProcessRunWithOutput(dialog, child, kDecodeTimeLimitMs, [&](std::string_view line) {
                std::string_view value;
                if (total > 0 && ValueOf(line, "out_time_us", value)) {
                    const double done = std::atof(std::string(value).c_str());
                    // The probed duration can be shorter than what is decoded, hence the clamp to
                    // 1.
                    dialog.SetProgress(std::clamp(done / total, 0.0, 1.0));
                }
            });
    }
    if (result == LProcessResult::kFailed) {
        LTRACE("LFFmpegDecode ffmpeg failed on %s", record.source.c_str());
        record.decoderFailed = true;
        // An empty failureMessage leaves the reporting to the caller, who sees the result and
        // decoderFailed.
        if (!record.failureMessage.empty())
            dialog.ShowError(record.failureMessage);
    }
    return result;
}

} // namespace sonetto
