#pragma once

// The VST 2.4 interface as a host that knows it only by its numbers and record layout sees it,
// written out here rather than taken from the plug-in's interface layer, so that the two cannot
// agree on a wrong number.
#include <cstddef>
#include <cstdint>

namespace halvane2test
{
// The effect record of VST 2.4, as far as the hosts read it.
struct RawEffect
{
    std::int32_t magic;
    std::intptr_t (*dispatcher) (RawEffect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
    void (*process) (RawEffect*, float**, float**, std::int32_t);
    void (*setParameter) (RawEffect*, std::int32_t, float);
    float (*getParameter) (RawEffect*, std::int32_t);
    std::int32_t numPrograms, numParams, numInputs, numOutputs;
    std::int32_t flags;
    std::intptr_t reserved1, reserved2;
    std::int32_t initialDelay, realQualities, offQualities;
    float ioRatio;
    void* object;
    void* user;
    std::int32_t uniqueID, version;
    void (*processReplacing) (RawEffect*, float**, float**, std::int32_t);
    void (*processDoubleReplacing) (RawEffect*, double**, double**, std::int32_t);
};
static_assert (offsetof (RawEffect, flags) == 56 && offsetof (RawEffect, object) == 96 && offsetof (RawEffect, uniqueID) == 112
               && offsetof (RawEffect, processReplacing) == 120);

using HostCallback = std::intptr_t (*) (RawEffect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
using EntryPoint = RawEffect* (*) (HostCallback);

// Effect opcodes.
enum : std::int32_t
{
    opOpen = 0, opClose = 1, opSetProgramName = 4, opSetSampleRate = 10, opSetBlockSize = 11, opMainsChanged = 12,
    opEditGetRect = 13, opEditOpen = 14, opEditClose = 15,
    opEditIdle = 19, opGetChunk = 23, opSetChunk = 24, opGetInputProperties = 33, opGetOutputProperties = 34,
    opGetPlugCategory = 35, opSetBypass = 44, opVendorSpecific = 50, opCanDo = 51, opGetTailSize = 52, opKeysRequired = 57,
    opGetVstVersion = 58, opGetSpeakerArrangement = 69, opGetNumMidiInputChannels = 78, opGetNumMidiOutputChannels = 79
};

// Host opcodes.
enum : std::int32_t
{
    hostAutomate = 0, hostVersion = 1, hostGetTime = 7, hostIOChanged = 13, hostGetSampleRate = 16, hostGetBlockSize = 17,
    hostUpdateDisplay = 42, hostBeginEdit = 43, hostEndEdit = 44, hostLastOpcode = 49
};
} // namespace halvane2test
