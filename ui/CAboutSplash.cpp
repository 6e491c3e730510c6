/*
 * Draws the about overlay and handles its clicks. A click on the panel takes the overlay off its
 * parent, while the transparent link button, recognised by its component ID "0", passes the link
 * address to openLink. paint and resized both measure in units of 1% of the width, so the link
 * text painted at the button's bounds moves with it.
 */
#include "CAboutSplash.h"

#include "CustomLookAndFeel.h"

const char* const CAboutSplash::creditsText = "Halvane2 stereo plate reverb\n"
                                              "by Corvell, Inc.\n"
                                              "\n"
                                              "Set in Abel and Barlow Condensed, both under the SIL Open Font License\n"
                                              "Version 2.1.0";
const char* const CAboutSplash::linkText = "corvell.example";
// The maker has no public site; the address stays under the reserved .example domain.
const char* const CAboutSplash::linkAddress = "https://corvell.example/";

CAboutSplash::CAboutSplash() : linkButton (new juce::TextButton())
{
    addAndMakeVisible (*linkButton);
    linkButton->setComponentID (juce::String (0));
    linkButton->setButtonText ("");
    // Invisible but still clickable: the red link text painted by the overlay marks it.
    linkButton->setAlpha (0.0f);
    linkButton->setWantsKeyboardFocus (false); // keys stay with the host
    linkButton->addListener (this);
}

CAboutSplash::~CAboutSplash()
{
    linkButton = nullptr;
}

void CAboutSplash::mouseUp (const juce::MouseEvent&)
{
    // Without a parent the click does nothing.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void CAboutSplash::paint (juce::Graphics& g)
{
    // At width 800 the unit is 8, so the credits font is 16.
    const float u = (float) (getWidth() * 0.01);

    g.fillAll (juce::Colour (CustomLookAndFeel::panelColour).withAlpha ((juce::uint8) 0xe6));

    g.setColour (juce::Colour (CustomLookAndFeel::textColour));
    g.setFont (2.0f * u);
    g.drawFittedText (creditsText, getLocalBounds(), juce::Justification::centred, 10, 0.0f);

    g.setColour (juce::Colour (CustomLookAndFeel::accentColour));
    g.drawText (linkText, linkButton->getBounds().toFloat(), juce::Justification::centred, true);
}

void CAboutSplash::resized()
{
    const float u = (float) (getWidth() * 0.01);
    // At width 800 the link is at (320, 200), 160 by 16.
    linkButton->setBounds ((int) (40.0f * u), (int) (25.0f * u), (int) (20.0f * u), (int) (2.0f * u));
}

void CAboutSplash::buttonClicked (juce::Button* button)
{
    // A null openLink leaves a click on the link without effect.
    if (button->getComponentID() == juce::String (0) && openLink != nullptr)
        openLink (juce::URL (linkAddress));
}
