#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

    static const char* const creditsText; // five lines, the last "Version 2.1.0"
    static const char* const linkText;
    static const char* const linkAddress;

    std::unique_ptr<juce::TextButton> linkButton;

    // What a click on the link does: opens the address in the default browser (tests look instead).
    std::function<void (const juce::URL&)> openLink = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CAboutSplash)
};
