// Preset and bank records of the VST 2.4 interface, laid out as JUCE's VST3 client writes them
// when it wraps its state for hosts that know the VST2 plug-in: big-endian integers, and a bank
// header of 160 bytes before the chunk data. FST has no such header. JUCE includes this file
// inside its namespace Vst2 without aeffect.h, so it stands alone and includes nothing.
#pragma once

// One program: its parameter values, or an opaque chunk ('FxCk' or 'FPCh').
struct fxProgram
{
    int chunkMagic;     // 'CcnK'
    int byteSize;       // of the record after byteSize
    int fxMagic;
    int version;
    int fxID;           // the plug-in's unique id
    int fxVersion;
    int numParams;
    char prgName[28];

    union
    {
        float params[1];
        struct
        {
            int size;
            char chunk[1];
        } data;
    } content;
};

// A bank of programs ('FxBk'), or one opaque chunk for the whole plug-in ('FBCh').
struct fxBank
{
    int chunkMagic;     // 'CcnK'
    int byteSize;       // of the record after byteSize
    int fxMagic;
    int version;
    int fxID;           // the plug-in's unique id
    int fxVersion;
    int numPrograms;
    int currentProgram;
    char future[124];

    union
    {
        fxProgram programs[1];
        struct
        {
            int size;
            char chunk[8];
        } data;
    } content;
};
