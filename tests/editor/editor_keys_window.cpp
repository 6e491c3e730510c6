// Which keys the editor takes: only the preset name field's, while it shows. Clicks and keys go
// through the window's peer, as the window system delivers them.
#include "EditorTestSupport.h"

namespace
{
using namespace halvane2test;

class EditorKeys : public EditorTest
{
protected:
    juce::ComponentPeer& peer()
    {
        auto* p = editor->getPeer();
        EXPECT_NE (p, nullptr);
        return *p;
    }

    void clickAt (juce::Point<int> local)
    {
        const auto at = local.toFloat();
        const auto time = juce::Time::currentTimeMillis() + (clicks++) * 1000; // never a double click
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time);
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f,
                                 0.0f, time + 50);
        runMessageLoop (20);
    }

    // A click inside a host's window, where the editor is a child window: the window manager
    // moves the input focus to the host's window on the press, and the plug-in's window takes
    // it back while it handles the press; the focus comes back after the release, which the
    // window system had queued already.
    void clickEmbeddedAt (juce::Point<int> local)
    {
        const auto at = local.toFloat();
        const auto time = juce::Time::currentTimeMillis() + (clicks++) * 1000;
        peer().handleFocusLoss();
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time);
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f,
                                 0.0f, time + 50);
        peer().handleFocusGain();
        runMessageLoop (20);
    }

    // Presses each key a host may use; returns the keys that the editor used.
    std::string keysTaken()
    {
        juce::StringArray taken;
        for (auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '),
                           juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey),
                           juce::KeyPress (juce::KeyPress::upKey), juce::KeyPress (juce::KeyPress::downKey),
                           juce::KeyPress (juce::KeyPress::leftKey), juce::KeyPress (juce::KeyPress::tabKey),
                           juce::KeyPress (juce::KeyPress::homeKey), juce::KeyPress (juce::KeyPress::escapeKey),
                           juce::KeyPress ('a', {}, 'a'), juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0) })
            if (peer().handleKeyPress (key))
                taken.add (key.getTextDescription());
        runMessageLoop (20);
        return taken.joinIntoString (", ").toStdString();
    }

    bool showing (juce::Component* overlay) { return overlay != nullptr && overlay->isShowing(); }

    std::vector<float> values()
    {
        std::vector<float> all;
        for (int tag = 0; tag < kNumParameters; ++tag)
            all.push_back (processor.getTaggedParameterPlain (tag));
        return all;
    }

    int clicks = 0;
};

TEST_F (EditorKeys, AfterAClickAnywhereOnThePanelNoKeyIsTakenAndNothingHappens)
{
    auto& e = openEditor();
    settle();

    // At 900 x 300: the bare panel, each kind of control, and the two overlay hot spots's ground.
    const struct
    {
        const char* what;
        juce::Point<int> at;
    } clicks[] = {
        { "panel", { 120, 285 } },           { "Pre-Delay knob", { 202, 58 } },  { "Input Level fader", { 634, 120 } },
        { "Diffusion switch", { 454, 52 } }, { "Input Mute", { 634, 263 } },     { "Rolloff switch", { 454, 243 } },
        { "read-out", { 70, 58 } },
    };
    for (auto& c : clicks)
    {
        SCOPED_TRACE (c.what);
        clickAt (c.at);
        const auto before = values();
        EXPECT_EQ (keysTaken(), "");
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
        EXPECT_FALSE (showing (e.aboutSplash.get()));
        EXPECT_FALSE (showing (e.presetsView.get()));
        EXPECT_EQ (values(), before);
    }
}

