// The VST 2.4 interface as JUCE's VST2 client and hosting expect it, taken from Debian's FST
// headers (fst-dev). JUCE includes this file inside its namespace Vst2, so it may not include
// system headers.
#pragma once

// FST declares the speaker array open-ended, so sizeof (VstSpeakerArrangement) covers no
// speaker at all. JUCE's VstSpeakerConfigurationHolder allocates sizeof (VstSpeakerArrangement)
// plus room for the speakers beyond the eighth only, then fills speakers[0..n): built on FST as
// it stands, every arrangement it copies writes past its allocation. The fixed array of eight
// gives the size JUCE counts on; FST's own declaration is moved out of the way by the rename.
#define VstSpeakerArrangement Halvane2FstOpenSpeakerArrangement

// FST's time record has two made-up fields where VST 2.4 has smpteOffset and smpteFrameRate, and
// puts those two after flags, past the end of the 88 bytes a host hands over: JUCE's client read
// them there on every block for which the host marked the SMPTE fields valid.
#define VstTimeInfo Halvane2FstTimeInfo

// FST gives each name whose value it has not established a placeholder (100000 plus a line
// number, or 0 for a flag), so a host and a plug-in built on FST agree with each other and with
// no one else. The names JUCE's VST2 client and hosting use are moved aside here and given their
// VST 2.4 values below. The surround speaker arrangements (kSpeakerArrStereoSurround and
// kSpeakerArr30Cine to kSpeakerArr81Music) keep FST's placeholders: the plug-in takes mono and
// stereo only, whose arrangements FST knows.
#define audioMasterIdle Halvane2FstUnknown_audioMasterIdle
#define audioMasterPinConnected Halvane2FstUnknown_audioMasterPinConnected
#define audioMasterSetTime Halvane2FstUnknown_audioMasterSetTime
#define audioMasterGetNumAutomatableParameters Halvane2FstUnknown_audioMasterGetNumAutomatableParameters
#define audioMasterGetParameterQuantization Halvane2FstUnknown_audioMasterGetParameterQuantization
#define audioMasterIOChanged Halvane2FstUnknown_audioMasterIOChanged
#define audioMasterNeedIdle Halvane2FstUnknown_audioMasterNeedIdle
#define audioMasterGetInputLatency Halvane2FstUnknown_audioMasterGetInputLatency
#define audioMasterGetOutputLatency Halvane2FstUnknown_audioMasterGetOutputLatency
#define audioMasterGetPreviousPlug Halvane2FstUnknown_audioMasterGetPreviousPlug
#define audioMasterGetNextPlug Halvane2FstUnknown_audioMasterGetNextPlug
#define audioMasterWillReplaceOrAccumulate Halvane2FstUnknown_audioMasterWillReplaceOrAccumulate
#define audioMasterGetAutomationState Halvane2FstUnknown_audioMasterGetAutomationState
#define audioMasterOfflineStart Halvane2FstUnknown_audioMasterOfflineStart
#define audioMasterOfflineRead Halvane2FstUnknown_audioMasterOfflineRead
#define audioMasterOfflineWrite Halvane2FstUnknown_audioMasterOfflineWrite
#define audioMasterOfflineGetCurrentPass Halvane2FstUnknown_audioMasterOfflineGetCurrentPass
#define audioMasterOfflineGetCurrentMetaPass Halvane2FstUnknown_audioMasterOfflineGetCurrentMetaPass
#define audioMasterSetOutputSampleRate Halvane2FstUnknown_audioMasterSetOutputSampleRate
#define audioMasterGetOutputSpeakerArrangement Halvane2FstUnknown_audioMasterGetOutputSpeakerArrangement
#define audioMasterVendorSpecific Halvane2FstUnknown_audioMasterVendorSpecific
#define audioMasterSetIcon Halvane2FstUnknown_audioMasterSetIcon
#define audioMasterGetLanguage Halvane2FstUnknown_audioMasterGetLanguage
#define audioMasterOpenWindow Halvane2FstUnknown_audioMasterOpenWindow
#define audioMasterCloseWindow Halvane2FstUnknown_audioMasterCloseWindow
#define audioMasterGetDirectory Halvane2FstUnknown_audioMasterGetDirectory
#define audioMasterUpdateDisplay Halvane2FstUnknown_audioMasterUpdateDisplay
#define effEditTop Halvane2FstUnknown_effEditTop
#define effConnectInput Halvane2FstUnknown_effConnectInput
#define effConnectOutput Halvane2FstUnknown_effConnectOutput
#define effSetBypass Halvane2FstUnknown_effSetBypass
#define effGetTailSize Halvane2FstUnknown_effGetTailSize
#define effIdle Halvane2FstUnknown_effIdle
#define effKeysRequired Halvane2FstUnknown_effKeysRequired
#define effGetNumMidiInputChannels Halvane2FstUnknown_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels Halvane2FstUnknown_effGetNumMidiOutputChannels
#define kSpeakerC Halvane2FstUnknown_kSpeakerC
#define kSpeakerLfe Halvane2FstUnknown_kSpeakerLfe
#define kSpeakerLs Halvane2FstUnknown_kSpeakerLs
#define kSpeakerRs Halvane2FstUnknown_kSpeakerRs
#define kSpeakerLc Halvane2FstUnknown_kSpeakerLc
#define kSpeakerRc Halvane2FstUnknown_kSpeakerRc
#define kSpeakerS Halvane2FstUnknown_kSpeakerS
#define kSpeakerSl Halvane2FstUnknown_kSpeakerSl
#define kSpeakerSr Halvane2FstUnknown_kSpeakerSr
#define kSpeakerTm Halvane2FstUnknown_kSpeakerTm
#define kSpeakerTfl Halvane2FstUnknown_kSpeakerTfl
#define kSpeakerTfc Halvane2FstUnknown_kSpeakerTfc
#define kSpeakerTfr Halvane2FstUnknown_kSpeakerTfr
#define kSpeakerTrl Halvane2FstUnknown_kSpeakerTrl
#define kSpeakerTrc Halvane2FstUnknown_kSpeakerTrc
#define kSpeakerTrr Halvane2FstUnknown_kSpeakerTrr
#define kSpeakerLfe2 Halvane2FstUnknown_kSpeakerLfe2
#define kSpeakerUndefined Halvane2FstUnknown_kSpeakerUndefined
#define kVstAutomationWriting Halvane2FstUnknown_kVstAutomationWriting
#define kVstAutomationReading Halvane2FstUnknown_kVstAutomationReading
#define kVstPinIsActive Halvane2FstUnknown_kVstPinIsActive
#define kVstPinIsStereo Halvane2FstUnknown_kVstPinIsStereo
#define kVstPinUseSpeaker Halvane2FstUnknown_kVstPinUseSpeaker
#define kVstSmpte24fps Halvane2FstUnknown_kVstSmpte24fps
#define kVstSmpte25fps Halvane2FstUnknown_kVstSmpte25fps
#define kVstSmpte2997fps Halvane2FstUnknown_kVstSmpte2997fps
#define kVstSmpte30fps Halvane2FstUnknown_kVstSmpte30fps
#define kVstSmpte2997dfps Halvane2FstUnknown_kVstSmpte2997dfps
#define kVstSmpte30dfps Halvane2FstUnknown_kVstSmpte30dfps
#define kVstSmpteFilm16mm Halvane2FstUnknown_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm Halvane2FstUnknown_kVstSmpteFilm35mm
#define kVstSmpte239fps Halvane2FstUnknown_kVstSmpte239fps
#define kVstSmpte249fps Halvane2FstUnknown_kVstSmpte249fps
#define kVstSmpte599fps Halvane2FstUnknown_kVstSmpte599fps
#define kVstSmpte60fps Halvane2FstUnknown_kVstSmpte60fps

