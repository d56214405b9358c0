// The cut tank: numbers, counts, paths, and the working folder shared by two real processes.
#include "document/LAudioCutTank.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/LOwnerLock.h"
#include "base/LPath.h"
#include "support/LCutTankFolder.h"
#include "support/LTempDir.h"
#include "support/LTraceCapture.h"

namespace sonetto {
namespace {

// Any stat failure counts as absent, a missing parent folder included; a folder counts as present
// just as a file does.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

void Touch(const std::string& path) {
    test::WriteFileBytes(path, {1, 2, 3});
}

// Cut 1 takes two references, so the first DecRef leaves it in use and the second frees it. With 0
// and 1 free and 2 still held, the next numbers are 0, 1 and 3, which makes four cuts in use.
TEST(CutTank, NumbersStartAtZeroAndTheLowestFreeIsReused) {
    LAudioCutTank tank;
    EXPECT_EQ(tank.GetNewRefAndIncRef(), 0);
    EXPECT_EQ(tank.GetNewRefAndIncRef(), 1);
    EXPECT_EQ(tank.GetNewRefAndIncRef(), 2);
    tank.IncRef(1);
    tank.DecRef(1);
    EXPECT_EQ(tank.GetRefCount(1), 1);
    tank.DecRef(1);
    tank.DecRef(0);
    EXPECT_EQ(tank.GetNewRefAndIncRef(), 0);
    EXPECT_EQ(tank.GetNewRefAndIncRef(), 1);
    EXPECT_EQ(tank.GetNewRefAndIncRef(), 3);
    EXPECT_EQ(tank.CutsInUse(), 4u);
    // The silent cut is not counted: after both calls its count is 0.
    tank.IncRef(kSilentCut);
    tank.DecRef(kSilentCut);
    EXPECT_EQ(tank.GetRefCount(kSilentCut), 0);
}

// The numbers 0 to 65534 are handed out first. The next request gets kSilentCut and a trace line,
// and once 40000 is let go it is the only number free, so it must come back.
TEST(CutTank, AllNumbersInUseGivesNone) {
    LAudioCutTank tank;
    for (int i = 0; i < 65535; ++i)
        ASSERT_EQ(tank.GetNewRefAndIncRef(), i);
    test::LTraceCapture trace;
    EXPECT_EQ(tank.GetNewRefAndIncRef(), kSilentCut);
    EXPECT_TRUE(trace.Contains("LAudioCutTank::GetNewRefAndIncRef() NO MORE FREE CUTS!!!!"));
    tank.DecRef(40000);
    EXPECT_EQ(tank.GetNewRefAndIncRef(), 40000);
}

TEST(CutTank, ASaturatedCountKeepsItsFilesUntilTheFolderGoes) {
    test::LTempDir dir;
    LAudioCutTank tank;
    ASSERT_TRUE(tank.SetWorkingFolder(dir.Path()));
    const uint16_t cut = tank.GetNewRefAndIncRef();
    Touch(tank.GetAudFilePath(cut));
    Touch(tank.GetGrfFilePath(cut));
    for (int i = 0; i < 70000; ++i)
        tank.IncRef(cut);
    EXPECT_EQ(tank.GetRefCount(cut), kSaturatedRefCount);
    // These would balance the 70000 added references and the first one, and bring an ordinary
    // count to 0. A saturated count no longer knows how many references there are, so it stays put
    // and the files stay with it.
    for (int i = 0; i < 70001; ++i)
        tank.DecRef(cut);
    EXPECT_EQ(tank.GetRefCount(cut), kSaturatedRefCount);
    EXPECT_TRUE(Exists(tank.GetAudFilePath(cut)));
    // Taken now, because the path is built from the folder that is about to be released.
    const std::string aud = tank.GetAudFilePath(cut);
    EXPECT_FALSE(tank.SetWorkingFolder(dir.Path())) << "a referenced cut would lose its files";
    tank.ReleaseWorkingFolder();
    EXPECT_FALSE(Exists(aud));
}

TEST(CutTank, PathsJoinTheFolderOnce) {
    test::LTempDir dir;
    for (const std::string& folder : {dir.Path(), dir.Path() + "/"}) {
        // One tank per pass: the one before has let go of the folder by now, so this one gets the
        // folder itself and not a private subfolder.
        LAudioCutTank tank;
        ASSERT_TRUE(tank.SetWorkingFolder(folder));
        EXPECT_EQ(tank.GetAudFilePath(12), dir.Path() + "/12.aud");
        EXPECT_EQ(tank.GetGrfFilePath(12), dir.Path() + "/12.grf");
        test::LTraceCapture trace;
        EXPECT_EQ(tank.GetAudFilePath(kSilentCut), "");
        EXPECT_EQ(tank.GetGrfFilePath(kSilentCut), "");
        EXPECT_TRUE(trace.Contains("LAudioCutTank::GetAudFilePath called on a silent segment"));
        EXPECT_TRUE(trace.Contains("LAudioCutTank::GetGrfFilePath called on a silent segment"));
    }
    // A path longer than the program passes on is no path at all, not a shortened one.
    const std::string deep = dir.File(std::string(250, 'd'));
    // A name of 250 characters is within the usual limit of 255 for one name, so the folder can be
    // made. The tank accepts it, and only the full path of a cut is too long.
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    LAudioCutTank tank;
    ASSERT_TRUE(tank.SetWorkingFolder(deep));
    EXPECT_EQ(tank.GetAudFilePath(12), "");
}

// The clean-up goes by name, since no cut was numbered here. A cut file is a number from 0 to
// 65534 without leading zeros, plus .aud or .grf. So 012 fails by its leading zero, 65535 and
// 70000 are out of range, and the others are not of that form.
TEST(CutTank, LettingGoDeletesOnlyCutFiles) {
    test::LTempDir dir;
    const std::vector<std::string> ours = {"0.aud", "0.grf", "12.grf", "65534.aud"};
    const std::vector<std::string> others = {"song.aud", "012.aud",   "65535.aud", "7.aud.bak",
                                             "x7.grf",   "70000.grf", ".aud"};
    for (const std::string& name : ours)
        Touch(dir.File(name));
    for (const std::string& name : others)
        Touch(dir.File(name));
    {
        LAudioCutTank tank;
        ASSERT_TRUE(tank.SetWorkingFolder(dir.Path()));
        EXPECT_TRUE(tank.HoldsGivenFolder());
    }
    for (const std::string& name : ours)
        EXPECT_FALSE(Exists(dir.File(name))) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(Exists(dir.File(name))) << name;
}

// Both tanks can hand out cut 0, and only the separate folders keep their files apart. When the
// second tank goes, its subfolder goes with it and the first tank's cut 0 stays.
TEST(CutTank, ASecondTankOnTheSameFolderWorksInAPrivateSubfolder) {
    test::LTempDir dir;
    LAudioCutTank first;
    ASSERT_TRUE(first.SetWorkingFolder(dir.Path()));
    Touch(first.GetAudFilePath(0));
    std::string privateFolder;
    {
        LAudioCutTank second;
        ASSERT_TRUE(second.SetWorkingFolder(dir.Path()));
        EXPECT_FALSE(second.HoldsGivenFolder());
        privateFolder = second.GetWorkingFolder();
        EXPECT_EQ(LPathFolder(privateFolder), dir.Path());
        EXPECT_NE(second.GetAudFilePath(0), first.GetAudFilePath(0));
        EXPECT_EQ(second.GetNewRefAndIncRef(), 0);
        Touch(second.GetAudFilePath(0));
    }
    EXPECT_FALSE(Exists(privateFolder));
    EXPECT_TRUE(Exists(first.GetAudFilePath(0)));
}

// Waits for the helper's "ready" file and returns its two lines (folder, "holds" or "private").
std::vector<std::string> WaitReady(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/ready-" + name;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The helper renames the file into place when it is complete, so its existence means both
    // lines can be read. If it has not come after 10 seconds, the open fails and the result is
    // empty, which the callers' size check catches.
    while (!Exists(path) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(CutTankProcesses, TwoInstancesNeverShareCutFiles) {
    test::LCutTankFolder folder;
    const std::string dir = folder.Path();
    for (const char* name : {"song.aud", "012.aud", "notes.grf"})
        Touch(folder.File(name));
    LCutListAudio ours = test::MakeDocument(std::vector<int32_t>(10, 77), 44100, 1);
    // The helper's first cut is number 0 too, so in a shared folder the two processes would write
    // the same 0.aud.
    ASSERT_EQ(ours.GetSegments().begin()->GetCut(), 0);

    // This process holds the folder: the other one goes private, and its end removes its own
    // cuts only.
    {
        test::LRunningProgram other({SONETTO_CUT_TANK_HELPER, dir, "a"});
        ASSERT_TRUE(other.Started());
        const std::vector<std::string> ready = WaitReady(dir, "a");
        ASSERT_EQ(ready.size(), 2u);
        EXPECT_EQ(ready[1], "private");
        EXPECT_EQ(LPathFolder(ready[0]), dir);
        EXPECT_TRUE(Exists(ready[0] + "/0.aud"));
        Touch(folder.File("stop-a"));
        // The stop file lets the helper end normally with 0, so its own clean-up runs; the checks
        // after this need it finished.
        EXPECT_EQ(other.Wait(), 0);
        EXPECT_FALSE(Exists(ready[0]));
        EXPECT_EQ(test::ReadDocument(ours), std::vector<int32_t>(10, 77));
    }
    // The reference goes first, as a tank with a referenced cut refuses a new working folder.
    // Releasing then leaves the folder free for the second helper to hold.
    ours.Clear();
    LAudioCutTank::Global().ReleaseWorkingFolder();
    for (const char* name : {"song.aud", "012.aud", "notes.grf"})
        EXPECT_TRUE(Exists(folder.File(name))) << name;

    // The other process holds the folder: this one goes private, and the other one's end leaves
    // this one's cuts alone.
    test::LRunningProgram other({SONETTO_CUT_TANK_HELPER, dir, "b"});
    ASSERT_TRUE(other.Started());
    const std::vector<std::string> ready = WaitReady(dir, "b");
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[1], "holds");
    ASSERT_TRUE(LAudioCutTank::Global().SetWorkingFolder(dir));
    EXPECT_FALSE(LAudioCutTank::Global().HoldsGivenFolder());
    ours = test::MakeDocument(std::vector<int32_t>(10, 55), 44100, 1);
    EXPECT_TRUE(Exists(dir + "/0.aud")) << "the other process's cut";
    Touch(folder.File("stop-b"));
    EXPECT_EQ(other.Wait(), 0);
    EXPECT_FALSE(Exists(dir + "/0.aud")) << "removed by the other process at its exit";
    EXPECT_TRUE(Exists(folder.File("song.aud")));
    EXPECT_EQ(test::ReadDocument(ours), std::vector<int32_t>(10, 55));
    const std::string privateFolder = LAudioCutTank::Global().GetWorkingFolder();
    ours.Clear();
    LAudioCutTank::Global().ReleaseWorkingFolder();
    EXPECT_FALSE(Exists(privateFolder));
}

TEST(CutTankProcesses, APrivateFolderLeftByAKilledInstanceIsSweptAtTheNextStart) {
    test::LCutTankFolder folder;
    const std::string dir = folder.Path();
    // This process holds the folder, so the helper works in a private subfolder; it is killed
    // there and cannot remove it.
    std::string leftover;
    {
        test::LRunningProgram other({SONETTO_CUT_TANK_HELPER, dir, "k"});
        ASSERT_TRUE(other.Started());
        const std::vector<std::string> ready = WaitReady(dir, "k");
        ASSERT_EQ(ready.size(), 2u);
        ASSERT_EQ(ready[1], "private");
        leftover = ready[0];
        // SIGKILL cannot be caught, so no clean-up runs; Wait then gives -1, not an exit code.
        other.Signal(SIGKILL);
        EXPECT_EQ(other.Wait(), -1);
    }
    // Without this, the later check that the folder has gone would prove nothing.
    ASSERT_TRUE(Exists(leftover + "/0.aud"));
    // A folder of that form whose owner runs (this process holds its lock) and one that is not
    // the program's are left alone.
    const std::string live = dir + "/sonetto-" + std::to_string(::getppid()) + "-Abc123";
    const std::string foreign = dir + "/sonetto-photos";
    ::mkdir(live.c_str(), 0700);
    ::mkdir(foreign.c_str(), 0700);
    Touch(live + "/0.aud");
    Touch(foreign + "/0.aud");
    LOwnerLock liveLock;
    ASSERT_TRUE(liveLock.TryTake(live + "/.sonetto-cuts.lock", true));

    // Taking the folder anew is what triggers the sweep, so it is released first.
    LAudioCutTank::Global().ReleaseWorkingFolder();
    ASSERT_TRUE(LAudioCutTank::Global().SetWorkingFolder(dir));
    EXPECT_FALSE(Exists(leftover)) << "the killed instance's folder and its cuts are gone";
    EXPECT_TRUE(Exists(live + "/0.aud"));
    EXPECT_TRUE(Exists(foreign + "/0.aud"));
}

} // namespace
} // namespace sonetto
