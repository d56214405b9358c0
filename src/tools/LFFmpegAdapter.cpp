/*
 * Translates the command line of a small encoder or decoder program into an ffmpeg argument vector
 * and then becomes ffmpeg. LAdapterMain picks the translator by adapter and passes its vector to
 * LExecFFmpeg only when the translation succeeds; otherwise it prints the message and returns 2.
 * The translators only fill vectors and strings, so they can be called without starting a process.
 * In the vectors they build, input options stand before "-i", and output options between the input
 * and the output name, because ffmpeg applies options to the file that follows them.
 */
#include "tools/LFFmpegAdapter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sonetto {

namespace {

// The size check keeps the reverse walk from running past the start of `text`.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size())
        return false;
    return std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
        // tolower is undefined for negative values, which a plain char from a non-ASCII name can
        // have.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// Accepts a decimal number only when it fills the whole text: "44100" passes, "128k" fails because
// `end` stops at the "k". The empty text is refused first, since strtol would return 0 for it with
// `end` at the terminator. Signs pass here; the caller checks the range.
bool ToNumber(const std::string& text, long& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise fail a good number.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

std::string AsFile(const std::string& path) {
    return "file:" + path;
}

} // namespace

bool LAacEncArguments(const std::vector<std::string>& arguments, std::vector<std::string>& ffmpeg,
                      std::string& error) {
    long channels = 0, rate = 0, bitRate = 0, quality = 100;
    bool mpeg2 = false, noTns = false, rawInput = false, fromStdin = false;
    std::string output;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Takes the option's value and moves `i` past it, so the loop does not read the value as
        // an option. `hasValue` is tested first to keep `++i` inside the vector.
        auto number = [&](long& value) {
            if (!hasValue || !ToNumber(arguments[++i], value) || value <= 0) {
                error = "aacenc: " + a + " needs a positive number";
                return false;
            }
            return true;
        };
        if (a == "-C") {
            if (!number(channels))
                return false;
        } else if (a == "-R") {
            if (!number(rate))
                return false;
        } else if (a == "-b") {
            if (!number(bitRate))
                return false;
        } else if (a == "-q") {
            if (!number(quality))
                return false;
        } else if (a == "--mpeg-vers") {
            long version = 0;
            if (!number(version))
                return false;
            // Any other positive version is accepted and leaves the profile to ffmpeg.
            mpeg2 = version == 2;
        } else if (a == "--no-tns") {
            noTns = true;
        } else if (a == "-X") {
            rawInput = true;
        } else if (a == "-o") {
            if (!hasValue) {
                error = "aacenc: -o needs a file";
                return false;
            }
            output = arguments[++i];
        } else if (a == "-") {
            fromStdin = true;
        } else {
            error = "aacenc: unknown argument \"" + a + "\"";
            return false;
        }
    }
    // Zero still means "not given" here, because the parser refuses a zero typed by the user.
    if (!rawInput || !fromStdin || channels == 0 || channels > 8 || rate == 0 || output.empty()) {
        error = "usage: aacenc -C CHANNELS -R RATE [-b KBPS | -q PERCENT] [--mpeg-vers 2] "
                "[--no-tns] -X - -o OUTPUT";
        return false;
    }
    // Without a bit rate the quality in percent sets one: 100 % gives 64 kbps per channel.
    const long kbps = bitRate > 0 ? bitRate : std::max(8L, channels * 64 * quality / 100);
    // Raw samples carry no header, so format, rate and channel count must be stated before the
    // input.
    ffmpeg = {"-hide_banner", "-loglevel",
              "error",        "-y",
              "-f",           "s16le",
              "-ar",          std::to_string(rate),
              "-ac",          std::to_string(channels),
              "-i",           "pipe:0",
              "-c:a",         "aac",
              "-b:a",         std::to_string(kbps) + "k"};
    if (mpeg2)
        ffmpeg.insert(ffmpeg.end(), {"-profile:a", "mpeg2_aac_low"});
    if (noTns)
        ffmpeg.insert(ffmpeg.end(), {"-aac_tns", "0"});
    // The extension picks the container: "song.M4A" is written as an MP4 type file, "song.aac" as
    // a plain ADTS stream.
    const bool mp4 = EndsWithNoCase(output, ".m4a") || EndsWithNoCase(output, ".mp4");
    ffmpeg.insert(ffmpeg.end(), {"-f", mp4 ? "ipod" : "adts", AsFile(output)});
    return true;
}

bool LDecodeToWaveArguments(const std::vector<std::string>& arguments, bool shorten,
                            std::vector<std::string>& ffmpeg, std::string& error) {
    // Index of the source name: 1 after "-x", otherwise 0. The output name follows it and must be
    // the last argument.
    size_t first = 0;
    if (shorten) {
        if (arguments.empty() || arguments[0] != "-x") {
            error = "usage: shndec -x SOURCE WAV";
            return false;
        }
        first = 1;
    }
    if (arguments.size() != first + 2) {
        error = shorten ? "usage: shndec -x SOURCE WAV" : "usage: actdec SOURCE WAV";
        return false;
    }
    // "-nostdin" stops ffmpeg from reading keys from the caller's input; the encoder's vector
    // leaves it out because its samples arrive there.
    ffmpeg = {"-nostdin",
              "-hide_banner",
              "-loglevel",
              "error",
              "-y",
              "-i",
              AsFile(arguments[first]),
              "-map",
              "0:a:0",
              "-c:a",
              "pcm_s16le",
              "-f",
              "wav",
              AsFile(arguments[first + 1])};
    return true;
}

int LExecFFmpeg(const std::vector<std::string>& ffmpeg) {
    std::vector<char*> argv;
    static char program[] = "ffmpeg";
    argv.push_back(program);
    // The pointers borrow from `ffmpeg`, which outlives the call; execvp does not change the
    // strings, so the cast only satisfies its signature.
    for (const std::string& a : ffmpeg)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execvp(program, argv.data());
    std::fprintf(stderr, "cannot run ffmpeg: %s\n", std::strerror(errno));
    return 2;
}

int LAdapterMain(LAdapter adapter, int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::vector<std::string> ffmpeg;
    std::string error;
    const bool ok =
        adapter == LAdapter::AacEnc
            ? LAacEncArguments(arguments, ffmpeg, error)
            : LDecodeToWaveArguments(arguments, adapter == LAdapter::ShnDec, ffmpeg, error);
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return LExecFFmpeg(ffmpeg);
}

} // namespace sonetto
