// A second (and third) process for the settings hammer test: writes its own values into the shared
// settings file for a while, checking after every write that none of its earlier values was lost,
// and prints the final value of each key ("name=value" lines) for the test to check.
//
//   app_settings_hammer <prefix> <seconds> <keys>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/LSettings.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s prefix seconds keys\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1];
    const auto duration = std::chrono::milliseconds(std::atoi(argv[2]) * 1000);
    const int keys = std::atoi(argv[3]);
    std::vector<int> expected(static_cast<size_t>(keys), -1);

    const auto end = std::chrono::steady_clock::now() + duration;
    int round = 0;
    while (std::chrono::steady_clock::now() < end) {
        const int key = round % keys;
        const std::string name = prefix + std::to_string(key);
        if (!sonetto::SettingsWriteInteger("Hammer", name, round)) {
            std::fprintf(stderr, "%s: write %d failed\n", prefix.c_str(), round);
            return 1;
        }
        expected[static_cast<size_t>(key)] = round;
        for (int k = 0; k < keys; ++k) {
            const int value =
                sonetto::SettingsReadInteger("Hammer", prefix + std::to_string(k), -1);
            if (value != expected[static_cast<size_t>(k)]) {
                std::fprintf(stderr, "%s: key %d reads %d after round %d, expected %d\n",
                             prefix.c_str(), k, value, round, expected[static_cast<size_t>(k)]);
                return 1;
            }
        }
        ++round;
    }
    for (int k = 0; k < keys; ++k)
        std::printf("%s%d=%d\n", prefix.c_str(), k, expected[static_cast<size_t>(k)]);
    std::fprintf(stderr, "%s: %d writes\n", prefix.c_str(), round);
    return 0;
}