TEST_F (EditorKeys, OverOpenOverlaysNoKeyIsTakenAndTheyStayAsTheyAre)
{
    auto& e = openEditor();
    settle();

    clickAt ({ 830, 20 }); // the about hot spot
    ASSERT_TRUE (showing (e.aboutSplash.get()));
    EXPECT_EQ (keysTaken(), "");
    EXPECT_TRUE (showing (e.aboutSplash.get())); // Return on a focused hot spot would close it
    clickAt ({ 100, 100 });                      // a click on the panel closes it
    EXPECT_FALSE (showing (e.aboutSplash.get()));
    EXPECT_EQ (keysTaken(), "");
    EXPECT_FALSE (showing (e.aboutSplash.get()));

    clickAt ({ 830, 265 }); // the presets hot spot
    ASSERT_TRUE (showing (e.presetsView.get()));
    for (auto at : { juce::Point<int> { 200, 30 }, juce::Point<int> { 30, 40 }, juce::Point<int> { 30, 100 },
                     juce::Point<int> { 540, 24 } }) // a row, USER, FACTORY, IGNORE
    {
        clickAt (at);
        const auto before = values();
        EXPECT_EQ (keysTaken(), "") << at.toString();
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << at.toString();
        EXPECT_TRUE (showing (e.presetsView.get()));
        EXPECT_FALSE (showing (e.aboutSplash.get())) << at.toString();
        EXPECT_EQ (values(), before) << at.toString();
    }
}

TEST_F (EditorKeys, OnlyTheNameFieldTakesKeysAndOnlyWhileItShows)
{
    auto& e = openEditor();
    settle();
    clickAt ({ 830, 265 });
    ASSERT_TRUE (showing (e.presetsView.get()));

    const auto nameField = [&] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()); };

    // SAVE shows the field, which takes the typing; CANCEL removes it and the keys go back.
    clickAt ({ 625, 261 });
    ASSERT_NE (nameField(), nullptr);
    EXPECT_TRUE (peer().handleKeyPress (juce::KeyPress ('k', {}, 'k')));
    EXPECT_EQ (nameField()->getText(), "k");
    clickAt ({ 705, 180 }); // CANCEL
    EXPECT_EQ (nameField(), nullptr);
    EXPECT_EQ (keysTaken(), "");
    EXPECT_FALSE (showing (e.aboutSplash.get()));

    // Saved with Return: the browser closes, and the next Return belongs to the host again.
    clickAt ({ 625, 261 });
    ASSERT_NE (nameField(), nullptr);
    nameField()->setText ({}, false);
    for (auto c : juce::String ("Keys"))
        EXPECT_TRUE (peer().handleKeyPress (juce::KeyPress (0, {}, c)));
    EXPECT_TRUE (peer().handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    runMessageLoop (20);
    EXPECT_EQ (processor.getPresetName(), "Keys");
    EXPECT_FALSE (showing (e.presetsView.get()));
    EXPECT_EQ (keysTaken(), "");
    EXPECT_FALSE (showing (e.aboutSplash.get()));
    EXPECT_FALSE (showing (e.presetsView.get()));
}

TEST_F (EditorKeys, InsideAHostsWindowAClickIntoTheNameFieldMakesItTakeTheTyping)
{
    auto& e = openEditor();
    settle();
    const auto typed = [&] (const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress (juce::KeyPress (0, {}, c));
        auto* field = e.presetsView != nullptr ? e.presetsView->presetNameEditor.get() : nullptr;
        return (field != nullptr ? field->getText() : juce::String ("(no field)")).toStdString();
    };

    // The presets hot spot, SAVE, the field; then a row and IGNORE, and the field again.
    clickEmbeddedAt ({ 830, 265 });
    ASSERT_TRUE (showing (e.presetsView.get()));
    clickEmbeddedAt ({ 625, 261 });
    EXPECT_EQ (typed ("Ab"), "Ab");
    clickEmbeddedAt ({ 670, 87 });
    EXPECT_EQ (typed ("c"), "Abc");
    clickEmbeddedAt ({ 200, 30 });
    clickEmbeddedAt ({ 540, 24 });
    clickEmbeddedAt ({ 670, 87 });
    EXPECT_EQ (typed ("d"), "Abcd");
}
} // namespace
