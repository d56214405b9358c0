#pragma once
// The adapter programs ("aacenc", "shndec", "actdec"): small programs that take the command lines
// the program gives those components and run ffmpeg for them. Each turns its arguments into an
// ffmpeg argument vector and replaces itself with ffmpeg (found on PATH), so the exit status,
// and a kill on cancel, are ffmpeg's. File names go to ffmpeg behind "file:", so no name is taken
// for a protocol or an option.

#include <string>
#include <vector>

namespace sonetto {

// The ffmpeg arguments (without the program) for an adapter's own arguments; false with a message
// in `error` when they are not the adapter's command line.
bool LAacEncArguments(const std::vector<std::string>& arguments, std::vector<std::string>& ffmpeg,
                      std::string& error);
// "shndec -x SOURCE WAV" and "actdec SOURCE WAV": the first audio stream as 16-bit PCM WAV.
bool LDecodeToWaveArguments(const std::vector<std::string>& arguments, bool shorten,
                            std::vector<std::string>& ffmpeg, std::string& error);

// Runs ffmpeg with the arguments in place of this program; returns only when it cannot (exit
// status 2 then).
int LExecFFmpeg(const std::vector<std::string>& ffmpeg);

// main() of an adapter.
enum class LAdapter { AacEnc, ShnDec, ActDec };
int LAdapterMain(LAdapter adapter, int argc, char** argv);

} // namespace sonetto
