#pragma once
// Fuzz input as a real file with a name of its own (readers that choose by extension need one),
// in a folder made once per run.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace sonetto::fuzz {

inline const std::string& FuzzFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/sonetto-fuzz-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// Writes the bytes to FuzzFolder()/name and returns the path.
inline std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzFolder() + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace sonetto::fuzz
