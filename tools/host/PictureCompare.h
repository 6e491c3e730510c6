#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ostream>

// Two pictures of an editor compared region by region. A pixel of one picture matches when the
// other has a pixel of its colour (no channel more than the threshold apart) within the region's
// reach; a pixel differs when it matches in neither direction's search. A reach of 0 compares
// drawings that both platforms rasterise alike (knobs, faders, LEDs) pixel for pixel; a reach of
// a pixel or two compares texts, whose glyph edges each platform's font rasteriser places and
// shades its own way, while another digit still leaves whole strokes without a match.
namespace halvane2host
{

struct PictureRegion
{
    juce::String name;
    juce::Rectangle<int> area;
    int reach = 0;
};

// Reads "name=x,y,w,h" or "name=x,y,w,h~reach" (pixels).
bool parseRegion (const juce::String& text, PictureRegion& region);

struct RegionDifference
{
    int differing = 0, pixels = 0;
};

// The differing pixels of one region; the region is clipped to both pictures.
RegionDifference compareRegion (const juce::Image& a, const juce::Image& b, const PictureRegion& region,
                                int threshold);

// compare-pictures a.png b.png [--threshold 40] [--max-share 0.005] name=x,y,w,h[~reach]...
// Prints a line for each region; returns 0 when no region has more than max-share of its pixels
// differing, 1 when one has (or a picture is missing or the sizes differ), 2 on bad arguments.
int comparePictures (const juce::StringArray& args, std::ostream& out);

} // namespace halvane2host
