/*
 * Builds the menu bar and the right-click menu from flat constant tables, one row for an item, a
 * separator, or the start or end of a submenu. One walk over a table keeps a stack of the open
 * menus, looks up each item's texts in the command table and creates its action. The result is a
 * map from command id to action, which the caller uses to enable, check and connect the items. The
 * file and window popups are found again later by their position in the bar, so the order of the
 * table matters.
 */
#include "windows/LMainMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <vector>

#include "controller/LCommandTable.h"

namespace sonetto {
namespace {

// A menu as nested rows: a popup row opens a submenu that runs to its end row. Only the shape is
// here; each item's texts come from its row of the command table.
enum class Row { kItem, kSeparator, kPopup, kEnd };

// The defaults let each kind of row set just the fields it needs; the small helper functions below
// keep the tables readable.
struct MenuRow {
    Row row;
    int id = 0;                  // kItem
    std::string_view title = {}; // kPopup
};

constexpr MenuRow I(int id) {
    return {Row::kItem, id};
}
constexpr MenuRow Sep() {
    return {Row::kSeparator};
}
constexpr MenuRow Popup(std::string_view title) {
    return {Row::kPopup, 0, title};
}
constexpr MenuRow End() {
    return {Row::kEnd};
}

using namespace cmd;

// The Edit items, shared by the menu bar and the right-click menu.
#define SONETTO_EDIT_ROWS                                                                          \
    I(kUndo), I(kRedo), Sep(), I(kCut), I(kCopy), I(kPaste), I(kPasteFromClipboard), I(kPasteMix), \
        I(kPasteMixFromClipboard), I(kDelete), Sep(), I(kSelectAll), I(kSelectToStart),            \
        I(kSelectToEnd), I(kSelectRegion), Sep(), I(kMixFile), I(kRepeatLoop), I(kTrim),           \
        I(kTrimStart), I(kTrimEnd), I(kAutoTrim), I(kSplit), I(kSilence), I(kSaveSelectionAs),     \
        Popup("Insert Silence..."), I(kInsertSilenceBegin), I(kInsertSilenceCurrent),              \
        I(kInsertSilenceEnd), End(), Popup("Insert File..."), I(kInsertFileBegin),                 \
        I(kInsertFileCurrent), I(kInsertFileEnd), End(), I(kCopyToNew)

// A macro, because the rows are spliced into the middle of two arrays. It has no trailing comma,
// so the place that uses it adds one.
#define SONETTO_EFFECT_ROWS                                                                        \
    I(kAmplify), I(kNormalize), Sep(), I(kHighPass), I(kEqualizer), Sep(), I(kEcho), I(kReverb),   \
        I(kReverse), Sep(), I(kFadeIn), I(kFadeOut), I(kFadeOutAndTrim), I(kCrossFade),            \
        I(kEnvelope), I(kStereoPan), Sep(), I(kAutoGain), I(kNoiseReduction), I(kCompressor),      \
        Sep(), I(kSimpleSpeedPitch), I(kConstantPitchSpeed), I(kConstantSpeedPitch), Sep(),        \
        I(kDCOffset), Sep(), I(kLV2Effects), I(kVSTPlugins)

// Each Popup needs its own End. The top-level popups are counted by LFileMenu and LWindowMenu, so
// adding or moving one before "&Window" means changing the index used there.
const MenuRow kMenuBar[] = {
    Popup("&File"),
    I(kNew),
    I(kOpen),
    I(kLoadCDTrack),
    Sep(),
    I(kClose),
    Sep(),
    I(kSave),
    I(kSaveAs),
    Sep(),
    Popup("Copy File(s) to CD..."),
    I(kCopyToAudioCD),
    I(kCopyToDataCD),
    End(),
    I(kSend),
    Sep(),
    I(kOpenProject),
    I(kCloseProject),
    I(kSaveProject),
    I(kSaveProjectAs),
    Sep(),
    I(kConvertSampleRate),
    Popup("Convert Channels"),
    I(kConvertMono),
    I(kConvertStereo),
    End(),
    I(kEditTags),
    Sep(),
    I(kSettings),
    Sep(),
    I(kExit),
    End(),

    Popup("&Edit"),
    SONETTO_EDIT_ROWS,
    Sep(),
    I(kMarkFirst),
    I(kMarkSecond),
    I(kRecallMark),
    End(),

    Popup("Effec&ts"),
    SONETTO_EFFECT_ROWS,
    End(),

    Popup("&Control"),
    I(kRecord),
    Sep(),
    I(kPlay),
    I(kPlayNormal),
    I(kPlaySlow),
    I(kPlayFast),
    I(kPlayRepeat),
    I(kStop),
    Sep(),
    I(kGoToStart),
    I(kRewind),
    I(kForward),
    I(kGoToEnd),
    End(),

    Popup("&Tool"),
    I(kFrequencyAnalysis),
    I(kTemporalAnalysis),
    Sep(),
    I(kAutoClickRepair),
    I(kManualClickRepair),
    Sep(),
    I(kToneGenerator),
    I(kTextToSpeech),
    I(kBatchConverter),
    End(),

    Popup("&Bookmark"),
    I(kSetBookmark),
    I(kBookmarkList),
    Sep(),
    I(kAddRegion),
    I(kRegionList),
    I(kAssembleRegions),
    // The list windows' commands, enabled while their window is open.
    Sep(),
    Popup("Bookmark List"),
    I(kGoToBookmark),
    I(kSelectToBookmark),
    I(kDeleteBookmark),
    I(kDeleteAllBookmarks),
    End(),
    Popup("Region List"),
    I(kPlayListRegion),
    I(kSelectListRegion),
    I(kDeleteRegion),
    I(kDeleteAllRegions),
    I(kSaveListRegion),
    I(kCopyRegionToNew),
    I(kExportRegions),
    I(kCopyRegionsToCD),
    End(),
    End(),

    Popup("&Window"),
    I(kCascade),
    I(kTileHorizontal),
    I(kTileVertical),
    I(kArrangeIcons),
    Sep(),
    I(kZoomIn),
    I(kZoomOut),
    I(kZoomToSelection),
    I(kZoomFull),
    I(kZoomVertical),
    Sep(),
    I(kDisplayPosNeg),
    I(kDisplayLeftRight),
    Sep(),
    I(kCloseAll),
    End(),

    Popup("&Help"),
    I(kHelpContents),
    Sep(),
    I(kHelpAbout),
    End(),
};

// Starts with plain items instead of a popup, which works because this table is built into a menu
// and not into a menu bar.
const MenuRow kContextMenu[] = {
    SONETTO_EDIT_ROWS, Sep(),         Popup("Effec&ts"), SONETTO_EFFECT_ROWS, End(), Sep(),
    I(kSetBookmark),   I(kAddRegion),
};

// Items shown as checks or as one choice of a group.
bool IsCheckItem(int id) {
    return id == cmd::kZoomVertical;
}
// The numbers are just keys for Build's map of groups; 0 means the item belongs to no group. Items
// with the same number exclude each other, so checking one unchecks the others.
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

// A string_view need not end in a zero byte, so the length is passed along.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString ActionText(const LCommand& command) {
    QString text = Q(command.menuText);
    // A menu draws what follows a tab in its shortcut column. As it is mere text, Qt registers no
    // shortcut and the key does not fire twice.
    if (!command.keyText.empty())
        text += '\t' + Q(command.keyText);
    return text;
}

// A submenu of a menu bar (its popups) or of a menu.
QMenu* AddPopup(QWidget* parent, const QString& title) {
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        return bar->addMenu(title);
    // Anything that is not a menu bar must be a QMenu here, as the cast does not check it.
    return static_cast<QMenu*>(parent)->addMenu(title);
}

// Builds the rows into `top`: a menu bar takes only popups; a menu takes any row.
template <size_t N> LMenuActions Build(const MenuRow (&rows)[N], QWidget* top, QObject* owner) {
    LMenuActions actions;
    // The groups belong to one call, so the menu bar and the right-click menu never share one.
    std::map<int, QActionGroup*> groups;
    // The last entry is the menu being filled and `top` stays at the bottom. Inside "Insert
    // Silence..." of the menu bar the stack holds the bar, "&Edit" and that submenu; its End row
    // returns to "&Edit".
    std::vector<QWidget*> stack{top};
    // Valid only while the last entry is a QMenu, so separators and items of the menu bar table
    // must sit inside a popup.
    const auto current = [&] { return static_cast<QMenu*>(stack.back()); };
    for (const MenuRow& row : rows) {
        switch (row.row) {
        case Row::kPopup:
            stack.push_back(AddPopup(stack.back(), Q(row.title)));
            break;
        case Row::kEnd:
            // One End too many would remove `top` itself and leave the following rows without a
            // menu.
            stack.pop_back();
            break;
        case Row::kSeparator:
            current()->addSeparator();
            break;
        case Row::kItem: {
            // Every item's id has its row: the command-table test walks both menus.
            const LCommand& command = *FindCommand(row.id);
            // The owner is the parent, so the action outlives its menu if the menu goes first;
            // adding an action to a menu does not pass on ownership.
            auto* action = new QAction(ActionText(command), owner);
            action->setObjectName(QString("id%1").arg(row.id));
            action->setData(row.id);
            action->setStatusTip(Q(command.description));
            // Nothing can be triggered until the caller has enabled it.
            action->setEnabled(false);
            if (IsCheckItem(row.id))
                action->setCheckable(true);
            if (const int group = RadioGroupOf(row.id)) {
                // A group is created when its first member turns up; a new QActionGroup is
                // exclusive by default.
                if (!groups.count(group))
                    groups[group] = new QActionGroup(owner);
                action->setCheckable(true);
                groups[group]->addAction(action);
            }
            current()->addAction(action);
            // The id is the key, so an id listed twice in one table would leave just its later
            // action in the map.
            actions[row.id] = action;
            break;
        }
        }
    }
    return actions;
}

// Gives null when the bar has too few entries, or when the entry is not a submenu; callers have to
// test for it.
QMenu* TopMenu(QMenuBar* bar, int index) {
    const auto actions = bar->actions();
    return index < actions.size() ? actions[index]->menu() : nullptr;
}

} // namespace

LMenuActions LBuildMainMenu(QMenuBar* bar, QObject* owner) {
    return Build(kMenuBar, bar, owner);
}

LMenuActions LBuildContextMenu(QMenu* menu, QObject* owner) {
    return Build(kContextMenu, menu, owner);
}

QMenu* LFileMenu(QMenuBar* bar) {
    return TopMenu(bar, 0);
}

QMenu* LWindowMenu(QMenuBar* bar) {
    // Six popups come before it: file, edit, effects, control, tool and bookmark.
    return TopMenu(bar, 6);
}

} // namespace sonetto
