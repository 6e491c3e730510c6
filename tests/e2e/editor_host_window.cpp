// Each build's editor opened by the project's host in a real window, as a person sees it: the
// host automates a parameter, resizes the window, closes and reopens the editor, and an outside
// tool takes a screenshot at every stage.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
struct Build
{
    const char* name;
    const char* path;
};
const Build kBuilds[] = { { "vst3", HALVANE2_VST3_PATH }, { "vst2", HALVANE2_VST2_PATH } };

struct HostRun
{
    int exitCode = -1;
    juce::StringArray lines;
};

HostRun runHost (const juce::StringArray& args)
{
    juce::StringArray command { HALVANE2_HOST };
    command.addArray (args);
    juce::ChildProcess process;
    HostRun run;
    if (! process.start (command))
        return run;
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    run.lines.addLines (output);
    return run;
}

juce::String stageSize (const HostRun& run, const juce::String& stage)
{
    for (auto& line : run.lines)
        if (line.startsWith ("stage " + stage + ": editor "))
            return line.fromLastOccurrenceOf (" ", false, false);
    return "missing";
}

juce::File pictures() { return juce::File (HALVANE2_PICTURES_DIR); }

bool isRed (juce::Colour c) { return c.getRed() > 120 && c.getGreen() < 60 && c.getBlue() < 60; }

class EditorInHost : public ::testing::TestWithParam<Build>
{
};

