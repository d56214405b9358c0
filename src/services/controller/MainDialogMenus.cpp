// MainDialog: the queries the main window renders its menus, toolbar, displays, caption and
// status bar from.
#include <cstdio>

#include "base/LPath.h"
#include "controller/LCommandTable.h"
#include "controller/MainDialog.h"
#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

// Works out what the main window shows, from the active document, the clipboard, the list windows
// and the player as they are at the moment of the call. The queries change nothing and keep no
// result, so the window has to ask again after a change. The command table supplies each command's
// text and what it needs, and this code compares those needs with the present state. Without an
// active document, the queries about one answer false or give empty text.
LSoundTime TimeOf(int32_t frames, int32_t sampleRate) {
    LSoundTime time;
    time.SetSamples(frames, sampleRate);
    return time;
}

} // namespace

bool MainDialog::IsCommandEnabled(int id) const {
    // Recent items have consecutive numbers from kRecentFirst and are settled before the table is
    // searched. With three items, offsets 0 to 2 are enabled.
    if (IsRecentCommand(id))
        return id - cmd::kRecentFirst < int(GetRecentMenuItems().size());
    const LCommand* command = FindCommand(id);
    // A command that is unknown or has no handler is shown disabled.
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
    case LCommandNeeds::Redo:
        return file && file->CanRedo();
    case LCommandNeeds::Clipboard:
        // The clipboard is measured in time, not frames, so a scrap of a few frames that comes to
        // less than a millisecond counts as empty.
        return TimeOf(m_clipboard.GetEndSample(), m_clipboard.GetSampleRate()).GetMilliseconds() >=
               1;
    case LCommandNeeds::Dirty:
        return file && file->dirty;
    case LCommandNeeds::Stereo:
        return file && file->audio.GetChannels() == 2;
    case LCommandNeeds::Document:
        return file != nullptr;
    case LCommandNeeds::BookmarkList:
        return m_bookmarkListOpen;
    case LCommandNeeds::BookmarkSelection:
        return m_bookmarkListOpen && !m_bookmarkSelection.empty();
    case LCommandNeeds::RegionList:
        return m_regionListOpen;
    case LCommandNeeds::RegionSelection:
        return m_regionListOpen && !m_regionSelection.empty();
    }
    return false;
}

// The speed items are answered before the test for a document, because the speed belongs to the
// player and shows with nothing open.
bool MainDialog::IsCommandChecked(int id) const {
    // The play-speed radio items: slow, normal, fast and repeat. A speed index is its item's
    // offset from Play Slow (repeat is 8), as the "PlaySpeed" setting stores it.
    if (id == cmd::kPlaySlow || id == cmd::kPlayNormal || id == cmd::kPlayFast ||
        id == cmd::kPlayRepeat)
        return m_player->GetPlaySpeed() == id - cmd::kPlaySlow;
    const LSEFile* file = m_active;
    if (!file)
        return false;
    switch (id) {
    case cmd::kConvertMono:
        return file->audio.GetChannels() == 1;
    case cmd::kConvertStereo:
        return file->audio.GetChannels() == 2;
    case cmd::kZoomVertical:
        return file->verticalZoom;
    case cmd::kDisplayPosNeg:
        return file->displayMode == 0;
    case cmd::kDisplayLeftRight:
        return file->displayMode == 1;
    default:
        return false;
    }
}

std::string MainDialog::GetMenuText(int id) const {
    if (IsRecentCommand(id)) {
        for (const LRecentMenuItem& item : GetRecentMenuItems())
            if (item.id == id)
                return item.label;
        return {};
    }
    const LCommand* command = FindCommand(id);
    if (!command)
        return {};
    std::string text(command->menuText);
    // With a document open, the table's text gives way to one naming the step concerned. Without
    // one, the plain text stays.
    if (id == cmd::kUndo && m_active)
        text = "Undo " + m_active->GetUndoName();
    if (id == cmd::kRedo && m_active)
        text = "Redo " + m_active->GetRedoName();
    // The tab parts the label from its key text, so it is added last, after the label has its
    // final form.
    if (!command->keyText.empty())
        text += "\t" + std::string(command->keyText);
    return text;
}

LDisplayTexts MainDialog::GetDisplayTexts() const {
    const LSEFile* file = m_active;
    if (!file)
        return {};
    const int32_t rate = file->audio.GetSampleRate();
    // One form for all five, exact to the millisecond, so that they add up as they read.
    const auto text = [rate](int32_t frames) { return TimeOf(frames, rate).GetTextMilliseconds(); };
    // The values go by position: selection start, end and length, then the cursor, then the whole
    // length. This order must match LDisplayTexts.
    return {text(file->selectionStart), text(file->selectionEnd),
            text(file->selectionEnd - file->selectionStart), text(file->cursor),
            text(file->audio.GetEndSample())};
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
    // Any channel count other than 1 reads as Stereo. snprintf keeps the text within the buffer.
    std::snprintf(text, sizeof text, "Sample Rate: %d   %s", m_active->audio.GetSampleRate(),
                  m_active->audio.GetChannels() == 1 ? "Mono" : "Stereo");
    return text;
}

} // namespace sonetto
