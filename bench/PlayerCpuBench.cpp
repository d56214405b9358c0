// player-cpu: the CPU time of a process that plays 60 s of 44.1 kHz stereo from a WAV file through
// the player into ALSA's null device, against `aplay` playing the same file into the same device.
// Both are whole processes timed alike (start-up, ALSA's configuration, reading the file). The
// null device takes the sound as fast as it comes, so neither waits for a clock.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "devices/LSoundPlayer.h"
#include "formats/LWaveFile.h"
#include "process/LNotifyOwner.h"
#include "support/LBench.h"

using namespace sonetto;

namespace {

class LStopWatch : public LSoundPlayerNotify {
public:
    void EvPlayerStopped(uint32_t) override { stopped = true; }
    bool stopped = false;
};

// The process the benchmark times: plays the file, returns when the player has stopped.
int Play(const char* path) {
    LSoundPlayer player;
    LStopWatch watch;
    player.SetNotify(&watch);
    if (!player.Start(LWaveFile::OpenSource(path)))
        return 1;
    LNotifyOwner& owner = LNotifyOwner::ForCurrentThread();
    while (!watch.stopped) {
        owner.WaitForWork({}, kWaitInfinite);
        owner.Pump();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--play") == 0)
        return Play(argv[2]);

    // A sound system with nothing but the null device, as the default one.
    const std::string config = bench::BenchFolder() + "/asound.conf";
    std::ofstream(config) << "pcm.null { type null }\npcm.!default \"null\"\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    const std::string in = bench::BenchFolder() + "/in.wav";
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", in, "synth", "60",
                     "pinknoise", "vol", "0.5"});
    const int runs = bench::Runs(7);
    const double ours = bench::CpuProgramMedian(runs, {"/proc/self/exe", "--play", in});
    const double peer = bench::CpuProgramMedian(runs, {"aplay", "-q", "-D", "null", in});
    bench::PrintComparison("player-cpu", ours, "aplay", peer);
    return 0;
}
