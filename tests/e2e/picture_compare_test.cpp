// The host's picture comparison, which the Windows check trusts to tell a frozen editor from one
// drawn as on Linux.
#include "PictureCompare.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using halvane2host::comparePictures;

// A 90 x 30 panel: grey, a white "knob" square at (10, 10) and a red "LED" at (60, 10).
juce::Image panel (juce::Point<int> knobDot = { 12, 12 }, juce::Colour led = juce::Colours::red)
{
    // An opaque RGB image cleared on creation, so every pixel starts defined before the grey fill.
    juce::Image image (juce::Image::RGB, 90, 30, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff303030));
    g.setColour (juce::Colours::white);
    g.fillRect (10, 10, 12, 12);
    g.setColour (juce::Colours::black);
    // The default dot at (12, 12) sits inside the 12 x 12 white square; moving it to (18, 18)
    // still lands inside, so only the knob region changes.
    g.fillRect (knobDot.x, knobDot.y, 3, 3);
    g.setColour (led);
    g.fillRect (60, 10, 6, 6);
    return image;
}

struct Run
{
    int result;
    std::string out;
};

// Writes both images as PNGs into a fresh temporary folder and calls comparePictures with the
// command name first, the two paths, then the options, so the test runs the same argument parsing
// as the host's command line.
Run compare (const juce::Image& a, const juce::Image& b, juce::StringArray options)
{
    const auto folder = juce::File::createTempFile ("pictures");
    folder.createDirectory();
    const auto fa = folder.getChildFile ("a.png"), fb = folder.getChildFile ("b.png");
    // The stream lives only inside each iteration, so each PNG is closed before comparePictures
    // reads it.
    for (auto [image, file] : { std::pair { &a, fa }, std::pair { &b, fb } })
    {
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (*image, stream);
    }
    juce::StringArray args { "compare-pictures", fa.getFullPathName(), fb.getFullPathName() };
    args.addArray (options);
    std::ostringstream out;
    const int result = comparePictures (args, out);
    // The folder is removed before returning; the captured text and exit code are all the caller
    // sees.
    folder.deleteRecursively();
    return { result, out.str() };
}

// These rectangles match the knob square and the LED drawn by panel.
const juce::StringArray regions { "knob=10,10,12,12", "led=60,10,6,6" };

TEST (ComparePictures, FindsTheRegionThatDiffersAndOnlyThat)
{
    // Each case gives the expected exit code and whether the output should report each region as
    // the same.
    const struct
    {
        const char* what;
        juce::Image other;
        int result;
        bool knobSame, ledSame;
    } cases[] = {
        { "the same panel", panel(), 0, true, true },
        { "the knob's dot moved", panel ({ 18, 18 }), 1, false, true },
        { "the LED dark", panel ({ 12, 12 }, juce::Colour (0xff202020)), 1, true, false },
        { "the LED's red 30 steps off, within the threshold", panel ({ 12, 12 }, juce::Colour (0xffe10000)), 0, true, true },
    };
    for (auto& c : cases)
    {
        const auto run = compare (panel(), c.other, regions);
        EXPECT_EQ (run.result, c.result) << c.what << "\n" << run.out;
        EXPECT_EQ (run.out.find ("same knob:") != std::string::npos, c.knobSame) << c.what << "\n" << run.out;
        EXPECT_EQ (run.out.find ("same led:") != std::string::npos, c.ledSame) << c.what << "\n" << run.out;
    }
}

TEST (ComparePictures, AShareOfDifferingPixelsIsAllowedOnlyWhenAsked)
{
    // The dot's 9 pixels move: 18 of the knob region's 144 differ (12.5 %).
    EXPECT_EQ (compare (panel(), panel ({ 18, 18 }), { "--max-share", "0.12", "knob=10,10,12,12" }).result, 1);
    EXPECT_EQ (compare (panel(), panel ({ 18, 18 }), { "--max-share", "0.13", "knob=10,10,12,12" }).result, 0);
}

TEST (ComparePictures, RefusesWhatItCannotCompare)
{
    // A doubled size gives 1, a difference, and not 2, which these checks expect for a malformed
    // region and for no region at all: no '=', three numbers, a non-number, an empty name, a zero
    // width.
    EXPECT_EQ (compare (panel(), panel().rescaled (180, 60), regions).result, 1) << "pictures of two sizes";
    for (const char* bad : { "knob", "knob=1,2,3", "knob=1,2,3,x", "=1,2,3,4", "knob=1,2,0,4" })
        EXPECT_EQ (compare (panel(), panel(), { bad }).result, 2) << bad;
    EXPECT_EQ (compare (panel(), panel(), {}).result, 2) << "no region";
}
} // namespace
