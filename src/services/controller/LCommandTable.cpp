/*
 * Holds the main window's commands and control actions as two constant tables and finds rows in
 * them. A command number leads through FindCommand to a row whose captureless lambda makes the
 * matching MainDialog call. An event of a control leads through FindControlAction to a row that
 * either names a command, which is then looked up in the first table, or carries a call of its
 * own. The lookups run no handler and do not test what a row needs; both are left to the caller.
 * Nothing writes to the tables, so there is no state to set up and no order of calls to keep.
 */
#include "controller/LCommandTable.h"

#include "controller/LCommandIds.h"
#include "controller/MainDialog.h"

namespace sonetto {

namespace {

using N = LCommandNeeds;

// The main window's commands in menu order. A command of a feature not built yet has no handler
// (nullptr): the window shows it disabled until that feature sets its handler here. A command
// that works on the active document needs one (N::Document or stricter), so that it is disabled
// rather than doing nothing when no document is open.
// clang-format off
constexpr LCommand kCommands[] = {
    {cmd::kNew, "&New File...", "Ctrl+N", "Creates a new audio file.", [](MainDialog& d) { d.CmNew(); }, N::Nothing},
    {cmd::kOpen, "&Open File...", "Ctrl+O", "Opens an existing file.", [](MainDialog& d) { d.CmOpen(); }, N::Nothing},
    {cmd::kLoadCDTrack, "&Load Audio CD Track(s)...", "Ctrl+L", "Load audio track(s) from CDs.", nullptr, N::Nothing},
    {cmd::kClose, "Close File", "", "Closes the current file.", [](MainDialog& d) { d.CmClose(); }, N::Document},
    {cmd::kSave, "&Save File", "Ctrl+S", "Saves the current file.", [](MainDialog& d) { d.CmSave(false); }, N::Dirty},
    {cmd::kSaveAs, "Save File &As...", "", "Saves the current file with a new name or format.", [](MainDialog& d) { d.CmSaveAs(); }, N::Document},
    {cmd::kCopyToAudioCD, "Audio", "", "", nullptr, N::Nothing},
    {cmd::kCopyToDataCD, "Data", "", "", nullptr, N::Nothing},
    {cmd::kSend, "Send...", "", "Sends the file by email.", [](MainDialog& d) { d.CmSend(); }, N::Document},
    {cmd::kOpenProject, "Open Project...", "", "Opens a Sonetto project.", [](MainDialog& d) { d.CmOpenProject(); }, N::Nothing},
    {cmd::kCloseProject, "Close Project", "", "Closes the current project.", [](MainDialog& d) { d.CmCloseProject(); }, N::Nothing},
    {cmd::kSaveProject, "Save Project", "", "Saves the current project.", [](MainDialog& d) { d.CmSaveProject(); }, N::Nothing},
    {cmd::kSaveProjectAs, "Save Project As...", "", "Saves the current project with a new name.", [](MainDialog& d) { d.CmSaveProjectAs(); }, N::Nothing},
    {cmd::kConvertSampleRate, "Convert Sample Rate", "", "Converts the sample rate of the current file.", [](MainDialog& d) { d.CmConvertSampleRate(); }, N::Document},
    {cmd::kConvertMono, "Mono", "", "Converts current file to mono.", [](MainDialog& d) { d.CmConvertChannel(1); }, N::Document},
    {cmd::kConvertStereo, "Stereo", "", "Converts current file to stereo.", [](MainDialog& d) { d.CmConvertChannel(2); }, N::Document},
    {cmd::kEditTags, "Edit ID3 Tags...", "", "", [](MainDialog& d) { d.CmEditTags(); }, N::Nothing},
    {cmd::kSettings, "Settings...", "", "Sets Sonetto default settings.", [](MainDialog& d) { d.CmSetting(); }, N::Nothing},
    {cmd::kExit, "E&xit", "Alt+F4", "Quit", [](MainDialog& d) { d.CmExit(); }, N::Nothing},
    {cmd::kUndo, "Undo ", "Ctrl+Z", "Reverses (undo) the last action.", [](MainDialog& d) { d.CmUndo(); }, N::Undo},
    {cmd::kRedo, "Redo ", "Ctrl+Y", "Brings back (redo) the last action undone.", [](MainDialog& d) { d.CmRedo(); }, N::Redo},
    {cmd::kCut, "Cut ", "Ctrl+X", "Cuts the selection and keeps it on the Clipboard.", [](MainDialog& d) { d.CmCut(); }, N::Selection},
    {cmd::kCopy, "Copy ", "Ctrl+C", "Copies the selection to the Clipboard.", [](MainDialog& d) { d.CmCopy(); }, N::Selection},
    {cmd::kPaste, "Paste ", "Ctrl+V", "Inserts clipboard contents.", [](MainDialog& d) { d.CmPaste(false); }, N::Clipboard},
    {cmd::kPasteFromClipboard, "Paste From Clipboard", "", "Inserts window clipboard contents.", [](MainDialog& d) { d.CmPaste(true); }, N::Document},
    {cmd::kPasteMix, "Paste Mix...", "", "Mixes the clipboard contents over the current selected region.", nullptr, N::Clipboard},
    {cmd::kPasteMixFromClipboard, "Paste Mix From Clipboard...", "", "Mixes the window clipboard contents over the current selected region.", nullptr, N::Nothing},
    {cmd::kDelete, "&Delete", "Delete", "", [](MainDialog& d) { d.CmClear(); }, N::Selection},
    {cmd::kSelectAll, "Select All", "Ctrl+A", "Selects the entire file.", [](MainDialog& d) { d.CmSelectAll(); }, N::Document},
    {cmd::kSelectToStart, "Select To Start", "Shift+Home", "Selects everything before the current position.", [](MainDialog& d) { d.CmSelectToStart(); }, N::Document},
    {cmd::kSelectToEnd, "Select To End", "Shift+End", "Selects everything after the current position.", [](MainDialog& d) { d.CmSelectToEnd(); }, N::Document},
    {cmd::kSelectRegion, "Select Region", "Ctrl+G", "", [](MainDialog& d) { d.CmSelectRegion(); }, N::Document},
    {cmd::kMixFile, "Mix File...", "", "Mixes the current file with another file", nullptr, N::Nothing},
    {cmd::kRepeatLoop, "Repeat Loop...", "", "Repeats the selected region.", [](MainDialog& d) { d.CmRepeatLoop(); }, N::Selection},
    {cmd::kTrim, "Trim", "Ctrl+T", "The selected region becomes the entire file.", [](MainDialog& d) { d.CmTrim(); }, N::Selection},
    {cmd::kTrimStart, "Trim Start", "Ctrl+M", "Deletes everything before the current position.", [](MainDialog& d) { d.CmTrimStart(); }, N::Document},
    {cmd::kTrimEnd, "Trim End", "Ctrl+E", "Deletes everything after the current position.", [](MainDialog& d) { d.CmTrimEnd(); }, N::Document},
    {cmd::kAutoTrim, "Auto Trim", "", "Deletes silence from the start and end.", [](MainDialog& d) { d.CmAutoTrim(); }, N::Document},
    {cmd::kSplit, "Split into two at this point", "", "Splits the current file into two files at the current poistion.", [](MainDialog& d) { d.CmSplit(); }, N::Document},
    {cmd::kSilence, "Silence Select Region", "", "Silences the selected region.", [](MainDialog& d) { d.CmEditSilence(); }, N::Selection},
    {cmd::kSaveSelectionAs, "Save Select Region As...", "", "Save the selected region as a new file.", [](MainDialog& d) { d.CmSaveSelectRegionAs(); }, N::Selection},
    {cmd::kInsertSilenceBegin, "Begin", "", "Inserts silence at the start.", [](MainDialog& d) { d.CmInsertSilence(0); }, N::Document},
    {cmd::kInsertSilenceCurrent, "Current", "", "Inserts silence at the current position.", [](MainDialog& d) { d.CmInsertSilence(1); }, N::Document},
    {cmd::kInsertSilenceEnd, "End", "", "Inserts silence at the end.", [](MainDialog& d) { d.CmInsertSilence(2); }, N::Document},
    {cmd::kInsertFileBegin, "Begin", "", "Inserts another file at the start.", [](MainDialog& d) { d.CmInsertFile(0); }, N::Document},
    {cmd::kInsertFileCurrent, "Current", "", "Inserts another file at the current position.", [](MainDialog& d) { d.CmInsertFile(1); }, N::Document},
    {cmd::kInsertFileEnd, "End", "", "Inserts another file at the end.", [](MainDialog& d) { d.CmInsertFile(2); }, N::Document},
    {cmd::kCopyToNew, "Copy To New", "", "Copies the selected region to a new file.", [](MainDialog& d) { d.CmCopyToNew(); }, N::Selection},
    {cmd::kMarkFirst, "Mark First Position", "", "", [](MainDialog& d) { d.CmMarkStartHard(); }, N::Document},
    {cmd::kMarkSecond, "Mark Second Position", "", "", [](MainDialog& d) { d.CmMarkEndHard(); }, N::Document},
    {cmd::kRecallMark, "Recall Mark Selection", "", "", [](MainDialog& d) { d.CmSelectMark(); }, N::Document},
    {cmd::kRecord, "&Record", "F5", "Records at the current position (or over selection).", [](MainDialog& d) { d.CmRecord(); }, N::Nothing},
    {cmd::kPlay, "&Play", "F9", "Plays the current file from the current position.", [](MainDialog& d) { d.CmPlay(false); }, N::Nothing},
    {cmd::kPlayNormal, "Play Normal Speed", "F10", "Plays the current file from the current position at normal speed.", [](MainDialog& d) { d.CmPlaySpeedNormal(); }, N::Nothing},
    {cmd::kPlaySlow, "Play Slow Speed", "F11", "Plays the current file from the current position at slow speed.", [](MainDialog& d) { d.CmPlaySpeed(0); }, N::Nothing},
    {cmd::kPlayFast, "Play Fast Speed", "F12", "Plays the current file from the current position at fast speed.", [](MainDialog& d) { d.CmPlaySpeed(2); }, N::Nothing},
    {cmd::kPlayRepeat, "Play Repeat", "Shift+F9", "Repeats playing the current selection.", [](MainDialog& d) { d.CmPlayRepeat(); }, N::Nothing},
    {cmd::kStop, "&Stop", "Esc", "Stops playback.", [](MainDialog& d) { d.CmStop(); }, N::Nothing},
    {cmd::kGoToStart, "Go To Start", "Home", "Moves to the start of the file.", [](MainDialog& d) { d.CmStart(); }, N::Nothing},
    {cmd::kRewind, "Rewind", "F7", "Rewinds", [](MainDialog& d) { d.CmBack(); }, N::Nothing},
    {cmd::kForward, "Fast Forward", "F8", "Fast-forwards", [](MainDialog& d) { d.CmFwd(); }, N::Nothing},
    {cmd::kGoToEnd, "Go To End", "End", "Moves to the end of the current file.", [](MainDialog& d) { d.CmEnd(); }, N::Nothing},
    {cmd::kAmplify, "Amplify...", "", "Increases or decreases the volume of the selected region.", [](MainDialog& d) { d.CmAmplify(); }, N::Nothing},
    {cmd::kNormalize, "Normalize...", "", "Adjusts the volume to an optimal (normal) level.", [](MainDialog& d) { d.CmNormalize(); }, N::Nothing},
    {cmd::kHighPass, "High-Pass Filter...", "", "Removes lower frequencies.", nullptr, N::Nothing},
    {cmd::kEqualizer, "Equalizer...", "", "Changes the tone with graphic equaliser", nullptr, N::Nothing},
    {cmd::kEcho, "Echo...", "", "Adds echo to the selected region.", nullptr, N::Nothing},
    {cmd::kReverb, "Reverb...", "", "Adds reverb to the selected region.", nullptr, N::Nothing},
    {cmd::kReverse, "Reverse", "", "Reverses the selected region.", [](MainDialog& d) { d.CmReverse(); }, N::Nothing},
    {cmd::kFadeIn, "Fade In", "", "Fades in over the selected region.", [](MainDialog& d) { d.CmFadeIn(); }, N::Nothing},
    {cmd::kFadeOut, "Fade Out", "", "Fades out over the selected region.", [](MainDialog& d) { d.CmFadeOut(); }, N::Nothing},
    {cmd::kFadeOutAndTrim, "Fade Out and Trim", "", "Fades out over the selected region and deletes everything after the end position.", [](MainDialog& d) { d.CmFadeOutAndTrim(); }, N::Nothing},
    {cmd::kCrossFade, "CrossFade...", "", "", nullptr, N::Nothing},
    {cmd::kEnvelope, "Envelope...", "", "Adjusts the volume envelope over the selected region.", [](MainDialog& d) { d.CmEnvelope(); }, N::Nothing},
    {cmd::kStereoPan, "Stereo Pan...", "", "", [](MainDialog& d) { d.CmStereoPan(); }, N::Nothing},
    {cmd::kAutoGain, "Automatic Gain Control", "", "Increases soft regions and decreases loud regions for a perfect volume.", nullptr, N::Nothing},
    {cmd::kNoiseReduction, "Noise Reduction...", "", "Reduces background noise.", nullptr, N::Nothing},
    {cmd::kSimpleSpeedPitch, "Simple Speed and Pitch Change...", "", "Adjust speed and pitch.", nullptr, N::Nothing},
    {cmd::kConstantPitchSpeed, "Constant Pitch and Speed Change...", "", "Adjusts speed without changing pitch.", nullptr, N::Nothing},
    {cmd::kConstantSpeedPitch, "Constant Speed and Pitch Change...", "", "Adjusts pitch without changing the speed.", nullptr, N::Nothing},
    {cmd::kCompressor, "Dynamic Range Compressor...", "", "Volume compression, limiting or noise gates.", nullptr, N::Nothing},
    {cmd::kDCOffset, "DCOffset Correction", "", "Removes DC component to avoid clicks when editing.", [](MainDialog& d) { d.CmDCOffsetCorrection(); }, N::Nothing},
    {cmd::kLV2Effects, "LV2 Effects...", "", "", [](MainDialog& d) { d.CmLV2Effects(); }, N::Document},
    {cmd::kVSTPlugins, "VST Plugins...", "", "", [](MainDialog& d) { d.CmVSTPlugin(); }, N::Document},
    {cmd::kFrequencyAnalysis, "Frequency Analysis (FFT)", "", "Views the spectral content of an audio signal.", [](MainDialog& d) { d.CmFrequencyAnalyze(true); }, N::Nothing},
    {cmd::kTemporalAnalysis, "Temporal Frequency Analysis (TFFT)", "", "Views the time-varying spectral content of a selected region in the audio waveform.", [](MainDialog& d) { d.CmTFFTAnalyze(); }, N::Nothing},
    {cmd::kAutoClickRepair, "Auto Click/Pop Restoration", "", "", nullptr, N::Nothing},
    {cmd::kManualClickRepair, "Manual Click/Pop Repair", "", "", nullptr, N::Nothing},
    {cmd::kToneGenerator, "Tone Generator", "", "Creates new tones.", nullptr, N::Nothing},
    {cmd::kTextToSpeech, "Text To Speech", "", "Converts text to audio.", [](MainDialog& d) { d.CmTextToSpeech(); }, N::Nothing},
    {cmd::kBatchConverter, "Batch Converter", "", "Applies multiple effect or edit functions on the current file at once.", nullptr, N::Nothing},
    {cmd::kSetBookmark, "Set Bookmark", "Ctrl+B", "Remembers the current position of the file.", [](MainDialog& d) { d.CmSetBookMark(); }, N::Nothing},
    {cmd::kBookmarkList, "Open Bookmark List", "Ctrl+Shift+B", "Set a specified bookmark at the current position.", [](MainDialog& d) { d.CmOpenBookMark(); }, N::Nothing},
    {cmd::kAddRegion, "Add Region", "Ctrl+R", "Remembers the current selection of the file.", [](MainDialog& d) { d.CmSetRegion(); }, N::Nothing},
    {cmd::kRegionList, "Open Region List", "Ctrl+Shift+R", "Select a specified region.", [](MainDialog& d) { d.CmOpenRegionLibrary(); }, N::Nothing},
    {cmd::kAssembleRegions, "Assemble Regions", "", "Assemble regions into a new file.", [](MainDialog& d) { d.CmAssembleRegions(); }, N::Nothing},
    {cmd::kGoToBookmark, "Go To Bookmark", "", "", [](MainDialog& d) { d.HandleBookMarkCommand(0); }, N::BookmarkSelection},
    {cmd::kSelectToBookmark, "Select To Bookmark...", "", "", [](MainDialog& d) { d.HandleBookMarkCommand(1); }, N::BookmarkSelection},
    {cmd::kDeleteBookmark, "&Delete", "", "", [](MainDialog& d) { d.HandleBookMarkCommand(2); }, N::BookmarkSelection},
    {cmd::kDeleteAllBookmarks, "Delete All", "", "", [](MainDialog& d) { d.HandleBookMarkCommand(3); }, N::BookmarkList},
    {cmd::kPlayListRegion, "&Play", "", "", [](MainDialog& d) { d.HandleRegionCommand(0); }, N::RegionSelection},
    {cmd::kSelectListRegion, "Select", "", "", [](MainDialog& d) { d.HandleRegionCommand(1); }, N::RegionSelection},
    {cmd::kDeleteRegion, "&Delete", "", "", [](MainDialog& d) { d.HandleRegionCommand(2); }, N::RegionSelection},
    {cmd::kDeleteAllRegions, "Delete All", "", "", [](MainDialog& d) { d.HandleRegionCommand(3); }, N::RegionList},
    {cmd::kSaveListRegion, "Save", "", "", [](MainDialog& d) { d.HandleRegionCommand(4); }, N::RegionSelection},
    {cmd::kCopyRegionToNew, "Copy To New", "", "", [](MainDialog& d) { d.HandleRegionCommand(5); }, N::RegionSelection},
    {cmd::kExportRegions, "Export Region(s) to Folder...", "", "", [](MainDialog& d) { d.HandleRegionCommand(6); }, N::RegionSelection},
    // Writing regions to an audio CD belongs to the CD writer, which is not built yet.
    {cmd::kCopyRegionsToCD, "Copy Region(s) to CD...", "", "", nullptr, N::RegionSelection},
    {cmd::kCascade, "Cascade", "", "Cascade windows on the Desktop", [](MainDialog& d) { d.ArrangeFileWindows(LArrange::Cascade); }, N::Nothing},
    {cmd::kTileHorizontal, "Tile Horizontal", "", "Tile windows horizontally on the Desktop", [](MainDialog& d) { d.ArrangeFileWindows(LArrange::TileHorizontal); }, N::Nothing},
    {cmd::kTileVertical, "Tile Vertical", "", "Tile windows vertically on the Desktop", [](MainDialog& d) { d.ArrangeFileWindows(LArrange::TileVertical); }, N::Nothing},
    {cmd::kArrangeIcons, "Arrange Icons", "", "Arrange all iconized Windows", [](MainDialog& d) { d.ArrangeFileWindows(LArrange::ArrangeIcons); }, N::Nothing},
    {cmd::kZoomIn, "Zoom In", "Ctrl+Plus", "Zooms in.", [](MainDialog& d) { d.CmFileWindowCommand(cmd::kZoomIn); }, N::Document},
    {cmd::kZoomOut, "Zoom Out", "Ctrl+Minus", "Zooms out.", [](MainDialog& d) { d.CmFileWindowCommand(cmd::kZoomOut); }, N::Document},
    {cmd::kZoomToSelection, "Zoom To Selection", "Ctrl+Shift+S", "Zooms to the selected region.", [](MainDialog& d) { d.CmFileWindowCommand(cmd::kZoomToSelection); }, N::Document},
    {cmd::kZoomFull, "Zoom Full", "Ctrl+Shift+F", "Displays the entire wave length.", [](MainDialog& d) { d.CmFileWindowCommand(cmd::kZoomFull); }, N::Document},
    {cmd::kZoomVertical, "Vertical Zoom", "Ctrl+Shift+V", "Increase the amplitude of the display (to see softer sounds).", [](MainDialog& d) { d.CmFileWindowCommand(cmd::kZoomVertical); }, N::Document},
    {cmd::kDisplayPosNeg, "Display Wave Form in + /-", "", "Wave display + up / - down.", [](MainDialog& d) { d.CmFileWindowCommand(cmd::kDisplayPosNeg); }, N::Stereo},
    {cmd::kDisplayLeftRight, "Display Wave Form in L / R", "", "Wave display left channel up / right channel down.", [](MainDialog& d) { d.CmFileWindowCommand(cmd::kDisplayLeftRight); }, N::Stereo},
    {cmd::kCloseAll, "Close All", "", "Closes all windows.", [](MainDialog& d) { d.CmCloseAll(); }, N::Nothing},
    {cmd::kHelpContents, "&Help Contents", "F1", "Displays the manual.", [](MainDialog& d) { d.CmHelp(); }, N::Nothing},
    {cmd::kHelpAbout, "About Sonetto", "", "Displays program information including version number", [](MainDialog& d) { d.CmHelpAbout(); }, N::Nothing},
};
// clang-format on

// The main window's own controls (button clicks are notification 0).
constexpr LControlAction kControlActions[] = {
    {106, 0, cmd::kSelectRegion, nullptr},                  // selection start text: Select Region
    {107, 0, cmd::kSelectRegion, nullptr},                  // selection end text: Select Region
    {111, 0, cmd::kPlay, nullptr},                          // Play
    {112, 0, 0, [](MainDialog& d) { d.CmScrub(); }},        // Scrub
    {113, 0, cmd::kStop, nullptr},                          // Stop
    {114, 0, cmd::kGoToStart, nullptr},                     // Go to start
    {115, 16, 0, [](MainDialog& d) { d.CmBack(); }},        // Rewind pressed
    {115, 17, 0, [](MainDialog& d) { d.CmBackFwdStop(); }}, // Rewind released
    {116, 16, 0, [](MainDialog& d) { d.CmFwd(); }},         // Forward pressed
    {116, 17, 0, [](MainDialog& d) { d.CmBackFwdStop(); }}, // Forward released
    {117, 0, cmd::kGoToEnd, nullptr},                       // Go to end
    {118, 0, cmd::kRecord, nullptr},                        // Record
    {104, 4, 0, [](MainDialog& d) { d.EvDragScan(4); }},    // main wave view: drag scan
    {104, 5, 0, [](MainDialog& d) { d.EvDragScan(5); }},
    {104, 6, 0, [](MainDialog& d) { d.EvDragScan(6); }},
    {104, 7, 0, [](MainDialog& d) { d.EvDragScan(7); }},
};

} // namespace

// Gives the rows in the order they are written, so moving a row changes what a caller that walks
// the table sees, while FindCommand still finds the same row. Tell rows apart by id and not by
// text, because texts repeat: "Begin" belongs to both 2015 and 2018, and "&Delete" to 2006, 8008
// and 8013. Rows whose handler is nullptr are included, so a caller that means to run what it
// finds must test for that first.
std::span<const LCommand> AllCommands() {
    // The span takes its length from the array, so a new row needs no count changed elsewhere. It
    // copies nothing and points at the table itself, which has static storage, so the span and
    // pointers to its rows hold for the whole run of the program.
    return kCommands;
}

// Finds a command's row by its number. For 8016 it returns the "Copy To New" row of the region
// list, whose handler calls HandleRegionCommand(5), as 8016 - 8011 = 5. That 5 is written by hand
// in the row, so it must be kept in step with the constants. The zoom and display rows likewise
// repeat their own id as the argument of CmFileWindowCommand, so a row copied from one of them
// needs both ids changed. A row that is found can still have a null handler, as 2005 has.
const LCommand* FindCommand(int id) {
    // A plain scan, because the rows do not stand in number order: 1011 comes before 1003, and
    // 1006 after 1016, so a binary search would miss rows. The loop variable has to stay a
    // reference, since its address is returned; with a copy the pointer would outlive what it
    // points to. The first match wins. The ids are unique now, and a second row with the same id
    // would show up in AllCommands but never be returned here.
    for (const LCommand& command : kCommands)
        if (command.id == id)
            return &command;
    // Reached for a number without a row. That includes the recent-file items and their separator
    // (1050 to 1061), which have constants but no rows, and gaps in the numbering such as 1017 and
    // 5006. It is also the answer for 0, the value that control actions with a call of their own
    // hold in place of a command, so for those the handler must be used and not this lookup. The
    // result has to be tested before it is used.
    return nullptr;
}

// Gives every pair of control and notification the main window reacts to. A control can have
// several rows: 115 and 116 have two each, and 104 has four. A caller that builds its own index
// must therefore key it by both numbers, as an index by control alone would keep just one of them,
// for example the press of 115 without its release. Different controls may also lead to the same
// command, as 106 and 107 both do with Select Region.
std::span<const LControlAction> AllControlActions() {
    // In each row exactly one of the last two fields is set: a command id with a null handler, or
    // 0 with a handler. A new row should keep to this, so that a caller can tell from either field
    // which way to go. Naming the command is the better choice where one exists, because the
    // button then shares the handler and the needs of the command's row. The span views the static
    // table, as in AllCommands.
    return kControlActions;
}

// Turns a control's event into its action. For (113, 0) it returns the row that names kStop;
// FindCommand(3006) then gives the "&Stop" row, whose handler calls CmStop. For (112, 0) the row
// holds command 0 and its handler calls CmScrub directly. For (104, 6) the handler calls
// EvDragScan(6): the four drag scan rows pass their notification number on, so the two numbers in
// such a row must be changed together.
const LControlAction* FindControlAction(int control, int notification) {
    // Both numbers have to match. Testing the control alone would return the first row of 115 for
    // either event, so letting go of Rewind would call CmBack again where CmBackFwdStop is due.
    // The order of the rows does not matter as long as no pair occurs twice. As in FindCommand,
    // the address of the row itself is returned, which is why the loop goes by reference.
    for (const LControlAction& action : kControlActions)
        if (action.control == control && action.notification == notification)
            return &action;
    // An ordinary result, not an error: a control may send notifications that have no row. A plain
    // click on Rewind, (115, 0), ends here, because that button is listed only with 16 and 17, and
    // so does (104, 0) from the wave view. The caller has to test for nullptr and can then leave
    // the event alone.
    return nullptr;
}

} // namespace sonetto
