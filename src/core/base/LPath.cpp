/*
 * Splits, joins and reduces paths as text; the file system is asked only for the current folder.
 * The splitting functions return views into the caller's text, which must outlive them, while the
 * building functions return strings of their own. An absolute path is made by joining first and
 * then resolving the steps one by one.
 */
#include "base/LPath.h"

#include <unistd.h>

#include <vector>

namespace sonetto {

namespace {
size_t LastSeparator(std::string_view path) {
    return path.rfind('/');
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::string_view LPathExtension(std::string_view path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const size_t sep = LastSeparator(path);
    // A dot before the last separator belongs to a folder: "a.b/song" has its dot at 1 and its
    // separator at 3, so there is no extension.
    if (sep != std::string_view::npos && sep > dot)
        return {};
    return path.substr(dot);
}

bool LPathExtensionIs(std::string_view path, std::string_view extension) {
    return LEqualsNoCase(LPathExtension(path), extension);
}

std::string_view LPathFileName(std::string_view path) {
    const size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string_view LPathFolder(std::string_view path) {
    const size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep);
}

std::string LPathJoin(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

std::string LPathNormalised(std::string_view path, std::string_view folder) {
    const std::string whole =
        !path.empty() && path[0] == '/' ? std::string(path) : LPathJoin(folder, path);
    // The steps are views into `whole`, which must stay unchanged until the result is built.
    std::vector<std::string_view> steps;
    std::string_view rest = whole;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (step.empty() || step == ".")
            continue;
        if (step == "..") {
            // A ".." with nothing left to remove is dropped, so "/../a" gives "/a".
            if (!steps.empty())
                steps.pop_back();
            continue;
        }
        steps.push_back(step);
    }
    std::string normalised;
    for (const std::string_view step : steps) {
        normalised += '/';
        normalised += step;
    }
    return normalised.empty() ? "/" : normalised;
}

std::string LPathAbsolute(std::string_view path) {
    std::vector<char> buffer(4096);
    const char* folder = ::getcwd(buffer.data(), buffer.size());
    // getcwd returns null on failure, and a string_view must not be built from null.
    return LPathNormalised(path, folder ? folder : "/");
}

bool LEqualsNoCase(std::string_view a, std::string_view b) {
    // Equal sizes keep b[i] in range below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

} // namespace sonetto
