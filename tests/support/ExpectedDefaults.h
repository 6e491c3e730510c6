#pragma once

// What a fresh instance shows for each parameter, by tag: name, normalised default, default text.
struct ExpectedDefault
{
    const char* name;
    float normalised;
    const char* text;
};

inline constexpr ExpectedDefault kExpectedDefaults[] = {
    { "Pre-Delay Time", 0.0f, "0.00" }, { "Reverb Time", 0.5f, "5.00" }, { "Size", 0.5f, "50.00" },
    { "Low Contour", 0.5f, "X1" },      { "High Contour", 1.0f, "X1" },  { "Rolloff", 0.0f, "Low" },
    { "Diffusion", 0.0f, "Low" },       { "Input Level", 60.0f / 63.0f, "0.0dB" },
    { "Output Mix", 0.5f, "50%" },      { "Input Mute", 0.0f, "Off" },   { "Reverb Stop", 0.0f, "Off" },
};
