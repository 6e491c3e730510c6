#include "CAboutSplash.h"

const char* const CAboutSplash::creditsText = "Halvane2\nVersion 2.1.0";
const char* const CAboutSplash::linkText = "corvell.example";
const char* const CAboutSplash::linkAddress = "https://corvell.example";

CAboutSplash::CAboutSplash() : linkButton (std::make_unique<juce::TextButton>())
{
    addAndMakeVisible (*linkButton);
    linkButton->addListener (this);
}

CAboutSplash::~CAboutSplash() = default;

void CAboutSplash::mouseUp (const juce::MouseEvent&) {}
void CAboutSplash::paint (juce::Graphics&) {}
void CAboutSplash::resized() {}
void CAboutSplash::buttonClicked (juce::Button*) {}
