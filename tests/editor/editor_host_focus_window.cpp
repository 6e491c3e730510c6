// The editor inside a host's window that owns the X input focus, as a DAW's plug-in window is:
// clicks and keys come from the X server (xdotool), so JUCE's own handling of a button press runs,
// and the host's keys must still reach the host after a click anywhere but the name field. Every
// click first does what a window manager with click to focus does (openbox under Ardour): the
// focus goes to the host's top-level and the host is asked to move it on. Each test runs twice:
// the host serves that request before the plug-in reads the click, as Ardour does before JUCE's
// VST2 client, which reads its events when the host idles it; or only after, as JUCE's VST3
// client reads them as soon as they arrive.
#include "EditorTestSupport.h"
#include "HostWindow.h"

namespace
{
using namespace halvane2test;

struct Turns
{
    const char* name;
    bool hostFirst;
};
const Turns kTurns[] = { { "HostFirst", true }, { "PlugInFirst", false } };

class EditorInHostWindow : public EditorTest, public ::testing::WithParamInterface<Turns>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::File (HALVANE2_XDOTOOL).existsAsFile()) << "xdotool is needed (scripts/setup.sh)";
        host = std::make_unique<HostWindow> (900, 340);
        editor.reset (dynamic_cast<Halvane2AudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0, host->socket());
        editor->setVisible (true);
        settle();
        runMessageLoop (300, [this] { return editor->getPeer() != nullptr && editor->isShowing(); });
        host->takeFocus();
        ASSERT_TRUE (host->hasFocus());
    }

    void TearDown() override
    {
        editor.reset(); // as a host's wrapper deletes it: still in its window
        runMessageLoop (50);
        host.reset();
    }

    // Runs xdotool while the message loop serves the editor's window, then lets the events land.
    void xdotool (const juce::String& arguments)
    {
        juce::ChildProcess p;
        ASSERT_TRUE (p.start (juce::String (HALVANE2_XDOTOOL) + " " + arguments, 0)) << arguments;
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (p.isRunning() && juce::Time::getMillisecondCounter() < end)
            runMessageLoop (5);
        EXPECT_EQ (p.getExitCode(), 0u) << arguments;
        runMessageLoop (50);
    }

    // Serves the window until the condition holds, for up to 3 s.
    bool eventually (const std::function<bool()>& condition)
    {
        runMessageLoop (3000, condition);
        return condition();
    }

    // The keys the host got once the first arrives (3 s at most).
    std::string hostKeys()
    {
        std::string keys;
        eventually ([&] { return ! (keys += host->keysReceived()).empty(); });
        return keys;
    }

    bool hostHasFocus() { return eventually ([this] { return host->hasFocus(); }); }

    void clickAt (juce::Point<int> at)
    {
        host->clickToFocus();
        if (GetParam().hostFirst)
            host->serve();
        const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
        const auto pressedBefore = mouse.getLastMouseDownTime();
        xdotool ("mousemove " + juce::String (at.x) + " " + juce::String (at.y) + " click 1");
        // On a busy machine the X server may be late: the host turns only once the plug-in has
        // handled the press and the release.
        runMessageLoop (3000, [&] { return mouse.getLastMouseDownTime() != pressedBefore && ! mouse.isDragging(); });
    }

    juce::TextEditor* nameField()
    {
        return editor->presetsView != nullptr ? editor->presetsView->presetNameEditor.get() : nullptr;
    }

    std::unique_ptr<HostWindow> host;
};

TEST_P (EditorInHostWindow, AfterAClickOnThePanelOrAnyControlSpaceReachesTheHost)
{
    // At 900 x 300: the bare panel, each kind of control, and the ground under the overlays.
    const struct
    {
        const char* what;
        juce::Point<int> at;
    } clicks[] = {
        { "panel between the read-outs", { 120, 90 } }, { "Pre-Delay knob", { 202, 58 } },
        { "Input Level fader", { 634, 120 } },          { "Output Mix fader", { 708, 120 } },
        { "Diffusion switch", { 454, 52 } },            { "Input Mute", { 634, 263 } },
        { "panel", { 120, 285 } },
    };
    for (auto& c : clicks)
    {
        SCOPED_TRACE (c.what);
        clickAt (c.at);
        EXPECT_TRUE (hostHasFocus());
        xdotool ("key space");
        EXPECT_EQ (hostKeys(), "space");
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    }
}