// FST marks the names whose values it has not established as deprecated; the ones JUCE names
// are moved aside above, and the warnings for the rest say nothing about this code.
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/aeffect.h>

#undef VstSpeakerArrangement
#undef VstTimeInfo
#undef audioMasterIdle
#undef audioMasterPinConnected
#undef audioMasterSetTime
#undef audioMasterGetNumAutomatableParameters
#undef audioMasterGetParameterQuantization
#undef audioMasterIOChanged
#undef audioMasterNeedIdle
#undef audioMasterGetInputLatency
#undef audioMasterGetOutputLatency
#undef audioMasterGetPreviousPlug
#undef audioMasterGetNextPlug
#undef audioMasterWillReplaceOrAccumulate
#undef audioMasterGetAutomationState
#undef audioMasterOfflineStart
#undef audioMasterOfflineRead
#undef audioMasterOfflineWrite
#undef audioMasterOfflineGetCurrentPass
#undef audioMasterOfflineGetCurrentMetaPass
#undef audioMasterSetOutputSampleRate
#undef audioMasterGetOutputSpeakerArrangement
#undef audioMasterVendorSpecific
#undef audioMasterSetIcon
#undef audioMasterGetLanguage
#undef audioMasterOpenWindow
#undef audioMasterCloseWindow
#undef audioMasterGetDirectory
#undef audioMasterUpdateDisplay
#undef effEditTop
#undef effConnectInput
#undef effConnectOutput
#undef effSetBypass
#undef effGetTailSize
#undef effIdle
#undef effKeysRequired
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef kSpeakerC
#undef kSpeakerLfe
#undef kSpeakerLs
#undef kSpeakerRs
#undef kSpeakerLc
#undef kSpeakerRc
#undef kSpeakerS
#undef kSpeakerSl
#undef kSpeakerSr
#undef kSpeakerTm
#undef kSpeakerTfl
#undef kSpeakerTfc
#undef kSpeakerTfr
#undef kSpeakerTrl
#undef kSpeakerTrc
#undef kSpeakerTrr
#undef kSpeakerLfe2
#undef kSpeakerUndefined
#undef kVstAutomationWriting
#undef kVstAutomationReading
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker
#undef kVstSmpte24fps
#undef kVstSmpte25fps
#undef kVstSmpte2997fps
#undef kVstSmpte30fps
#undef kVstSmpte2997dfps
#undef kVstSmpte30dfps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef kVstSmpte239fps
#undef kVstSmpte249fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

