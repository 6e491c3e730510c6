#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ostream>

// Two pictures of an editor compared region by region, pixel for pixel: a pixel differs when one
// of its channels differs by more than the threshold. Both platforms draw the editor's controls
// with JUCE's own renderer, so the same state gives the same pixels.
namespace halvane2host
{

struct PictureRegion
{
    juce::String name;
    juce::Rectangle<int> area;
};

// Reads "name=x,y,w,h" (pixels).
bool parseRegion (const juce::String& text, PictureRegion& region);

struct RegionDifference
{
    int differing = 0, pixels = 0;
};

// The differing pixels of one region; the region is clipped to both pictures.
RegionDifference compareRegion (const juce::Image& a, const juce::Image& b, const PictureRegion& region,
                                int threshold);

// compare-pictures a.png b.png [--threshold 40] [--max-share 0.005] name=x,y,w,h...
// Prints a line for each region; returns 0 when no region has more than max-share of its pixels
// differing, 1 when one has (or a picture is missing or the sizes differ), 2 on bad arguments.
int comparePictures (const juce::StringArray& args, std::ostream& out);

} // namespace halvane2host
