#include "controller/LCommandTable.h"

#include "controller/MainDialog.h"

namespace sonetto {

namespace {

using N = LCommandNeeds;

// The main window's commands in menu order. A command of a feature not built yet has no handler
// (nullptr): the window shows it disabled until that feature sets its handler here.
// clang-format off
constexpr LCommand kCommands[] = {
    {1001, "&New File...", "Ctrl+N", "Creates a new audio file.", [](MainDialog& d) { d.CmNew(); }, N::Nothing},
    {1002, "&Open File...", "Ctrl+O", "Opens an existing file.", [](MainDialog& d) { d.CmOpen(); }, N::Nothing},
    {1011, "&Load Audio CD Track(s)...", "Ctrl+L", "Load audio track(s) from CDs.", nullptr, N::Nothing},
    {1003, "Close File", "", "Closes the current file.", [](MainDialog& d) { d.CmClose(); }, N::Nothing},
    {1004, "&Save File", "Ctrl+S", "Saves the current file.", [](MainDialog& d) { d.CmSave(false); }, N::Dirty},
    {1005, "Save File &As...", "", "Saves the current file with a new name or format.", [](MainDialog& d) { d.CmSaveAs(); }, N::Nothing},
    {1012, "Audio", "", "", nullptr, N::Nothing},
    {1018, "Data", "", "", nullptr, N::Nothing},
    {1009, "Send...", "", "Sends the file by email.", nullptr, N::Nothing},
    {1013, "Open Project...", "", "Opens a Sonetto project.", nullptr, N::Nothing},
    {1014, "Close Project", "", "Closes the current project.", nullptr, N::Nothing},
    {1015, "Save Project", "", "Saves the current project.", nullptr, N::Nothing},
    {1016, "Save Project As...", "", "Saves the current project with a new name.", nullptr, N::Nothing},
    {1006, "Convert Sample Rate", "", "Converts the sample rate of the current file.", [](MainDialog& d) { d.CmConvertSampleRate(); }, N::Nothing},
    {1007, "Mono", "", "Converts current file to mono.", [](MainDialog& d) { d.CmConvertChannel(1); }, N::Nothing},
    {1008, "Stereo", "", "Converts current file to stereo.", [](MainDialog& d) { d.CmConvertChannel(2); }, N::Nothing},
    {1019, "Edit ID3 Tags...", "", "", nullptr, N::Nothing},
    {1010, "Settings...", "", "Sets Sonetto default settings.", nullptr, N::Nothing},
    {1048, "E&xit", "Alt+F4", "Quit", [](MainDialog& d) { d.CmExit(); }, N::Nothing},
    {2001, "Undo ", "Ctrl+Z", "Reverses (undo) the last action.", [](MainDialog& d) { d.CmUndo(); }, N::Undo},
    {2002, "Cut ", "Ctrl+X", "Cuts the selection and keeps it on the Clipboard.", [](MainDialog& d) { d.CmCut(); }, N::Selection},
    {2003, "Copy ", "Ctrl+C", "Copies the selection to the Clipboard.", [](MainDialog& d) { d.CmCopy(); }, N::Selection},
    {2004, "Paste ", "Ctrl+V", "Inserts clipboard contents.", [](MainDialog& d) { d.CmPaste(false); }, N::Clipboard},
    {2025, "Paste From Clipboard", "", "Inserts window clipboard contents.", [](MainDialog& d) { d.CmPaste(true); }, N::Nothing},
    {2005, "Paste Mix...", "", "Mixes the clipboard contents over the current selected region.", nullptr, N::Clipboard},
    {2026, "Paste Mix From Clipboard...", "", "Mixes the window clipboard contents over the current selected region.", nullptr, N::Nothing},
    {2006, "&Delete", "Delete", "", [](MainDialog& d) { d.CmClear(); }, N::Selection},
    {2007, "Select All", "Ctrl+A", "Selects the entire file.", [](MainDialog& d) { d.CmSelectAll(); }, N::Nothing},
    {2022, "Select To Start", "Shift+Home", "Selects everything before the current position.", [](MainDialog& d) { d.CmSelectToStart(); }, N::Nothing},
    {2023, "Select To End", "Shift+End", "Selects everything after the current position.", [](MainDialog& d) { d.CmSelectToEnd(); }, N::Nothing},
    {2027, "Select Region", "Ctrl+G", "", [](MainDialog& d) { d.CmSelectRegion(); }, N::Nothing},
    {2008, "Mix File...", "", "Mixes the current file with another file", nullptr, N::Nothing},
    {2009, "Repeat Loop...", "", "Repeats the selected region.", [](MainDialog& d) { d.CmRepeatLoop(); }, N::Selection},
    {2010, "Trim", "Ctrl+T", "The selected region becomes the entire file.", [](MainDialog& d) { d.CmTrim(); }, N::Selection},
    {2011, "Trim Start", "Ctrl+M", "Deletes everything before the current position.", [](MainDialog& d) { d.CmTrimStart(); }, N::Nothing},
    {2012, "Trim End", "Ctrl+E", "Deletes everything after the current position.", [](MainDialog& d) { d.CmTrimEnd(); }, N::Nothing},
    {2013, "Auto Trim", "", "Deletes silence from the start and end.", [](MainDialog& d) { d.CmAutoTrim(); }, N::Nothing},
    {2029, "Split into two at this point", "", "Splits the current file into two files at the current poistion.", [](MainDialog& d) { d.CmSplit(); }, N::Nothing},
    {2014, "Silence Select Region", "", "Silences the selected region.", [](MainDialog& d) { d.CmEditSilence(); }, N::Selection},
    {2028, "Save Select Region As...", "", "Save the selected region as a new file.", nullptr, N::Selection},
    {2015, "Begin", "", "Inserts silence at the start.", [](MainDialog& d) { d.CmInsertSilence(0); }, N::Nothing},
    {2016, "Current", "", "Inserts silence at the current position.", [](MainDialog& d) { d.CmInsertSilence(1); }, N::Nothing},
    {2017, "End", "", "Inserts silence at the end.", [](MainDialog& d) { d.CmInsertSilence(2); }, N::Nothing},
    {2018, "Begin", "", "Inserts another file at the start.", [](MainDialog& d) { d.CmInsertFile(0); }, N::Nothing},
    {2019, "Current", "", "Inserts another file at the current position.", [](MainDialog& d) { d.CmInsertFile(1); }, N::Nothing},
    {2020, "End", "", "Inserts another file at the end.", [](MainDialog& d) { d.CmInsertFile(2); }, N::Nothing},
    {2021, "Copy To New", "", "Copies the selected region to a new file.", [](MainDialog& d) { d.CmCopyToNew(); }, N::Selection},
    {2030, "Mark First Position", "", "", [](MainDialog& d) { d.CmMarkStartHard(); }, N::Nothing},
    {2031, "Mark Second Position", "", "", [](MainDialog& d) { d.CmMarkEndHard(); }, N::Nothing},
    {2032, "Recall Mark Selection", "", "", [](MainDialog& d) { d.CmSelectMark(); }, N::Nothing},
    {3001, "&Record", "F5", "Records at the current position (or over selection).", [](MainDialog& d) { d.CmRecord(); }, N::Nothing},
    {3002, "&Play", "F9", "Plays the current file from the current position.", [](MainDialog& d) { d.CmPlay(false); }, N::Nothing},
    {3004, "Play Normal Speed", "F10", "Plays the current file from the current position at normal speed.", [](MainDialog& d) { d.CmPlaySpeedNormal(); }, N::Nothing},
    {3003, "Play Slow Speed", "F11", "Plays the current file from the current position at slow speed.", [](MainDialog& d) { d.CmPlaySpeed(0); }, N::Nothing},
    {3005, "Play Fast Speed", "F12", "Plays the current file from the current position at fast speed.", [](MainDialog& d) { d.CmPlaySpeed(2); }, N::Nothing},
    {3011, "Play Repeat", "Shift+F9", "Repeats playing the current selection.", [](MainDialog& d) { d.CmPlayRepeat(); }, N::Nothing},
    {3006, "&Stop", "Esc", "Stops playback.", [](MainDialog& d) { d.CmStop(); }, N::Nothing},
    {3007, "Go To Start", "Home", "Moves to the start of the file.", [](MainDialog& d) { d.CmStart(); }, N::Nothing},
    {3008, "Rewind", "F7", "Rewinds", [](MainDialog& d) { d.CmBack(); }, N::Nothing},
    {3009, "Fast Forward", "F8", "Fast-forwards", [](MainDialog& d) { d.CmFwd(); }, N::Nothing},
    {3010, "Go To End", "End", "Moves to the end of the current file.", [](MainDialog& d) { d.CmEnd(); }, N::Nothing},
    {4001, "Amplify...", "", "Increases or decreases the volume of the selected region.", nullptr, N::Nothing},
    {4002, "Normalize...", "", "Adjusts the volume to an optimal (normal) level.", nullptr, N::Nothing},
    {4011, "High-Pass Filter...", "", "Removes lower frequencies.", nullptr, N::Nothing},
    {4003, "Equalizer...", "", "Changes the tone with graphic equaliser", nullptr, N::Nothing},
    {4004, "Echo...", "", "Adds echo to the selected region.", nullptr, N::Nothing},
    {4005, "Reverb...", "", "Adds reverb to the selected region.", nullptr, N::Nothing},
    {4018, "Reverse", "", "Reverses the selected region.", nullptr, N::Nothing},
    {4006, "Fade In", "", "Fades in over the selected region.", nullptr, N::Nothing},
    {4007, "Fade Out", "", "Fades out over the selected region.", nullptr, N::Nothing},
    {4013, "Fade Out and Trim", "", "Fades out over the selected region and deletes everything after the end position.", nullptr, N::Nothing},
    {4021, "CrossFade...", "", "", nullptr, N::Nothing},
    {4008, "Envelope...", "", "Adjusts the volume envelope over the selected region.", nullptr, N::Nothing},
    {4022, "Stereo Pan...", "", "", nullptr, N::Nothing},
    {4009, "Automatic Gain Control", "", "Increases soft regions and decreases loud regions for a perfect volume.", nullptr, N::Nothing},
    {4010, "Noise Reduction...", "", "Reduces background noise.", nullptr, N::Nothing},
    {4014, "Simple Speed and Pitch Change...", "", "Adjust speed and pitch.", nullptr, N::Nothing},
    {4015, "Constant Pitch and Speed Change...", "", "Adjusts speed without changing pitch.", nullptr, N::Nothing},
    {4016, "Constant Speed and Pitch Change...", "", "Adjusts pitch without changing the speed.", nullptr, N::Nothing},
    {4012, "Dynamic Range Compressor...", "", "Volume compression, limiting or noise gates.", nullptr, N::Nothing},
    {4017, "DCOffset Correction", "", "Removes DC component to avoid clicks when editing.", nullptr, N::Nothing},
    {4019, "LV2 Effects...", "", "", nullptr, N::Nothing},
    {4020, "VST Plugins...", "", "", nullptr, N::Nothing},
    {7001, "Frequency Analysis (FFT)", "", "Views the spectral content of an audio signal.", nullptr, N::Nothing},
    {7005, "Temporal Frequency Analysis (TFFT)", "", "Views the time-varying spectral content of a selected region in the audio waveform.", nullptr, N::Nothing},
    {7009, "Auto Click/Pop Restoration", "", "", nullptr, N::Nothing},
    {7010, "Manual Click/Pop Repair", "", "", nullptr, N::Nothing},
    {7002, "Tone Generator", "", "Creates new tones.", nullptr, N::Nothing},
    {7004, "Text To Speech", "", "Converts text to audio.", nullptr, N::Nothing},
    {7003, "Batch Converter", "", "Applies multiple effect or edit functions on the current file at once.", nullptr, N::Nothing},
    {8001, "Set Bookmark", "Ctrl+B", "Remembers the current position of the file.", nullptr, N::Nothing},
    {8003, "Open Bookmark List", "Ctrl+Shift+B", "Set a specified bookmark at the current position.", nullptr, N::Nothing},
    {8004, "Add Region", "Ctrl+R", "Remembers the current selection of the file.", nullptr, N::Nothing},
    {8000, "Open Region List", "Ctrl+Shift+R", "Select a specified region.", nullptr, N::Nothing},
    {8005, "Assemble Regions", "", "Assemble regions into a new file.", nullptr, N::Nothing},
    {5009, "Cascade", "", "Cascade windows on the Desktop", [](MainDialog& d) { d.ArrangeFileWindows(LArrange::Cascade); }, N::Nothing},
    {5010, "Tile Horizontal", "", "Tile windows horizontally on the Desktop", [](MainDialog& d) { d.ArrangeFileWindows(LArrange::TileHorizontal); }, N::Nothing},
    {5011, "Tile Vertical", "", "Tile windows vertically on the Desktop", [](MainDialog& d) { d.ArrangeFileWindows(LArrange::TileVertical); }, N::Nothing},
    {5012, "Arrange Icons", "", "Arrange all iconized Windows", [](MainDialog& d) { d.ArrangeFileWindows(LArrange::ArrangeIcons); }, N::Nothing},
    {5001, "Zoom In", "Ctrl+Plus", "Zooms in.", [](MainDialog& d) { d.CmFileWindowCommand(5001); }, N::Document},
    {5002, "Zoom Out", "Ctrl+Minus", "Zooms out.", [](MainDialog& d) { d.CmFileWindowCommand(5002); }, N::Document},
    {5003, "Zoom To Selection", "Ctrl+Shift+S", "Zooms to the selected region.", [](MainDialog& d) { d.CmFileWindowCommand(5003); }, N::Document},
    {5004, "Zoom Full", "Ctrl+Shift+F", "Displays the entire wave length.", [](MainDialog& d) { d.CmFileWindowCommand(5004); }, N::Document},
    {5005, "Vertical Zoom", "Ctrl+Shift+V", "Increase the amplitude of the display (to see softer sounds).", [](MainDialog& d) { d.CmFileWindowCommand(5005); }, N::Document},
    {5007, "Display Wave Form in + /-", "", "Wave display + up / - down.", [](MainDialog& d) { d.CmFileWindowCommand(5007); }, N::Stereo},
    {5008, "Display Wave Form in L / R", "", "Wave display left channel up / right channel down.", [](MainDialog& d) { d.CmFileWindowCommand(5008); }, N::Stereo},
    {5040, "Close All", "", "Closes all windows.", [](MainDialog& d) { d.CmCloseAll(); }, N::Nothing},
    {6000, "&Help Contents", "F1", "Displays the manual.", [](MainDialog& d) { d.CmHelp(); }, N::Nothing},
    {6013, "About Sonetto", "", "Displays program information including version number", [](MainDialog& d) { d.CmHelpAbout(); }, N::Nothing},
};
// clang-format on

// The main window's own controls (button clicks are notification 0).
constexpr LControlAction kControlActions[] = {
    {106, 0, 2027, nullptr},                                // selection start text: Select Region
    {107, 0, 2027, nullptr},                                // selection end text: Select Region
    {111, 0, 3002, nullptr},                                // Play
    {112, 0, 0, [](MainDialog& d) { d.CmScrub(); }},        // Scrub
    {113, 0, 3006, nullptr},                                // Stop
    {114, 0, 3007, nullptr},                                // Go to start
    {115, 16, 0, [](MainDialog& d) { d.CmBack(); }},        // Rewind pressed
    {115, 17, 0, [](MainDialog& d) { d.CmBackFwdStop(); }}, // Rewind released
    {116, 16, 0, [](MainDialog& d) { d.CmFwd(); }},         // Forward pressed
    {116, 17, 0, [](MainDialog& d) { d.CmBackFwdStop(); }}, // Forward released
    {117, 0, 3010, nullptr},                                // Go to end
    {118, 0, 3001, nullptr},                                // Record
    {104, 4, 0, [](MainDialog& d) { d.EvDragScan(4); }},    // main wave view: drag scan
    {104, 5, 0, [](MainDialog& d) { d.EvDragScan(5); }},
    {104, 6, 0, [](MainDialog& d) { d.EvDragScan(6); }},
    {104, 7, 0, [](MainDialog& d) { d.EvDragScan(7); }},
};

} // namespace

std::span<const LCommand> AllCommands() {
    return kCommands;
}

const LCommand* FindCommand(int id) {
    for (const LCommand& command : kCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

std::span<const LControlAction> AllControlActions() {
    return kControlActions;
}

const LControlAction* FindControlAction(int control, int notification) {
    for (const LControlAction& action : kControlActions)
        if (action.control == control && action.notification == notification)
            return &action;
    return nullptr;
}

} // namespace sonetto
