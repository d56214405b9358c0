#include "windows/LMainMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace sonetto {
namespace {

// A menu as nested rows: a popup row opens a submenu that runs to its end row.
enum class Row { kItem, kSeparator, kPopup, kEnd };

struct MenuRow {
    Row row;
    LMenuItem item; // for kPopup only the text counts
};

constexpr MenuRow I(int id, std::string_view text, std::string_view key,
                    std::string_view description) {
    return {Row::kItem, {id, text, key, description}};
}
constexpr MenuRow Sep() {
    return {Row::kSeparator, {}};
}
constexpr MenuRow Popup(std::string_view text) {
    return {Row::kPopup, {0, text, {}, {}}};
}
constexpr MenuRow End() {
    return {Row::kEnd, {}};
}

// The Edit items, shared by the menu bar and the right-click menu.
#define SONETTO_EDIT_ROWS                                                                          \
    I(2001, "Undo ", "Ctrl+Z", "Reverses (undo) the last action."), Sep(),                         \
        I(2002, "Cut ", "Ctrl+X", "Cuts the selection and keeps it on the Clipboard."),            \
        I(2003, "Copy ", "Ctrl+C", "Copies the selection to the Clipboard."),                      \
        I(2004, "Paste ", "Ctrl+V", "Inserts clipboard contents."),                                \
        I(2025, "Paste From Clipboard", "", "Inserts window clipboard contents."),                 \
        I(2005, "Paste Mix...", "",                                                                \
          "Mixes the clipboard contents over the current selected region."),                       \
        I(2026, "Paste Mix From Clipboard...", "",                                                 \
          "Mixes the window clipboard contents over the current selected region."),                \
        I(2006, "&Delete", "Delete", ""), Sep(),                                                   \
        I(2007, "Select All", "Ctrl+A", "Selects the entire file."),                               \
        I(2022, "Select To Start", "Shift+Home",                                                   \
          "Selects everything before the current position."),                                      \
        I(2023, "Select To End", "Shift+End", "Selects everything after the current position."),   \
        I(2027, "Select Region", "Ctrl+G", ""), Sep(),                                             \
        I(2008, "Mix File...", "", "Mixes the current file with another file"),                    \
        I(2009, "Repeat Loop...", "", "Repeats the selected region."),                             \
        I(2010, "Trim", "Ctrl+T", "The selected region becomes the entire file."),                 \
        I(2011, "Trim Start", "Ctrl+M", "Deletes everything before the current position."),        \
        I(2012, "Trim End", "Ctrl+E", "Deletes everything after the current position."),           \
        I(2013, "Auto Trim", "", "Deletes silence from the start and end."),                       \
        I(2029, "Split into two at this point", "",                                                \
          "Splits the current file into two files at the current poistion."),                      \
        I(2014, "Silence Select Region", "", "Silences the selected region."),                     \
        I(2028, "Save Select Region As...", "", "Save the selected region as a new file."),        \
        Popup("Insert Silence..."), I(2015, "Begin", "", "Inserts silence at the start."),         \
        I(2016, "Current", "", "Inserts silence at the current position."),                        \
        I(2017, "End", "", "Inserts silence at the end."), End(), Popup("Insert File..."),         \
        I(2018, "Begin", "", "Inserts another file at the start."),                                \
        I(2019, "Current", "", "Inserts another file at the current position."),                   \
        I(2020, "End", "", "Inserts another file at the end."), End(),                             \
        I(2021, "Copy To New", "", "Copies the selected region to a new file.")

#define SONETTO_EFFECT_ROWS                                                                        \
    I(4001, "Amplify...", "", "Increases or decreases the volume of the selected region."),        \
        I(4002, "Normalize...", "", "Adjusts the volume to an optimal (normal) level."), Sep(),    \
        I(4011, "High-Pass Filter...", "", "Removes lower frequencies."),                          \
        I(4003, "Equalizer...", "", "Changes the tone with graphic equaliser"), Sep(),             \
        I(4004, "Echo...", "", "Adds echo to the selected region."),                               \
        I(4005, "Reverb...", "", "Adds reverb to the selected region."),                           \
        I(4018, "Reverse", "", "Reverses the selected region."), Sep(),                            \
        I(4006, "Fade In", "", "Fades in over the selected region."),                              \
        I(4007, "Fade Out", "", "Fades out over the selected region."),                            \
        I(4013, "Fade Out and Trim", "",                                                           \
          "Fades out over the selected region and deletes everything after the end position."),    \
        I(4021, "CrossFade...", "", ""),                                                           \
        I(4008, "Envelope...", "", "Adjusts the volume envelope over the selected region."),       \
        I(4022, "Stereo Pan...", "", ""), Sep(),                                                   \
        I(4009, "Automatic Gain Control", "",                                                      \
          "Increases soft regions and decreases loud regions for a perfect volume."),              \
        I(4010, "Noise Reduction...", "", "Reduces background noise."),                            \
        I(4012, "Dynamic Range Compressor...", "",                                                 \
          "Volume compression, limiting or noise gates."),                                         \
        Sep(), I(4014, "Simple Speed and Pitch Change...", "", "Adjust speed and pitch."),         \
        I(4015, "Constant Pitch and Speed Change...", "",                                          \
          "Adjusts speed without changing pitch."),                                                \
        I(4016, "Constant Speed and Pitch Change...", "",                                          \
          "Adjusts pitch without changing the speed."),                                            \
        Sep(),                                                                                     \
        I(4017, "DCOffset Correction", "", "Removes DC component to avoid clicks when editing."),  \
        Sep(), I(4019, "LV2 Effects...", "", ""), I(4020, "VST Plugins...", "", "")

const MenuRow kMenuBar[] = {
    Popup("&File"),
    I(1001, "&New File...", "Ctrl+N", "Creates a new audio file."),
    I(1002, "&Open File...", "Ctrl+O", "Opens an existing file."),
    I(1011, "&Load Audio CD Track(s)...", "Ctrl+L", "Load audio track(s) from CDs."),
    Sep(),
    I(1003, "Close File", "", "Closes the current file."),
    Sep(),
    I(1004, "&Save File", "Ctrl+S", "Saves the current file."),
    I(1005, "Save File &As...", "", "Saves the current file with a new name or format."),
    Sep(),
    Popup("Copy File(s) to CD..."),
    I(1012, "Audio", "", ""),
    I(1018, "Data", "", ""),
    End(),
    I(1009, "Send...", "", "Sends the file by email."),
    Sep(),
    I(1013, "Open Project...", "", "Opens a Sonetto project."),
    I(1014, "Close Project", "", "Closes the current project."),
    I(1015, "Save Project", "", "Saves the current project."),
    I(1016, "Save Project As...", "", "Saves the current project with a new name."),
    Sep(),
    I(1006, "Convert Sample Rate", "", "Converts the sample rate of the current file."),
    Popup("Convert Channels"),
    I(1007, "Mono", "", "Converts current file to mono."),
    I(1008, "Stereo", "", "Converts current file to stereo."),
    End(),
    I(1019, "Edit ID3 Tags...", "", ""),
    Sep(),
    I(1010, "Settings...", "", "Sets Sonetto default settings."),
    Sep(),
    I(1048, "E&xit", "Alt+F4", "Quit"),
    End(),

    Popup("&Edit"),
    SONETTO_EDIT_ROWS,
    Sep(),
    I(2030, "Mark First Position", "", ""),
    I(2031, "Mark Second Position", "", ""),
    I(2032, "Recall Mark Selection", "", ""),
    End(),

    Popup("Effec&ts"),
    SONETTO_EFFECT_ROWS,
    End(),

    Popup("&Control"),
    I(3001, "&Record", "F5", "Records at the current position (or over selection)."),
    Sep(),
    I(3002, "&Play", "F9", "Plays the current file from the current position."),
    I(3004, "Play Normal Speed", "F10",
      "Plays the current file from the current position at normal speed."),
    I(3003, "Play Slow Speed", "F11",
      "Plays the current file from the current position at slow speed."),
    I(3005, "Play Fast Speed", "F12",
      "Plays the current file from the current position at fast speed."),
    I(3011, "Play Repeat", "Shift+F9", "Repeats playing the current selection."),
    I(3006, "&Stop", "Esc", "Stops playback."),
    Sep(),
    I(3007, "Go To Start", "Home", "Moves to the start of the file."),
    I(3008, "Rewind", "F7", "Rewinds"),
    I(3009, "Fast Forward", "F8", "Fast-forwards"),
    I(3010, "Go To End", "End", "Moves to the end of the current file."),
    End(),

    Popup("&Tool"),
    I(7001, "Frequency Analysis (FFT)", "", "Views the spectral content of an audio signal."),
    I(7005, "Temporal Frequency Analysis (TFFT)", "",
      "Views the time-varying spectral content of a selected region in the audio waveform."),
    Sep(),
    I(7009, "Auto Click/Pop Restoration", "", ""),
    I(7010, "Manual Click/Pop Repair", "", ""),
    Sep(),
    I(7002, "Tone Generator", "", "Creates new tones."),
    I(7004, "Text To Speech", "", "Converts text to audio."),
    I(7003, "Batch Converter", "",
      "Applies multiple effect or edit functions on the current file at once."),
    End(),

    Popup("&Bookmark"),
    I(8001, "Set Bookmark", "Ctrl+B", "Remembers the current position of the file."),
    I(8003, "Open Bookmark List", "Ctrl+Shift+B",
      "Set a specified bookmark at the current position."),
    Sep(),
    I(8004, "Add Region", "Ctrl+R", "Remembers the current selection of the file."),
    I(8000, "Open Region List", "Ctrl+Shift+R", "Select a specified region."),
    I(8005, "Assemble Regions", "", "Assemble regions into a new file."),
    End(),

    Popup("&Window"),
    I(5009, "Cascade", "", "Cascade windows on the Desktop"),
    I(5010, "Tile Horizontal", "", "Tile windows horizontally on the Desktop"),
    I(5011, "Tile Vertical", "", "Tile windows vertically on the Desktop"),
    I(5012, "Arrange Icons", "", "Arrange all iconized Windows"),
    Sep(),
    I(5001, "Zoom In", "Ctrl+Plus", "Zooms in."),
    I(5002, "Zoom Out", "Ctrl+Minus", "Zooms out."),
    I(5003, "Zoom To Selection", "Ctrl+Shift+S", "Zooms to the selected region."),
    I(5004, "Zoom Full", "Ctrl+Shift+F", "Displays the entire wave length."),
    I(5005, "Vertical Zoom", "Ctrl+Shift+V",
      "Increase the amplitude of the display (to see softer sounds)."),
    Sep(),
    I(5007, "Display Wave Form in + /-", "", "Wave display + up / - down."),
    I(5008, "Display Wave Form in L / R", "", "Wave display left channel up / right channel down."),
    Sep(),
    I(5040, "Close All", "", "Closes all windows."),
    End(),

    Popup("&Help"),
    I(6000, "&Help Contents", "F1", "Displays the manual."),
    Sep(),
    I(6013, "About Sonetto", "", "Displays program information including version number"),
    End(),
};

const MenuRow kContextMenu[] = {
    SONETTO_EDIT_ROWS,
    Sep(),
    Popup("Effec&ts"),
    SONETTO_EFFECT_ROWS,
    End(),
    Sep(),
    I(8001, "Set Bookmark", "Ctrl+B", "Remembers the current position of the file."),
    I(8004, "Add Region", "Ctrl+R", "Remembers the current selection of the file."),
};

// Items shown as checks or as one choice of a group.
bool IsCheckItem(int id) {
    return id == cmd::kZoomVertical;
}
int RadioGroupOf(int id) {
    switch (id) {
    case cmd::kConvertMono:
    case cmd::kConvertStereo:
        return 1;
    case cmd::kPlaySlow:
    case cmd::kPlayNormal:
    case cmd::kPlayFast:
        return 2;
    case cmd::kDisplayPosNeg:
    case cmd::kDisplayLeftRight:
        return 3;
    default:
        return 0;
    }
}

QString ActionText(const LMenuItem& item) {
    QString text = QString::fromUtf8(item.text.data(), qsizetype(item.text.size()));
    if (!item.key.empty())
        text += '\t' + QString::fromUtf8(item.key.data(), qsizetype(item.key.size()));
    return text;
}

template <size_t N>
LMenuActions Build(const MenuRow (&rows)[N], QMenu* root, QMenuBar* bar, QObject* owner) {
    LMenuActions actions;
    std::map<int, QActionGroup*> groups;
    std::vector<QMenu*> stack;
    if (root)
        stack.push_back(root);
    for (const MenuRow& row : rows) {
        switch (row.row) {
        case Row::kPopup: {
            const QString title =
                QString::fromUtf8(row.item.text.data(), qsizetype(row.item.text.size()));
            QMenu* menu = stack.empty() ? bar->addMenu(title) : stack.back()->addMenu(title);
            stack.push_back(menu);
            break;
        }
        case Row::kEnd:
            stack.pop_back();
            break;
        case Row::kSeparator:
            stack.back()->addSeparator();
            break;
        case Row::kItem: {
            auto* action = new QAction(ActionText(row.item), owner);
            action->setObjectName(QString("id%1").arg(row.item.id));
            action->setData(row.item.id);
            action->setStatusTip(QString::fromUtf8(row.item.description.data(),
                                                   qsizetype(row.item.description.size())));
            action->setEnabled(false);
            if (IsCheckItem(row.item.id))
                action->setCheckable(true);
            if (const int group = RadioGroupOf(row.item.id)) {
                if (!groups.count(group))
                    groups[group] = new QActionGroup(owner);
                action->setCheckable(true);
                groups[group]->addAction(action);
            }
            stack.back()->addAction(action);
            actions[row.item.id] = action;
            break;
        }
        }
    }
    return actions;
}

template <size_t N> const LMenuItem* Find(const MenuRow (&rows)[N], int id) {
    for (const MenuRow& row : rows)
        if (row.row == Row::kItem && row.item.id == id)
            return &row.item;
    return nullptr;
}

QMenu* TopMenu(QMenuBar* bar, int index) {
    const auto actions = bar->actions();
    return index < actions.size() ? actions[index]->menu() : nullptr;
}

} // namespace

const LMenuItem* LFindMenuItem(int id) {
    return Find(kMenuBar, id);
}

std::string_view LCommandDescription(int id) {
    if (id >= cmd::kRecentFirst && id <= cmd::kRecentLast)
        return "Open the recent closed file.";
    const LMenuItem* item = LFindMenuItem(id);
    return item ? item->description : std::string_view();
}

LMenuActions LBuildMainMenu(QMenuBar* bar, QObject* owner) {
    return Build(kMenuBar, nullptr, bar, owner);
}

LMenuActions LBuildContextMenu(QMenu* menu, QObject* owner) {
    return Build(kContextMenu, menu, nullptr, owner);
}

QMenu* LFileMenu(QMenuBar* bar) {
    return TopMenu(bar, 0);
}

QMenu* LWindowMenu(QMenuBar* bar) {
    return TopMenu(bar, 6);
}

} // namespace sonetto
