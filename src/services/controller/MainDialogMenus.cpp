// MainDialog: the queries the main window renders its menus, toolbar, displays, caption and
// status bar from.
#include <cstdio>

#include "base/LPath.h"
#include "controller/LCommandTable.h"
#include "controller/MainDialog.h"
#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

LSoundTime TimeOf(int32_t frames, int32_t sampleRate) {
    LSoundTime time;
    time.SetSamples(frames, sampleRate);
    return time;
}

} // namespace

bool MainDialog::IsCommandEnabled(int id) const {
    if (id >= kFirstRecentCommand && id < kFirstRecentCommand + kRecentSlots)
        return id - kFirstRecentCommand < int(GetRecentMenuItems().size());
    const LCommand* command = FindCommand(id);
    if (!command || !command->handler)
        return false;
    const LSEFile* file = m_active;
    switch (command->needs) {
    case LCommandNeeds::Nothing:
        return true;
    case LCommandNeeds::Selection:
        return file && file->HasSelection();
    case LCommandNeeds::Undo:
        return file && file->CanUndo();
    case LCommandNeeds::Clipboard:
        return TimeOf(m_clipboard.GetEndSample(), m_clipboard.GetSampleRate()).GetMilliseconds() >=
               1;
    case LCommandNeeds::Dirty:
        return file && file->dirty;
    case LCommandNeeds::Stereo:
        return file && file->audio.GetChannels() == 2;
    case LCommandNeeds::Document:
        return file != nullptr;
    }
    return false;
}

bool MainDialog::IsCommandChecked(int id) const {
    // The play-speed radio items: slow, normal, fast and repeat.
    if (id == 3003 || id == 3004 || id == 3005 || id == 3011)
        return m_player->GetPlaySpeed() == id - 3003;
    const LSEFile* file = m_active;
    if (!file)
        return false;
    switch (id) {
    case 1007:
        return file->audio.GetChannels() == 1;
    case 1008:
        return file->audio.GetChannels() == 2;
    case 5005:
        return file->verticalZoom;
    case 5007:
        return file->displayMode == 0;
    case 5008:
        return file->displayMode == 1;
    default:
        return false;
    }
}

std::string MainDialog::GetMenuText(int id) const {
    if (id >= kFirstRecentCommand && id < kFirstRecentCommand + kRecentSlots) {
        for (const LRecentMenuItem& item : GetRecentMenuItems())
            if (item.id == id)
                return item.label;
        return {};
    }
    const LCommand* command = FindCommand(id);
    if (!command)
        return {};
    std::string text(command->menuText);
    if (id == 2001 && m_active)
        text = "Undo " + m_active->GetUndoName();
    if (!command->keyText.empty())
        text += "\t" + std::string(command->keyText);
    return text;
}

std::string MainDialog::GetCommandDescription(int id) const {
    if (id >= kFirstRecentCommand && id < kFirstRecentCommand + kRecentSlots)
        return std::string(kRecentDescription);
    const LCommand* command = FindCommand(id);
    return command ? std::string(command->description) : std::string();
}

LDisplayTexts MainDialog::GetDisplayTexts() const {
    const LSEFile* file = m_active;
    if (!file)
        return {};
    const int32_t rate = file->audio.GetSampleRate();
    return {
        TimeOf(file->selectionStart, rate).GetText(), TimeOf(file->selectionEnd, rate).GetText(),
        TimeOf(file->selectionEnd - file->selectionStart, rate).GetTextMilliseconds(),
        TimeOf(file->cursor, rate).GetText(), TimeOf(file->audio.GetEndSample(), rate).GetText()};
}

std::string MainDialog::GetCaption() const {
    if (m_projectPath.empty())
        return "Sonetto";
    return "Sonetto - " + std::string(LPathFileName(m_projectPath));
}

std::string MainDialog::GetSampleRateStatusText() const {
    if (!m_active)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "Sample Rate: %d   %s", m_active->audio.GetSampleRate(),
                  m_active->audio.GetChannels() == 1 ? "Mono" : "Stereo");
    return text;
}

} // namespace sonetto