// Of FST's own enumeration types, so that JUCE's code, which stores some of them in variables of
// those types, compiles as it does against FST's placeholders.
constexpr t_fstHostOpcode audioMasterIdle = (t_fstHostOpcode) 3;
constexpr t_fstHostOpcode audioMasterPinConnected = (t_fstHostOpcode) 4;
constexpr t_fstHostOpcode audioMasterSetTime = (t_fstHostOpcode) 9;
constexpr t_fstHostOpcode audioMasterGetNumAutomatableParameters = (t_fstHostOpcode) 11;
constexpr t_fstHostOpcode audioMasterGetParameterQuantization = (t_fstHostOpcode) 12;
constexpr t_fstHostOpcode audioMasterIOChanged = (t_fstHostOpcode) 13;
constexpr t_fstHostOpcode audioMasterNeedIdle = (t_fstHostOpcode) 14;
constexpr t_fstHostOpcode audioMasterGetInputLatency = (t_fstHostOpcode) 18;
constexpr t_fstHostOpcode audioMasterGetOutputLatency = (t_fstHostOpcode) 19;
constexpr t_fstHostOpcode audioMasterGetPreviousPlug = (t_fstHostOpcode) 20;
constexpr t_fstHostOpcode audioMasterGetNextPlug = (t_fstHostOpcode) 21;
constexpr t_fstHostOpcode audioMasterWillReplaceOrAccumulate = (t_fstHostOpcode) 22;
constexpr t_fstHostOpcode audioMasterGetAutomationState = (t_fstHostOpcode) 24;
constexpr t_fstHostOpcode audioMasterOfflineStart = (t_fstHostOpcode) 25;
constexpr t_fstHostOpcode audioMasterOfflineRead = (t_fstHostOpcode) 26;
constexpr t_fstHostOpcode audioMasterOfflineWrite = (t_fstHostOpcode) 27;
constexpr t_fstHostOpcode audioMasterOfflineGetCurrentPass = (t_fstHostOpcode) 28;
constexpr t_fstHostOpcode audioMasterOfflineGetCurrentMetaPass = (t_fstHostOpcode) 29;
constexpr t_fstHostOpcode audioMasterSetOutputSampleRate = (t_fstHostOpcode) 30;
constexpr t_fstHostOpcode audioMasterGetOutputSpeakerArrangement = (t_fstHostOpcode) 31;
constexpr t_fstHostOpcode audioMasterVendorSpecific = (t_fstHostOpcode) 35;
constexpr t_fstHostOpcode audioMasterSetIcon = (t_fstHostOpcode) 36;
constexpr t_fstHostOpcode audioMasterGetLanguage = (t_fstHostOpcode) 38;
constexpr t_fstHostOpcode audioMasterOpenWindow = (t_fstHostOpcode) 39;
constexpr t_fstHostOpcode audioMasterCloseWindow = (t_fstHostOpcode) 40;
constexpr t_fstHostOpcode audioMasterGetDirectory = (t_fstHostOpcode) 41;
constexpr t_fstHostOpcode audioMasterUpdateDisplay = (t_fstHostOpcode) 42;

