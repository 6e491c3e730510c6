#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The about overlay: a translucent panel with centred credits, the version line and a red web
// link over an invisible button. A click on the panel outside the link takes the overlay off its
// parent; the owner keeps the object.
class CAboutSplash : public juce::Component,
                     public juce::Button::Listener
{
public:
    CAboutSplash();
    ~CAboutSplash() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static const char* const creditsText;
    static const char* const linkText;
    static const char* const linkAddress;

    std::unique_ptr<juce::TextButton> linkButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CAboutSplash)
};
