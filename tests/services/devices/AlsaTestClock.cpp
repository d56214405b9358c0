// An ALSA PCM device for the tests that keeps time like a sound card: it plays (into a raw file)
// or records (from a raw file, silence after its end) at its rate times `speed`, so that a test
// meets full rings, buffers handed back as they are heard, underruns at the end and the waits in
// between, in a fraction of the sound's duration. Loaded by ALSA as the PCM type "sonetto_clock":
//
//   pcm_type.sonetto_clock { lib "/path/to/this.so" }
//   pcm.NAME { type sonetto_clock file "/tmp/.../out.raw" speed 10 }     # playback
//   pcm.NAME { type sonetto_clock infile "/tmp/.../in.raw" speed 10 }    # capture
//
// 16-bit little-endian interleaved frames, one or two channels.

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "AlsaTestPluginConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

struct TestClock {
    snd_pcm_ioplug_t io{};
    std::string path;
    double speed = 1.0;
    FILE* file = nullptr;
    bool running = false;
    timespec start{};
    snd_pcm_uframes_t startFrame = 0;
};

TestClock* Self(snd_pcm_ioplug_t* io) {
    return static_cast<TestClock*>(io->private_data);
}

// Frames the device has played or captured since it was started.
snd_pcm_uframes_t Elapsed(const TestClock& self) {
    if (!self.running)
        return 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double seconds = static_cast<double>(now.tv_sec - self.start.tv_sec) +
                           static_cast<double>(now.tv_nsec - self.start.tv_nsec) / 1e9;
    return static_cast<snd_pcm_uframes_t>(seconds * self.speed * self.io.rate);
}

int Start(snd_pcm_ioplug_t* io) {
    TestClock* self = Self(io);
    clock_gettime(CLOCK_MONOTONIC, &self->start);
    self->startFrame = io->hw_ptr;
    self->running = true;
    // Tick once a period (of the sped-up clock).
    const double period = static_cast<double>(io->period_size) / io->rate / self->speed;
    itimerspec tick{};
    tick.it_interval.tv_sec = static_cast<time_t>(period);
    tick.it_interval.tv_nsec =
        static_cast<long>((period - static_cast<double>(static_cast<time_t>(period))) * 1e9);
    if (tick.it_interval.tv_sec == 0 && tick.it_interval.tv_nsec == 0)
        tick.it_interval.tv_nsec = 1000000;
    tick.it_value = tick.it_interval;
    timerfd_settime(io->poll_fd, 0, &tick, nullptr);
    return 0;
}

int Stop(snd_pcm_ioplug_t* io) {
    Self(io)->running = false;
    const itimerspec off{};
    timerfd_settime(io->poll_fd, 0, &off, nullptr);
    return 0;
}

// After an underrun or a drop the device waits for its next start.
int Prepare(snd_pcm_ioplug_t* io) {
    return Stop(io);
}

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    TestClock* self = Self(io);
    if (!self->running)
        return static_cast<snd_pcm_sframes_t>(io->hw_ptr);
    const snd_pcm_uframes_t hw = self->startFrame + Elapsed(*self);
    if (io->stream == SND_PCM_STREAM_PLAYBACK) {
        // Nothing left to play: an underrun, as a card has when its ring runs dry.
        if (hw > io->appl_ptr)
            return -EPIPE;
        return static_cast<snd_pcm_sframes_t>(hw);
    }
    // A capture ring that nobody empties in time holds its clock instead of losing sound, so that
    // a test on a loaded machine still records every frame of its input.
    return static_cast<snd_pcm_sframes_t>(std::min(hw, io->appl_ptr + io->buffer_size));
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                           snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    TestClock* self = Self(io);
    const size_t frameBytes = 2u * io->channels;
    auto* data = static_cast<char*>(areas[0].addr) + (areas[0].first + offset * areas[0].step) / 8;
    if (io->stream == SND_PCM_STREAM_PLAYBACK) {
        if (self->file)
            std::fwrite(data, frameBytes, size, self->file);
    } else {
        const size_t got = self->file ? std::fread(data, frameBytes, size, self->file) : 0;
        std::memset(data + got * frameBytes, 0, (size - got) * frameBytes);
    }
    return static_cast<snd_pcm_sframes_t>(size);
}

int PollRevents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds,
                unsigned short* revents) {
    uint64_t ticks = 0;
    if (nfds > 0 && (pfd[0].revents & POLLIN))
        while (read(pfd[0].fd, &ticks, sizeof ticks) > 0) {
        }
    const snd_pcm_sframes_t pointer = Pointer(io);
    const snd_pcm_uframes_t hw =
        pointer < 0 ? io->appl_ptr : static_cast<snd_pcm_uframes_t>(pointer);
    snd_pcm_uframes_t avail = 0;
    if (io->stream == SND_PCM_STREAM_PLAYBACK)
        avail = hw >= io->appl_ptr ? io->buffer_size : io->buffer_size - (io->appl_ptr - hw);
    else
        avail = hw > io->appl_ptr ? hw - io->appl_ptr : 0;
    *revents = avail > 0 ? (io->stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN) : 0;
    return 0;
}

int Close(snd_pcm_ioplug_t* io) {
    TestClock* self = Self(io);
    if (self->file)
        std::fclose(self->file);
    if (io->poll_fd >= 0)
        close(io->poll_fd);
    delete self;
    return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = {
    .start = Start,
    .stop = Stop,
    .pointer = Pointer,
    .transfer = Transfer,
    .close = Close,
    .hw_params = nullptr,
    .hw_free = nullptr,
    .sw_params = nullptr,
    .prepare = Prepare,
    .drain = nullptr,
    .pause = nullptr,
    .resume = nullptr,
    .poll_descriptors_count = nullptr,
    .poll_descriptors = nullptr,
    .poll_revents = PollRevents,
    .dump = nullptr,
    .delay = nullptr,
    .query_chmaps = nullptr,
    .get_chmap = nullptr,
    .set_chmap = nullptr,
};

int Constrain(snd_pcm_ioplug_t* io) {
    const unsigned access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    const unsigned format[] = {SND_PCM_FORMAT_S16_LE};
    int error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, access);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, format);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 1000, 192000);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 128, 1 << 22);
    return error;
}

} // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(sonetto_clock) {
    (void)root;
    auto* self = new TestClock;
    sonetto::test::ForEachSetting(conf, [&](const std::string& key, snd_config_t* entry) {
        if (key == "file" || key == "infile")
            self->path = sonetto::test::SettingText(entry);
        else if (key == "speed")
            snd_config_get_ireal(entry, &self->speed);
    });
    if (self->speed <= 0)
        self->speed = 1;
    self->file = std::fopen(self->path.c_str(), stream == SND_PCM_STREAM_PLAYBACK ? "wb" : "rb");
    if (!self->file) {
        delete self;
        return -ENOENT;
    }

    snd_pcm_ioplug_t& io = self->io;
    io.version = SND_PCM_IOPLUG_VERSION;
    io.name = "Sonetto test clock";
    io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA | SND_PCM_IOPLUG_FLAG_MONOTONIC;
    io.poll_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    io.poll_events = POLLIN;
    io.mmap_rw = 0;
    io.callback = &kCallbacks;
    io.private_data = self;
    int error = snd_pcm_ioplug_create(&io, name, stream, mode);
    if (error < 0) {
        Close(&io);
        return error;
    }
    error = Constrain(&io);
    if (error < 0) {
        snd_pcm_ioplug_delete(&io);
        return error;
    }
    *pcmp = io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(sonetto_clock);
}
