/*
 * Compares two image files for the compare-pictures command. comparePictures reads the two file
 * names at args[1] and args[2], then options and regions from index 3 on. It loads both pictures
 * relative to the working directory and requires equal sizes. For each region, compareRegion
 * counts the pixels that near judges too far apart. A region passes when it has at least one pixel
 * and its differing count stays within maxShare of its pixels.
 */
#include "PictureCompare.h"

#include <cstdlib>

namespace halvane2host
{
namespace
{
// Only red, green and blue are compared, so alpha is ignored; with threshold 40, reds of 100 and
// 141 differ by 41 and are not near.
bool near (juce::Colour a, juce::Colour b, int threshold)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= threshold
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= threshold
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= threshold;
}
} // namespace

bool parseRegion (const juce::String& text, PictureRegion& region)
{
    region.name = text.upToFirstOccurrenceOf ("=", false, false);
    const auto numbers = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("=", false, false), ",", "");
    if (region.name.isEmpty() || numbers.size() != 4)
        return false;
    // Digits only, so a minus sign is refused and no offset or size can be negative.
    for (auto& n : numbers)
        if (n.isEmpty() || ! n.containsOnly ("0123456789"))
            return false;
    region.area = { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(),
                    numbers[3].getIntValue() };
    // A zero width or height fails here, so "knob=10,20,0,5" is bad input.
    return ! region.area.isEmpty();
}

RegionDifference compareRegion (const juce::Image& a, const juce::Image& b, const PictureRegion& region,
                                int threshold)
{
    RegionDifference d;
    // A region lying wholly outside the pictures clips to nothing and yields zero pixels, which
    // comparePictures counts as a failing region.
    const auto area = region.area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            ++d.pixels;
            if (! near (da.getPixelColour (x, y), db.getPixelColour (x, y), threshold))
                ++d.differing;
        }
    return d;
}

int comparePictures (const juce::StringArray& args, std::ostream& out)
{
    if (args.size() < 4)
        return 2;

    int threshold = 40;
    double maxShare = 0.005;
    juce::Array<PictureRegion> regions;
    for (int i = 3; i < args.size(); ++i)
    {
        // A trailing "--threshold" or "--max-share" with no value falls to the else branch and is
        // read as a region, which has no "=" and four numbers and so fails.
        if (args[i] == "--threshold" && i + 1 < args.size())
            threshold = args[++i].getIntValue();
        else if (args[i] == "--max-share" && i + 1 < args.size())
            maxShare = args[++i].getDoubleValue();
        else
        {
            PictureRegion region;
            if (! parseRegion (args[i], region))
                return 2;
            regions.add (region);
        }
    }
    if (regions.isEmpty())
        return 2;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto a = juce::ImageFileFormat::loadFrom (cwd.getChildFile (args[1]));
    const auto b = juce::ImageFileFormat::loadFrom (cwd.getChildFile (args[2]));
    if (! a.isValid() || ! b.isValid())
    {
        // When both fail to load, the first name is reported.
        out << "cannot read " << (a.isValid() ? args[2] : args[1]) << "\n";
        return 1;
    }
    if (a.getBounds() != b.getBounds())
    {
        out << "sizes differ: " << a.getWidth() << "x" << a.getHeight() << " and " << b.getWidth() << "x"
            << b.getHeight() << "\n";
        return 1;
    }

    bool same = true;
    for (auto& region : regions)
    {
        const auto d = compareRegion (a, b, region, threshold);
        // With maxShare 0.005 and a 100x40 region of 4000 pixels, up to 20 differing pixels pass
        // and 21 fail.
        const bool ok = d.pixels > 0 && d.differing <= maxShare * d.pixels;
        // Later regions are still compared and printed after one fails.
        same = same && ok;
        out << (ok ? "same " : "DIFFERENT ") << region.name << ": " << d.differing << " of " << d.pixels
            << " pixels differ\n";
    }
    return same ? 0 : 1;
}

} // namespace halvane2host
