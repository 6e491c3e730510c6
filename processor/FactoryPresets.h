#pragma once

// The factory presets: their resource names in the embedded resources (BinaryData), in order.
constexpr int kNumFactoryPresets = 10;
extern const char* const kFactoryPresetResources[kNumFactoryPresets];