TEST_P (EditorInHostWindow, TheNameFieldTakesTheTypingOnlyWhileItShows)
{
    clickAt ({ 830, 265 }); // the presets hot spot
    ASSERT_NE (editor->presetsView, nullptr);
    EXPECT_TRUE (hostHasFocus());

    // SAVE shows the field, which takes the typing; CANCEL removes it and the keys go back.
    clickAt ({ 625, 261 });
    ASSERT_NE (nameField(), nullptr);
    EXPECT_TRUE (eventually ([this] { return ! host->hasFocus(); }));
    xdotool ("type Ab");
    EXPECT_TRUE (eventually ([this] { return nameField()->getText() == "Ab"; })) << nameField()->getText();
    EXPECT_EQ (host->keysReceived(), "");
    clickAt ({ 705, 180 }); // CANCEL
    EXPECT_TRUE (hostHasFocus());
    xdotool ("key space");
    EXPECT_EQ (hostKeys(), "space");

    // Saved with Return: the browser closes, and the next key is the host's again.
    clickAt ({ 625, 261 });
    ASSERT_NE (nameField(), nullptr);
    nameField()->setText ({}, false);
    xdotool ("type Cd");
    EXPECT_TRUE (eventually ([this] { return nameField()->getText() == "Cd"; })) << nameField()->getText();
    xdotool ("key Return");
    EXPECT_TRUE (eventually ([this] { return processor.getPresetName() == "Cd"; })) << processor.getPresetName();
    EXPECT_TRUE (hostHasFocus());
    xdotool ("key space");
    EXPECT_EQ (hostKeys(), "space");
}

TEST_P (EditorInHostWindow, EachWayOutOfTheNameFieldGivesTheKeysBack)
{
    // Typed after a click into the field, as a person does; then each way out, with what it
    // leaves: the preset saved or not, the browser open or closed.
    const struct
    {
        const char* what;
        juce::Point<int> click; // or a key
        const char* key;
        bool saved, browserShows;
    } endings[] = {
        { "CANCEL", { 705, 180 }, nullptr, false, true }, { "Escape", {}, "Escape", false, true },
        { "SAVE", { 787, 180 }, nullptr, true, false },   { "Return", {}, "Return", true, false },
        { "CLOSE", { 787, 261 }, nullptr, false, false },
    };
    const auto browserShows = [this] { return editor->presetsView != nullptr && editor->presetsView->isShowing(); };
    for (auto& e : endings)
    {
        SCOPED_TRACE (e.what);
        if (! browserShows())
            clickAt ({ 830, 265 }); // the presets hot spot
        ASSERT_TRUE (browserShows());
        clickAt ({ 625, 261 }); // SAVE
        ASSERT_NE (nameField(), nullptr);
        clickAt ({ 670, 87 }); // into the field
        nameField()->setText ({}, false); // a cancelled name stays for the next SAVE
        const auto name = juce::String ("EndedBy") + e.what;
        xdotool ("type " + name);
        EXPECT_TRUE (eventually ([&] { return nameField()->getText() == name; })) << nameField()->getText();
        EXPECT_EQ (host->keysReceived(), "");
        savePicture (snapshot(), juce::String ("host-focus-") + GetParam().name + "-typed-before-" + e.what);
        if (e.key == nullptr)
            clickAt (e.click);
        else
            xdotool (juce::String ("key ") + e.key);
        savePicture (snapshot(), juce::String ("host-focus-") + GetParam().name + "-after-" + e.what);

        EXPECT_TRUE (hostHasFocus());
        xdotool ("key space");
        EXPECT_EQ (hostKeys(), "space");
        EXPECT_FALSE (nameField() != nullptr && nameField()->isShowing());
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
        EXPECT_EQ (browserShows(), e.browserShows);
        EXPECT_EQ (processor.getPresetName() == name, e.saved) << processor.getPresetName();
    }
}

TEST_P (EditorInHostWindow, AnEditorClosedWhileTheFieldHasTheKeysGivesThemBack)
{
    clickAt ({ 830, 265 });
    clickAt ({ 625, 261 });
    ASSERT_NE (nameField(), nullptr);
    EXPECT_TRUE (eventually ([this] { return ! host->hasFocus(); }));
    editor.reset();
    EXPECT_TRUE (hostHasFocus());
}

INSTANTIATE_TEST_SUITE_P (Turns, EditorInHostWindow, ::testing::ValuesIn (kTurns),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
