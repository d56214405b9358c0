// MainDialog: the eleven recent-file slots of the settings section "Recent" and their menu items.
#include <algorithm>
#include <charconv>
#include <ctime>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "base/LPath.h"
#include "controller/LCommandTable.h"
#include "controller/MainDialog.h"

namespace sonetto {

namespace {

std::string SlotName(const char* pattern, int slot) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, slot);
    return name;
}

std::string SlotPath(int slot) {
    return SettingsReadText(keys::Recent::kSection, SlotName(keys::Recent::kFilePattern, slot), "");
}

// Seconds since 1970 as stored: written as a wide decimal, so the list keeps its order past
// 2038; a missing or unreadable date is `now`.
int64_t SlotDate(int slot, int64_t now) {
    const std::string text = SettingsReadText(keys::Recent::kSection,
                                              SlotName(keys::Recent::kFileDatePattern, slot), "");
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data() ? value : now;
}

void WriteSlot(int slot, const std::string* path, int64_t date) {
    if (path)
        SettingsWriteText(keys::Recent::kSection, SlotName(keys::Recent::kFilePattern, slot),
                          *path);
    SettingsWriteText(keys::Recent::kSection, SlotName(keys::Recent::kFileDatePattern, slot),
                      std::to_string(date));
}

// A "&" is doubled, so that the menu shows it rather than taking it for the mark of the item's
// key.
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += '&';
        escaped += c;
    }
    return escaped;
}

// The folder of a recent file as its item shows it: whole up to 40 characters, else its last
// folders behind ".../" (at least the last one).
std::string ShownFolder(std::string_view folder) {
    constexpr size_t kWidest = 40;
    if (folder.size() <= kWidest)
        return std::string(folder);
    size_t from = folder.rfind('/'); // where the last folder's name starts
    while (from != std::string_view::npos && from > 0) {
        const size_t before = folder.rfind('/', from - 1);
        if (before == std::string_view::npos || 3 + folder.size() - before > kWidest)
            break;
        from = before;
    }
    return from == std::string_view::npos ? std::string(folder)
                                          : "..." + std::string(folder.substr(from));
}

// "&1. song.wav", then the folder after a tab, which the menu shows in the column of the keys:
// the name is read first, and the folder tells files of the same name apart.
std::string RecentLabel(size_t position, const std::string& path) {
    return "&" + std::to_string(position) + ". " + Escaped(LPathFileName(path)) + "\t" +
           Escaped(ShownFolder(LPathFolder(path)));
}

} // namespace

void MainDialog::AddRecentFile(const std::string& path) {
    if (path.empty())
        return; // a document never saved has no file to reopen
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    int oldest = 0;
    int64_t oldestDate = now;
    for (int slot = 1; slot <= kRecentSlots; ++slot) {
        const std::string held = SlotPath(slot);
        if (held == path) {
            WriteSlot(slot, nullptr, now);
            m_view.Refresh(kRefreshRecent);
            return;
        }
        if (held.empty()) {
            WriteSlot(slot, &path, now);
            m_view.Refresh(kRefreshRecent);
            return;
        }
        const int64_t date = SlotDate(slot, now);
        if (date < oldestDate) {
            oldestDate = date;
            oldest = slot;
        }
    }
    WriteSlot(oldest ? oldest : 1, &path, now);
    m_view.Refresh(kRefreshRecent);
}

std::vector<LRecentMenuItem> MainDialog::GetRecentMenuItems() const {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    struct Held {
        int slot;
        int64_t date;
        std::string path;
    };
    std::vector<Held> held;
    for (int slot = 1; slot <= kRecentSlots; ++slot) {
        std::string path = SlotPath(slot);
        if (!path.empty())
            held.push_back({slot, SlotDate(slot, now), std::move(path)});
    }
    std::stable_sort(held.begin(), held.end(),
                     [](const Held& a, const Held& b) { return a.date > b.date; });
    std::vector<LRecentMenuItem> items;
    for (size_t i = 0; i < held.size(); ++i)
        items.push_back({cmd::kRecentFirst + int(i), RecentLabel(i + 1, held[i].path), held[i].slot,
                         held[i].path});
    return items;
}

void MainDialog::OpenRecentFile(int id) {
    const std::vector<LRecentMenuItem> items = GetRecentMenuItems();
    const int position = id - cmd::kRecentFirst;
    if (position < 0 || position >= int(items.size()))
        return;
    PlayerStop();
    bool askOnce = true;
    LoadFile(SlotPath(items[size_t(position)].slot), askOnce);
    m_view.Refresh(kRefreshAll);
}

} // namespace sonetto
