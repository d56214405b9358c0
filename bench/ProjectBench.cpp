// project-open / project-save: a project of 20 documents of mono 22,050 Hz audio (one hour each
// on the reference machine; SONETTO_BENCH_PROJECT_MINUTES sets the length, 6 by default to keep
// the disk use modest) loaded by Process(LSELoadProject), or saved by Process(LSESaveProject),
// against `cp` of the project file on the same disk, the I/O floor of both. The peak resident
// size is printed too: the processes move the audio in pieces, so it must not grow with the
// project.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/LAudioCutTank.h"
#include "document/LCutListAudioSink.h"
#include "document/LSEFile.h"
#include "process/LHeadlessProgress.h"
#include "process/LProcess.h"
#include "projects/LProjectFile.h"
#include "support/LBench.h"

using namespace sonetto;

namespace {

constexpr int kDocuments = 20;
constexpr int32_t kRate = 22050;

int Minutes() {
    const char* text = std::getenv("SONETTO_BENCH_PROJECT_MINUTES");
    const int minutes = text ? std::atoi(text) : 6;
    return minutes > 0 ? minutes : 6;
}

// A document of noise written through the document writer.
std::unique_ptr<LSEFile> NoiseDocument(int32_t frames, uint32_t seed) {
    auto file = std::make_unique<LSEFile>();
    std::minstd_rand random(seed);
    std::vector<LSample> block(kBlockFrames);
    {
        LSoundSink sink(new LCutListAudioSink(&file->audio, kRate, 1));
        for (int32_t done = 0; done < frames; done += kBlockFrames) {
            const int32_t n = std::min(kBlockFrames, frames - done);
            for (int32_t i = 0; i < n; ++i)
                block[size_t(i)] = static_cast<LSample>(random() % 65536) * 16 - 524288;
            sink->Write(block.data(), n);
        }
    }
    file->ShowWhole();
    return file;
}

long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main() {
    const std::string folder = bench::BenchFolder();
    const std::string cuts = folder + "/cuts";
    ::mkdir(cuts.c_str(), 0700);
    LAudioCutTank::Global().SetWorkingFolder(cuts);
    const int minutes = Minutes();
    const int32_t frames = minutes * 60 * kRate;

    std::vector<std::unique_ptr<LSEFile>> documents;
    for (int i = 0; i < kDocuments; ++i)
        documents.push_back(NoiseDocument(frames, uint32_t(i + 1)));
    const std::vector<LBookmark> bookmarks;
    const std::vector<LRegion> regions;
    const std::string project = folder + "/bench.snp";
    const auto save = [&] {
        LSESaveProject record;
        record.path = project;
        for (const auto& document : documents)
            record.documents.push_back(document.get());
        record.bookmarks = &bookmarks;
        record.regions = &regions;
        LHeadlessProgress progress("Saving Project");
        return RunProcess(progress, record) == LProcessResult::kDone;
    };
    int failures = 0;
    const int runs = bench::Runs(3);
    const long before = PeakResidentKb();
#ifdef SONETTO_BENCH_SAVE
    const double ours = bench::TimeMedian(runs, [&] { failures += !save(); });
    const char* name = "project-save";
#else
    if (!save())
        ++failures;
    documents.clear();
    const double ours = bench::TimeMedian(runs, [&] {
        LSELoadProject record;
        record.path = project;
        LHeadlessProgress progress("Loading Project");
        if (RunProcess(progress, record) != LProcessResult::kDone ||
            record.documents.size() != size_t(kDocuments) ||
            record.documents.back()->audio.GetEndSample() != frames)
            ++failures;
    });
    const char* name = "project-open";
#endif
    const long after = PeakResidentKb();
    const double peer = bench::TimeProgramMedian(runs, {"cp", project, folder + "/copy.snp"});
    struct stat info {};
    ::stat(project.c_str(), &info);
    std::printf("%s: %d documents of %d min, project %.2f GB; peak resident %ld MB before, %ld MB "
                "after\n",
                name, kDocuments, minutes, double(info.st_size) / 1e9, before / 1024, after / 1024);
    if (failures)
        std::fprintf(stderr, "%s: %d runs failed\n", name, failures);
    bench::PrintComparison(name, ours, "cp", peer);
    documents.clear();
    LAudioCutTank::Global().ReleaseWorkingFolder();
    return failures ? 1 : 0;
}
