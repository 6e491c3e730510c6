// The identity JUCE's clients are compiled with, from the plug-in definition. The AAX client is
// not built here, so this is where its settings are checked.
#include <gtest/gtest.h>

#include <cstdint>

#define HALVANE2_TEXT_OF(x) #x
#define HALVANE2_TEXT(x) HALVANE2_TEXT_OF (x)

namespace
{
constexpr std::uint32_t code (const char (&c)[5])
{
    return (std::uint32_t (std::uint8_t (c[0])) << 24) | (std::uint32_t (std::uint8_t (c[1])) << 16)
         | (std::uint32_t (std::uint8_t (c[2])) << 8) | std::uint32_t (std::uint8_t (c[3]));
}

TEST (PluginIdentity, AaxSettingsAreTheProducts)
{
    EXPECT_EQ (JucePlugin_AAXCategory, 8); // reverb
    EXPECT_EQ ((std::uint32_t) JucePlugin_AAXManufacturerCode, code ("Crvl"));
    EXPECT_EQ ((std::uint32_t) JucePlugin_AAXProductId, code ("Hlv2"));
    EXPECT_STREQ (HALVANE2_TEXT (JucePlugin_AAXIdentifier), "com.corvell.halvane2");
    EXPECT_STREQ (JucePlugin_Desc, "Halvane2");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Corvell, Inc.");
}
} // namespace
