// A second instance for the working-folder tests: takes the folder given, writes one cut, tells
// the test where its cuts went (the file "<folder>/ready-<name>"), then waits until the test
// creates "<folder>/stop-<name>" and ends normally with the cut still referenced, so the
// tank's clean-up at exit is what removes it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "document/LAudioCutTank.h"
#include "document/LCutListAudio.h"

using namespace sonetto;

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string folder = argv[1];
    const std::string name = argv[2];
    LAudioCutTank& tank = LAudioCutTank::Global();
    if (!tank.SetWorkingFolder(folder))
        return 3;
    LCutListAudio document;
    {
        LSoundSink sink = document.OpenSink(44100, 1);
        const std::vector<LSample> frames(100, 1234);
        sink->Write(frames.data(), 100);
    }
    {
        std::ofstream ready(folder + "/ready-" + name + ".tmp");
        ready << tank.GetWorkingFolder() << '\n'
              << (tank.HoldsGivenFolder() ? "holds" : "private") << '\n';
    }
    std::rename((folder + "/ready-" + name + ".tmp").c_str(), (folder + "/ready-" + name).c_str());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (access((folder + "/stop-" + name).c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > end)
            return 4;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The cut is still referenced when the program ends, as cuts held by open documents are: the
    // tank's clean-up at exit removes its files.
    tank.IncRef(document.GetSegments().begin()->GetCut());
    return 0;
}