constexpr t_fstPluginOpcode effEditTop = (t_fstPluginOpcode) 20;
constexpr t_fstPluginOpcode effConnectInput = (t_fstPluginOpcode) 31;
constexpr t_fstPluginOpcode effConnectOutput = (t_fstPluginOpcode) 32;
constexpr t_fstPluginOpcode effSetBypass = (t_fstPluginOpcode) 44;
constexpr t_fstPluginOpcode effGetTailSize = (t_fstPluginOpcode) 52;
constexpr t_fstPluginOpcode effIdle = (t_fstPluginOpcode) 53;
constexpr t_fstPluginOpcode effKeysRequired = (t_fstPluginOpcode) 57;
constexpr t_fstPluginOpcode effGetNumMidiInputChannels = (t_fstPluginOpcode) 78;
constexpr t_fstPluginOpcode effGetNumMidiOutputChannels = (t_fstPluginOpcode) 79;

constexpr t_fstSpeakerArrangementType kSpeakerC = (t_fstSpeakerArrangementType) 3;
constexpr t_fstSpeakerArrangementType kSpeakerLfe = (t_fstSpeakerArrangementType) 4;
constexpr t_fstSpeakerArrangementType kSpeakerLs = (t_fstSpeakerArrangementType) 5;
constexpr t_fstSpeakerArrangementType kSpeakerRs = (t_fstSpeakerArrangementType) 6;
constexpr t_fstSpeakerArrangementType kSpeakerLc = (t_fstSpeakerArrangementType) 7;
constexpr t_fstSpeakerArrangementType kSpeakerRc = (t_fstSpeakerArrangementType) 8;
constexpr t_fstSpeakerArrangementType kSpeakerS = (t_fstSpeakerArrangementType) 9;
constexpr t_fstSpeakerArrangementType kSpeakerSl = (t_fstSpeakerArrangementType) 10;
constexpr t_fstSpeakerArrangementType kSpeakerSr = (t_fstSpeakerArrangementType) 11;
constexpr t_fstSpeakerArrangementType kSpeakerTm = (t_fstSpeakerArrangementType) 12;
constexpr t_fstSpeakerArrangementType kSpeakerTfl = (t_fstSpeakerArrangementType) 13;
constexpr t_fstSpeakerArrangementType kSpeakerTfc = (t_fstSpeakerArrangementType) 14;
constexpr t_fstSpeakerArrangementType kSpeakerTfr = (t_fstSpeakerArrangementType) 15;
constexpr t_fstSpeakerArrangementType kSpeakerTrl = (t_fstSpeakerArrangementType) 16;
constexpr t_fstSpeakerArrangementType kSpeakerTrc = (t_fstSpeakerArrangementType) 17;
constexpr t_fstSpeakerArrangementType kSpeakerTrr = (t_fstSpeakerArrangementType) 18;
constexpr t_fstSpeakerArrangementType kSpeakerLfe2 = (t_fstSpeakerArrangementType) 19;
constexpr VstInt32 kSpeakerUndefined = 0x7fffffff; // beyond the range of FST's enumeration

// VstTimeInfo flags and VstPinProperties flags.
constexpr int kVstAutomationWriting = 1 << 6;
constexpr int kVstAutomationReading = 1 << 7;
constexpr int kVstPinIsActive = 1 << 0;
constexpr int kVstPinIsStereo = 1 << 1;
constexpr int kVstPinUseSpeaker = 1 << 2;

constexpr t_fstSmpteFrameRates kVstSmpte24fps = (t_fstSmpteFrameRates) 0;
constexpr t_fstSmpteFrameRates kVstSmpte25fps = (t_fstSmpteFrameRates) 1;
constexpr t_fstSmpteFrameRates kVstSmpte2997fps = (t_fstSmpteFrameRates) 2;
constexpr t_fstSmpteFrameRates kVstSmpte30fps = (t_fstSmpteFrameRates) 3;
constexpr t_fstSmpteFrameRates kVstSmpte2997dfps = (t_fstSmpteFrameRates) 4;
constexpr t_fstSmpteFrameRates kVstSmpte30dfps = (t_fstSmpteFrameRates) 5;
constexpr t_fstSmpteFrameRates kVstSmpteFilm16mm = (t_fstSmpteFrameRates) 6;
constexpr t_fstSmpteFrameRates kVstSmpteFilm35mm = (t_fstSmpteFrameRates) 7;
constexpr t_fstSmpteFrameRates kVstSmpte239fps = (t_fstSmpteFrameRates) 10;
constexpr t_fstSmpteFrameRates kVstSmpte249fps = (t_fstSmpteFrameRates) 11;
constexpr t_fstSmpteFrameRates kVstSmpte599fps = (t_fstSmpteFrameRates) 12;
constexpr t_fstSmpteFrameRates kVstSmpte60fps = (t_fstSmpteFrameRates) 13;
