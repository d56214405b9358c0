#pragma once
// The ids of the main window's commands, by name. The numbers are the program's own command
// numbers (menus, keys, toolbar, key macros and batch scripts store them), so they never change;
// code names a command only through these constants. Every id here has its row in the command
// table (LCommandTable.cpp), which holds its texts, key, description and handler.

namespace sonetto::cmd {
// File menu
inline constexpr int kNew = 1001;
inline constexpr int kOpen = 1002;
inline constexpr int kClose = 1003;
inline constexpr int kSave = 1004;
inline constexpr int kSaveAs = 1005;
inline constexpr int kConvertSampleRate = 1006;
inline constexpr int kConvertMono = 1007;
inline constexpr int kConvertStereo = 1008;
inline constexpr int kSend = 1009;
inline constexpr int kSettings = 1010;
inline constexpr int kLoadCDTrack = 1011;
inline constexpr int kCopyToAudioCD = 1012;
inline constexpr int kOpenProject = 1013;
inline constexpr int kCloseProject = 1014;
inline constexpr int kSaveProject = 1015;
inline constexpr int kSaveProjectAs = 1016;
inline constexpr int kCopyToDataCD = 1018;
inline constexpr int kEditTags = 1019;
inline constexpr int kExit = 1048;

// Edit menu
inline constexpr int kUndo = 2001;
inline constexpr int kCut = 2002;
inline constexpr int kCopy = 2003;
inline constexpr int kPaste = 2004;
inline constexpr int kPasteMix = 2005;
inline constexpr int kDelete = 2006;
inline constexpr int kSelectAll = 2007;
inline constexpr int kMixFile = 2008;
inline constexpr int kRepeatLoop = 2009;
inline constexpr int kTrim = 2010;
inline constexpr int kTrimStart = 2011;
inline constexpr int kTrimEnd = 2012;
inline constexpr int kAutoTrim = 2013;
inline constexpr int kSilence = 2014;
inline constexpr int kInsertSilenceBegin = 2015;
inline constexpr int kInsertSilenceCurrent = 2016;
inline constexpr int kInsertSilenceEnd = 2017;
inline constexpr int kInsertFileBegin = 2018;
inline constexpr int kInsertFileCurrent = 2019;
inline constexpr int kInsertFileEnd = 2020;
inline constexpr int kCopyToNew = 2021;
inline constexpr int kSelectToStart = 2022;
inline constexpr int kSelectToEnd = 2023;
inline constexpr int kPasteFromClipboard = 2025;
inline constexpr int kPasteMixFromClipboard = 2026;
inline constexpr int kSelectRegion = 2027;
inline constexpr int kSaveSelectionAs = 2028;
inline constexpr int kSplit = 2029;
inline constexpr int kMarkFirst = 2030;
inline constexpr int kMarkSecond = 2031;
inline constexpr int kRecallMark = 2032;
// Redo has no number of the program's own history; 2033 is the next free one of the Edit menu.
inline constexpr int kRedo = 2033;

// Control menu
inline constexpr int kRecord = 3001;
inline constexpr int kPlay = 3002;
inline constexpr int kPlaySlow = 3003;
inline constexpr int kPlayNormal = 3004;
inline constexpr int kPlayFast = 3005;
inline constexpr int kStop = 3006;
inline constexpr int kGoToStart = 3007;
inline constexpr int kRewind = 3008;
inline constexpr int kForward = 3009;
inline constexpr int kGoToEnd = 3010;
inline constexpr int kPlayRepeat = 3011;

// Effects menu
inline constexpr int kAmplify = 4001;
inline constexpr int kNormalize = 4002;
inline constexpr int kEqualizer = 4003;
inline constexpr int kEcho = 4004;
inline constexpr int kReverb = 4005;
inline constexpr int kFadeIn = 4006;
inline constexpr int kFadeOut = 4007;
inline constexpr int kEnvelope = 4008;
inline constexpr int kAutoGain = 4009;
inline constexpr int kNoiseReduction = 4010;
inline constexpr int kHighPass = 4011;
inline constexpr int kCompressor = 4012;
inline constexpr int kFadeOutAndTrim = 4013;
inline constexpr int kSimpleSpeedPitch = 4014;
inline constexpr int kConstantPitchSpeed = 4015;
inline constexpr int kConstantSpeedPitch = 4016;
inline constexpr int kDCOffset = 4017;
inline constexpr int kReverse = 4018;
inline constexpr int kLV2Effects = 4019;
inline constexpr int kVSTPlugins = 4020;
inline constexpr int kCrossFade = 4021;
inline constexpr int kStereoPan = 4022;

// Window menu
inline constexpr int kZoomIn = 5001;
inline constexpr int kZoomOut = 5002;
inline constexpr int kZoomToSelection = 5003;
inline constexpr int kZoomFull = 5004;
inline constexpr int kZoomVertical = 5005;
inline constexpr int kDisplayPosNeg = 5007;
inline constexpr int kDisplayLeftRight = 5008;
inline constexpr int kCascade = 5009;
inline constexpr int kTileHorizontal = 5010;
inline constexpr int kTileVertical = 5011;
inline constexpr int kArrangeIcons = 5012;
inline constexpr int kCloseAll = 5040;

// Help menu
inline constexpr int kHelpContents = 6000;
inline constexpr int kHelpAbout = 6013;

// Tool menu
inline constexpr int kFrequencyAnalysis = 7001;
inline constexpr int kToneGenerator = 7002;
inline constexpr int kBatchConverter = 7003;
inline constexpr int kTextToSpeech = 7004;
inline constexpr int kTemporalAnalysis = 7005;
inline constexpr int kAutoClickRepair = 7009;
inline constexpr int kManualClickRepair = 7010;

// Bookmark menu
inline constexpr int kRegionList = 8000;
inline constexpr int kSetBookmark = 8001;
inline constexpr int kBookmarkList = 8003;
inline constexpr int kAddRegion = 8004;
inline constexpr int kAssembleRegions = 8005;
// The bookmark list window's menu, forwarded to HandleBookMarkCommand(id - kGoToBookmark).
inline constexpr int kGoToBookmark = 8006;
inline constexpr int kSelectToBookmark = 8007;
inline constexpr int kDeleteBookmark = 8008;
inline constexpr int kDeleteAllBookmarks = 8009;
// The region list window's menu, forwarded to HandleRegionCommand(id - kPlayListRegion).
inline constexpr int kPlayListRegion = 8011;
inline constexpr int kSelectListRegion = 8012;
inline constexpr int kDeleteRegion = 8013;
inline constexpr int kDeleteAllRegions = 8014;
inline constexpr int kSaveListRegion = 8015;
inline constexpr int kCopyRegionToNew = 8016;
inline constexpr int kExportRegions = 8017;
inline constexpr int kCopyRegionsToCD = 8018;

// The recent-file items: kRecentFirst + position (0 ... 10), then the separator before them.
inline constexpr int kRecentFirst = 1050;
inline constexpr int kRecentLast = 1060;
inline constexpr int kRecentSeparator = 1061;

} // namespace sonetto::cmd