TEST_P (EditorInHost, OpensDrawsFollowsTheHostResizesAtThreeToOneAndReopens)
{
    const auto& build = GetParam();
    ASSERT_TRUE (juce::File (HALVANE2_IMPORT).existsAsFile()) << "ImageMagick's import is needed (scripts/setup.sh)";
    pictures().createDirectory();
    const auto state = juce::File::createTempFile (".bin");
    const auto shot = juce::String (HALVANE2_IMPORT) + " -window root -crop {width}x{height}+0+0 "
                    + pictures().getChildFile (juce::String ("host-") + build.name + "-{stage}.png").getFullPathName();

    const auto run = runHost ({ "editor", build.path, "--set", "6=1", "--automate", "2=0.12345",
                                "--size", "1200x400", "--size", "1300x300", "--size", "3000x1000", "--size", "100x100",
                                "--size", "1350x450", "--reopen", "--hold", "0.8", "--shot-command", shot,
                                "--output", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.lines.joinIntoString ("\n");

    EXPECT_EQ (stageSize (run, "open"), "900x300");
    // The editor shows the host's value and leaves it as the host set it.
    EXPECT_TRUE (run.lines.contains ("  parameter 2: 0.12345 (13.10)")) << run.lines.joinIntoString ("\n");
    // Whatever the host asks for, the editor takes the largest 3:1 panel within 450 x 150 to
    // 1800 x 600 that fits, and the host's window follows it.
    EXPECT_EQ (stageSize (run, "size-1200x400"), "1200x400");
    EXPECT_EQ (stageSize (run, "size-1300x300"), "900x300");
    EXPECT_EQ (stageSize (run, "size-3000x1000"), "1800x600");
    EXPECT_EQ (stageSize (run, "size-100x100"), "450x150");
    EXPECT_EQ (stageSize (run, "size-1350x450"), "1350x450");
    EXPECT_EQ (stageSize (run, "reopen"), "1350x450");
    EXPECT_TRUE (run.lines.contains ("closed"));
    for (auto& line : run.lines)
        EXPECT_FALSE (line.contains ("shot command failed")) << line;

    // The screenshots show the plug-in's own drawing at the size reported.
    const struct
    {
        const char* stage;
        int width;
        juce::Point<float> litLed; // Diffusion's HIGH LED, in layout units
    } shots[] = { { "open", 900, { 46.1f, 3.45f } }, { "size-100x100", 450, { 46.1f, 3.45f } },
                  { "size-3000x1000", 1800, { 46.1f, 3.45f } }, { "reopen", 1350, { 46.1f, 3.45f } } };
    for (auto& s : shots)
    {
        const auto file = pictures().getChildFile (juce::String ("host-") + build.name + "-" + s.stage + ".png");
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << file.getFullPathName();
        EXPECT_EQ (image.getWidth(), s.width) << s.stage;
        EXPECT_EQ (image.getHeight(), s.width / 3) << s.stage;
        const float u = (float) s.width * 0.01f;
        EXPECT_TRUE (isRed (image.getPixelAt ((int) ((s.litLed.x + 0.5f) * u), (int) ((s.litLed.y + 0.5f) * u))))
            << build.name << " " << s.stage;
        // The Pre-Delay read-out, drawn in red.
        int red = 0;
        for (int y = (int) (4 * u); y < (int) (9 * u); ++y)
            for (int x = (int) (3 * u); x < (int) (13 * u); ++x)
                red += isRed (image.getPixelAt (x, y)) ? 1 : 0;
        EXPECT_GT (red, 10) << build.name << " " << s.stage;
    }

    // The size chosen in the window comes back with the state.
    const auto again = runHost ({ "editor", build.path, "--state", state.getFullPathName(), "--hold", "0.3" });
    ASSERT_EQ (again.exitCode, 0) << again.lines.joinIntoString ("\n");
    EXPECT_EQ (stageSize (again, "open"), "1350x450");
    state.deleteFile();
}

// Clicks and keys from the window system, as a person gives them: after a click on the panel or
// on a switch, Return and space are the host's, and nothing on the panel takes them (a focused
// hot spot would open the about overlay over everything).
TEST_P (EditorInHost, KeysAfterAClickStayWithTheHost)
{
    const auto& build = GetParam();
    ASSERT_TRUE (juce::File (HALVANE2_XDOTOOL).existsAsFile()) << "xdotool is needed (scripts/setup.sh)";
    pictures().createDirectory();
    const auto picture = pictures().getChildFile (juce::String ("host-") + build.name + "-keys.png");
    picture.deleteFile();

    // Diffusion at 0.9, between Low and Med: the click steps it to Med, not past it.
    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { HALVANE2_HOST, "editor", build.path, "--set", "6=0.45", "--hold", "5" }));
    const auto run = [] (const juce::StringArray& command)
    {
        juce::ChildProcess p;
        return p.start (command) && p.waitForProcessToFinish (10000) && p.getExitCode() == 0;
    };
    juce::Thread::sleep (2000); // the window is up and drawn
    const juce::String xdotool (HALVANE2_XDOTOOL);
    for (auto at : { "120 285", "454 52" }) // the bare panel at 900 x 300, the Diffusion switch
    {
        EXPECT_TRUE (run (juce::StringArray::fromTokens (xdotool + " mousemove " + at + " click 1", false)));
        juce::Thread::sleep (300);
        EXPECT_TRUE (run ({ xdotool, "key", "Return", "space" }));
        juce::Thread::sleep (300);
    }
    juce::Thread::sleep (400);
    EXPECT_TRUE (run ({ HALVANE2_IMPORT, "-window", "root", "-crop", "900x300+0+0", picture.getFullPathName() }));
    host.waitForProcessToFinish (20000);

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid()) << picture.getFullPathName();
    // No overlay dims the panel: the Pre-Delay read-out is still bright red.
    int red = 0;
    for (int y = 36; y < 81; ++y)
        for (int x = 27; x < 117; ++x)
            red += isRed (image.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_GT (red, 10) << build.name;
    // Diffusion's MED LED (46.1 u, 5.35 u) is lit, LOW and HIGH are not.
    const auto led = [&] (float y) { return isRed (image.getPixelAt (419, (int) (y * 9.0f + 4.5f))); };
    EXPECT_FALSE (led (7.25f)) << build.name;
    EXPECT_TRUE (led (5.35f)) << build.name;
    EXPECT_FALSE (led (3.45f)) << build.name;
}

INSTANTIATE_TEST_SUITE_P (Builds, EditorInHost, ::testing::ValuesIn (kBuilds),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
