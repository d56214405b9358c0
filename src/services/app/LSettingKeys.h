#pragma once
// Every named value of the settings store with the default its readers use, by section. Ask for a
// value by name: SettingsRead(keys::Settings::kPlayWhenOpen). A value whose readers use different
// defaults has one constant per reader (the second with a suffix naming it). Values whose names
// are made at run time (the recent-file list, the equalizer filter sections, the components) have
// their name patterns here.

#include <string_view>

#include "app/LSettings.h"

namespace sonetto::keys {

// "Settings": program-wide options and last-used folders.
namespace Settings {
inline constexpr std::string_view kSection = "Settings";
inline constexpr LSettingFlag kAddToWEContext{kSection, "AddToWEContext", true};
// The file windows' amplitude scale: in dB below full scale, else in percent of it.
inline constexpr LSettingFlag kAmplitudeScaleDecibels{kSection, "AmplitudeScaleDecibels", false};
inline constexpr LSettingFlag kAutoGap{kSection, "AutoGap", true};
inline constexpr LSettingInteger kAutoGapTime{kSection, "AutoGapTime", 300};
inline constexpr LSettingFlag kAutoPlaybackAfterEffects{kSection, "AutoPlaybackAfterEffects", true};
inline constexpr LSettingInteger kAutoTrimThreshold{kSection, "AutoTrimThreshold", -20};
inline constexpr LSettingInteger kClickSensitivity{kSection, "ClickSensitivity", 50};
inline constexpr LSettingInteger kDefaultSampleRate{kSection, "DefaultSampleRate", 44100};
inline constexpr LSettingInteger kDefaultChannels{kSection, "DefaultChannels", 1};
inline constexpr LSettingInteger kSelectedSampleRate{kSection, "SelectedSampleRate", 44100};
inline constexpr LSettingInteger kSelectedChannels{kSection, "SelectedChannels", 1};
inline constexpr LSettingFlag kEqualizerBoostCutFilter{kSection, "EqualizerBoostCutFilter", false};
inline constexpr LSettingText kEqualizerFilterName{kSection, "EqualizerFilterName", ""};
inline constexpr LSettingFlag kEqualizerHighPassFilter{kSection, "EqualizerHighPassFilter", true};
// Written by the equalizer's pass dialog; read back by nobody else.
inline constexpr LSettingFlag kEqualizerLowPassFilter{kSection, "EqualizerLowPassFilter", false};
inline constexpr LSettingFlag kEqualizerNotchFilter{kSection, "EqualizerNotchFilter", false};
inline constexpr LSettingFlag kEqualizerPassFilter{kSection, "EqualizerPassFilter", true};
inline constexpr LSettingText kExportRegionFolder{kSection, "ExportRegionFolder", ""};
inline constexpr LSettingInteger kExportRegionFormat{kSection, "ExportRegionFormat", 0};
inline constexpr LSettingText kFilterName{kSection, "FilterName", "HighPass"};
inline constexpr LSettingFlag kGridToggle{kSection, "GridToggle", true};
inline constexpr LSettingText kInsertFileDir{kSection, "InsertFileDir", ""};
// The click repair dialog's default.
inline constexpr LSettingInteger kMaxClickLength{kSection, "MaxClickLength", 450};
// The other reader of the maximum click length falls back to 150 ms.
inline constexpr LSettingInteger kMaxClickLengthAlt{kSection, "MaxClickLength", 150};
inline constexpr LSettingText kMixFileDir{kSection, "MixFileDir", ""};
inline constexpr LSettingText kOpenFileDir{kSection, "OpenFileDir", ""};
inline constexpr LSettingFlag kPlayBookMark{kSection, "PlayBookMark", false};
inline constexpr LSettingFlag kPlayRegion{kSection, "PlayRegion", false};
inline constexpr LSettingInteger kPlaySpeed{kSection, "PlaySpeed", 1};
inline constexpr LSettingInteger kPlayVolume{kSection, "PlayVolume", 0};
inline constexpr LSettingFlag kPlayWhenOpen{kSection, "PlayWhenOpen", true};
inline constexpr LSettingFlag kPromptSampleAndChannels{kSection, "PromptSampleAndChannels", true};
inline constexpr LSettingFlag kReduceVolWhenRewind{kSection, "ReduceVolWhenRewind", false};
inline constexpr LSettingText kSaveAsDir{kSection, "SaveAsDir", ""};
inline constexpr LSettingInteger kSaveAsFormat{kSection, "SaveAsFormat", 1};
inline constexpr LSettingText kSaveProjectAsDir{kSection, "SaveProjectAsDir", ""};
inline constexpr LSettingText kSaveRegionDir{kSection, "SaveRegionDir", ""};
inline constexpr LSettingInteger kSendMethod{kSection, "SendMethod", 0};
inline constexpr LSettingInteger kSoundOutDevice{kSection, "SoundOutDevice", 0};
// The temporal frequency view's default.
inline constexpr LSettingFlag kTFFTFullZoomOn{kSection, "TFFTFullZoomOn", false};
// The reader that defaults to the zoomed view.
inline constexpr LSettingFlag kTFFTFullZoomOnAlt{kSection, "TFFTFullZoomOn", true};
inline constexpr LSettingInteger kTFFTVScroll{kSection, "TFFTVScroll", 25};
inline constexpr LSettingInteger kTextToSpeechVoice{kSection, "TextToSpeechVoice", 0};
inline constexpr LSettingText kVSTFolder{kSection, "VSTFolder", ""};
// Its real default is the "Folders"/"Current" path: read it with
// SettingsRead(kWorkingFolder, InstallDialog::GetLocalDataFolder("Current")).
inline constexpr LSettingText kWorkingFolder{kSection, "WorkingFolder", ""};
// Written by the installer only.
inline constexpr LSettingName kRunEdit{kSection, "RunEdit"};
// Written by the installer only.
inline constexpr LSettingName kRunLoad{kSection, "RunLoad"};
} // namespace Settings

// "StoredValues": last parameters of the edit and effect dialogs.
namespace StoredValues {
inline constexpr std::string_view kSection = "StoredValues";
inline constexpr LSettingInteger kAmplifyGain{kSection, "AmplifyGain", 100};
// The compressor dialog's default.
inline constexpr LSettingInteger kCompressorLimit{kSection, "CompressorLimit", 0};
// The batch converter's compressor command.
inline constexpr LSettingInteger kCompressorLimitBatch{kSection, "CompressorLimit", 3};
inline constexpr LSettingInteger kCompressorRatio{kSection, "CompressorRatio", 0};
// The compressor dialog's default.
inline constexpr LSettingInteger kCompressorThreshold{kSection, "CompressorThreshold", 0};
// The batch converter's compressor command.
inline constexpr LSettingInteger kCompressorThresholdBatch{kSection, "CompressorThreshold", -20};
inline constexpr LSettingInteger kConstPitchSpeed{kSection, "ConstPitchSpeed", 100};
inline constexpr LSettingInteger kConstSpeedPitch{kSection, "ConstSpeedPitch", 100};
inline constexpr LSettingInteger kConvertChannel{kSection, "ConvertChannel", 1};
inline constexpr LSettingInteger kConvertSampleRate{kSection, "ConvertSampleRate", 44100};
inline constexpr LSettingFlag kEQLinearView{kSection, "EQLinearView", true};
inline constexpr LSettingInteger kEQPreset{kSection, "EQPreset", 0};
inline constexpr LSettingInteger kEchoGain{kSection, "EchoGain", 50};
inline constexpr LSettingInteger kEchoTime{kSection, "EchoTime", 800};
inline constexpr LSettingInteger kFadeOutTime{kSection, "FadeOutTime", 250};
inline constexpr LSettingInteger kLongerSelection{kSection, "LongerSelection", 0};
inline constexpr LSettingInteger kLowCutFreq{kSection, "LowCutFreq", 250};
inline constexpr LSettingInteger kNoiseGateLevel{kSection, "NoiseGateLevel", -30};
inline constexpr LSettingInteger kNormalizePeakLevel{kSection, "NormalizePeakLevel", 100};
inline constexpr LSettingInteger kPasteMixVolume{kSection, "PasteMixVolume", 100};
inline constexpr LSettingInteger kRepeatNumTimes{kSection, "RepeatNumTimes", 1};
// The reverb dialog's default, and the batch converter's when its reverb command runs.
inline constexpr LSettingInteger kReverbLevel{kSection, "ReverbLevel", 100};
// The batch converter's reverb row text and its reverb dialog.
inline constexpr LSettingInteger kReverbLevelBatchRow{kSection, "ReverbLevel", 50};
inline constexpr LSettingInteger kReverbTime{kSection, "ReverbTime", 50};
inline constexpr LSettingInteger kSilenceTimes{kSection, "SilenceTimes", 0};
inline constexpr LSettingInteger kSpSpeedPitch{kSection, "SpSpeedPitch", 100};
inline constexpr LSettingInteger kStereoPan{kSection, "StereoPan", 50};
} // namespace StoredValues

// "StoreValues": a section of its own, not "StoredValues": projects and the batch converter.
namespace StoreValues {
inline constexpr std::string_view kSection = "StoreValues";
inline constexpr LSettingText kOpenProjectDir{kSection, "OpenProjectDir", ""};
inline constexpr LSettingInteger kConvertSampleRate{kSection, "ConvertSampleRate", 44100};
inline constexpr LSettingInteger kConvertChannel{kSection, "ConvertChannel", 1};
} // namespace StoreValues

// "MainWindow": main window placement.
namespace MainWindow {
inline constexpr std::string_view kSection = "MainWindow";
inline constexpr LSettingInteger kX{kSection, "X", 160};
inline constexpr LSettingInteger kY{kSection, "Y", 80};
inline constexpr LSettingInteger kWidth{kSection, "Width", 740};
inline constexpr LSettingInteger kHeight{kSection, "Height", 627};
inline constexpr LSettingFlag kMaximized{kSection, "Maximized", true};
} // namespace MainWindow

// "Recorder": recorder options.
namespace Recorder {
inline constexpr std::string_view kSection = "Recorder";
inline constexpr LSettingFlag kAutotrim{kSection, "Autotrim", true};
inline constexpr LSettingFlag kVor{kSection, "Vor", false};
inline constexpr LSettingInteger kThreshold{kSection, "Threshold", -24};
inline constexpr LSettingInteger kDevice{kSection, "Device", 0};
inline constexpr LSettingInteger kVolume{kSection, "Volume", 0};
inline constexpr LSettingInteger kChannel{kSection, "Channel", -1};
} // namespace Recorder

// "Player": player device and volume.
namespace Player {
inline constexpr std::string_view kSection = "Player";
inline constexpr LSettingInteger kDevice{kSection, "Device", 0};
inline constexpr LSettingInteger kVolumeDB{kSection, "VolumeDB", 0};
} // namespace Player

// "CrossFade": cross-fade times.
namespace CrossFade {
inline constexpr std::string_view kSection = "CrossFade";
inline constexpr LSettingInteger kFadeInTimeMS{kSection, "FadeInTimeMS", 300};
inline constexpr LSettingInteger kFadeOutTimeMS{kSection, "FadeOutTimeMS", 300};
inline constexpr LSettingInteger kGapTimeMS{kSection, "GapTimeMS", 300};
} // namespace CrossFade

// "BatchConverter": batch output options.
namespace BatchConverter {
inline constexpr std::string_view kSection = "BatchConverter";
inline constexpr LSettingText kOutputFolder{kSection, "OutputFolder", ""};
inline constexpr LSettingFlag kSameOutputFolder{kSection, "SameOutputFolder", true};
inline constexpr LSettingInteger kSaveFileFormat{kSection, "SaveFileFormat", 0};
inline constexpr LSettingFlag kSaveSameFileFormat{kSection, "SaveSameFileFormat", true};
} // namespace BatchConverter

// "MP3Encoder": MP3 encoder options.
namespace MP3Encoder {
inline constexpr std::string_view kSection = "MP3Encoder";
inline constexpr LSettingInteger kCBRBitRate{kSection, "CBRBitRate", 128};
inline constexpr LSettingInteger kChannelMode{kSection, "ChannelMode", 1};
inline constexpr LSettingFlag kConstantBitRate{kSection, "ConstantBitRate", true};
inline constexpr LSettingFlag kErrorProtection{kSection, "ErrorProtection", false};
inline constexpr LSettingFlag kHighQuality{kSection, "HighQuality", true};
inline constexpr LSettingInteger kVBRMaxBitRate{kSection, "VBRMaxBitRate", 128};
inline constexpr LSettingInteger kVBRMinBitRate{kSection, "VBRMinBitRate", 32};
inline constexpr LSettingInteger kVBRQuality{kSection, "VBRQuality", 4};
} // namespace MP3Encoder

// "OggEncoder": Ogg Vorbis encoder options.
namespace OggEncoder {
inline constexpr std::string_view kSection = "OggEncoder";
inline constexpr LSettingInteger kChannels{kSection, "Channels", 1};
inline constexpr LSettingFlag kQuality{kSection, "Quality", true};
inline constexpr LSettingFlag kStripComments{kSection, "StripComments", false};
inline constexpr LSettingInteger kVBRMaxBitRate{kSection, "VBRMaxBitRate", 128};
inline constexpr LSettingInteger kVBRMinBitRate{kSection, "VBRMinBitRate", 96};
inline constexpr LSettingInteger kVBRQuality{kSection, "VBRQuality", 4};
} // namespace OggEncoder

// "AACEncoder": AAC encoder options.
namespace AACEncoder {
inline constexpr std::string_view kSection = "AACEncoder";
inline constexpr LSettingInteger kABRBitRate{kSection, "ABRBitRate", 128};
inline constexpr LSettingFlag kAverageBitRate{kSection, "AverageBitRate", false};
inline constexpr LSettingFlag kDisableTNS{kSection, "DisableTNS", false};
inline constexpr LSettingFlag kForceMPEG2{kSection, "ForceMPEG2", false};
inline constexpr LSettingInteger kVBRQuality{kSection, "VBRQuality", 100};
} // namespace AACEncoder

// "FlacEncoder": FLAC encoder options.
namespace FlacEncoder {
inline constexpr std::string_view kSection = "FlacEncoder";
inline constexpr LSettingInteger kChannels{kSection, "Channels", 1};
inline constexpr LSettingInteger kCompression{kSection, "Compression", 4};
inline constexpr LSettingInteger kSampleRate{kSection, "SampleRate", 44100};
} // namespace FlacEncoder

// "VoxAudio": Dialogic VOX import and export format.
namespace VoxAudio {
inline constexpr std::string_view kSection = "VoxAudio";
inline constexpr LSettingInteger kChannels{kSection, "Channels", 1};
inline constexpr LSettingInteger kCodec{kSection, "Codec", 0};
inline constexpr LSettingInteger kSampleRate{kSection, "SampleRate", 8000};
} // namespace VoxAudio

// "CDRecorder": CD writing options.
namespace CDRecorder {
inline constexpr std::string_view kSection = "CDRecorder";
inline constexpr LSettingInteger kCDDrive{kSection, "CDDrive", 0};
inline constexpr LSettingFlag kCDLoadEject{kSection, "CDLoadEject", true};
inline constexpr LSettingFlag kEraseCDRW{kSection, "EraseCDRW", true};
inline constexpr LSettingFlag kInternal{kSection, "Internal", true};
inline constexpr LSettingFlag kOverburn{kSection, "Overburn", false};
inline constexpr LSettingInteger kSpeed{kSection, "Speed", 65535};
} // namespace CDRecorder

// "Email": sending by e-mail.
namespace Email {
inline constexpr std::string_view kSection = "Email";
inline constexpr LSettingText kMailSMTPHost{kSection, "MailSMTPHost", ""};
inline constexpr LSettingText kReplyToEmail{kSection, "ReplyToEmail", ""};
inline constexpr LSettingFlag kUseMAPI{kSection, "UseMAPI", true};
// The log-on of the mail host, when not written into the host text; its password is kept in the
// Secret Service (LSecretStore.h), never here.
inline constexpr LSettingText kMailUserName{kSection, "MailUserName", ""};
// A password may go to a server that offers no TLS only when this is set.
inline constexpr LSettingFlag kAllowUnencryptedPassword{kSection, "AllowUnencryptedPassword",
                                                        false};
} // namespace Email

// "SendEmail": the Send File dialog's e-mail address.
namespace SendEmail {
inline constexpr std::string_view kSection = "SendEmail";
inline constexpr LSettingText kAddress{kSection, "Address", ""};
} // namespace SendEmail

// "SendFTP": the Send File dialog's FTP route. A password found here (written by hand or by an
// older version) moves to the Secret Service when one runs.
namespace SendFTP {
inline constexpr std::string_view kSection = "SendFTP";
inline constexpr LSettingText kFtpServer{kSection, "FtpServer", ""};
inline constexpr LSettingText kFtpUserName{kSection, "FtpUserName", ""};
inline constexpr LSettingText kFtpPassword{kSection, "FtpPassword", ""};
inline constexpr LSettingText kFtpDirectory{kSection, "FtpDirectory", ""};
} // namespace SendFTP

// "Network": the mail and FTP connections.
namespace Network {
inline constexpr std::string_view kSection = "Network";
// Certificate authorities (a PEM file) trusted besides the system's, for servers with a
// certificate of their own.
inline constexpr LSettingText kCAFile{kSection, "CAFile", ""};
} // namespace Network

// "Speech": the speech engine.
namespace Speech {
inline constexpr std::string_view kSection = "Speech";
// Where the missing-engine message sends the user.
inline constexpr LSettingText kEngineAddress{kSection, "EngineAddress",
                                             "https://github.com/espeak-ng/espeak-ng"};
} // namespace Speech

// "FileTypesBackup": the default program of each MIME type before Sonetto became it, by type
// ("audio/x-wav=vlc.desktop;"); an empty value means there was none. The first backup of a type is
// kept, so registering again cannot make Sonetto its own backup.
namespace FileTypesBackup {
inline constexpr std::string_view kSection = "FileTypesBackup";
} // namespace FileTypesBackup

// "Folders": named data folders (InstallDialog::GetLocalDataFolder); "Current" holds the
// working folder's default and the program's small data files.
namespace Folders {
inline constexpr std::string_view kSection = "Folders";
inline constexpr LSettingText kCurrent{kSection, "Current", ""};
} // namespace Folders

// "Recent": the recent-file list, values "RecentFile %d" and "RecentFileDate%d" (printf patterns).
namespace Recent {
inline constexpr std::string_view kSection = "Recent";
inline constexpr const char* kFilePattern = "RecentFile %d";
inline constexpr const char* kFileDatePattern = "RecentFileDate%d";
} // namespace Recent

// "Components\<name>": where an outside program is, value "Path" (printf pattern of the section).
namespace Components {
inline constexpr const char* kSectionPattern = "Components\\%s";
inline constexpr std::string_view kPath = "Path";
} // namespace Components

} // namespace sonetto::keys
