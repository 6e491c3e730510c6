#pragma once

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace juce
{
// JUCE's own step of its message loop (what runDispatchLoopUntil runs, which this build leaves out).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace uitest
{
// Delivers the messages JUCE has posted to itself so far (a text editor's Return, for one).
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// One thing drawn: a filled rectangle, path or one-pixel line, or a glyph, in device coordinates
// with the colour it was drawn in (opacity applied).
struct DrawnItem
{
    enum Kind
    {
        rect,
        path,
        line,
        glyph
    };

    Kind kind;
    juce::Rectangle<float> bounds; // a line's start and end as its two corners; a glyph's origin
    juce::Colour colour;
    float fontHeight = 0.0f;
    juce::String typefaceName;
};

// A graphics context that draws nothing and keeps a list of what it was asked to draw, so that
// geometry can be checked exactly rather than through pixels. Only translations are followed.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingContext (juce::Rectangle<int> area) { states.push_back ({ {}, area.toFloat(), {}, 1.0f, {} }); }

    std::vector<DrawnItem> items;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { state().origin += o.toFloat(); }
    void addTransform (const juce::AffineTransform& t) override { state().origin += juce::Point<float> (t.getTranslationX(), t.getTranslationY()); }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        state().clip = state().clip.getIntersection (r.toFloat() + state().origin);
        return ! isClipEmpty();
    }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return clipToRectangle (r.getBounds()); }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        state().clip = state().clip.getIntersection (p.getBoundsTransformed (t) + state().origin);
    }
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return state().clip.intersects (r.toFloat() + state().origin); }
    juce::Rectangle<int> getClipBounds() const override { return (states.back().clip - states.back().origin).getSmallestIntegerContainer(); }
    bool isClipEmpty() const override { return states.back().clip.isEmpty(); }
    void saveState() override { states.push_back (states.back()); }
    void restoreState() override
    {
        if (states.size() > 1)
            states.pop_back();
    }
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }
    void setFill (const juce::FillType& f) override { state().fill = f; }
    void setOpacity (float o) override { state().opacity = o; }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& r, bool) override { add (DrawnItem::rect, r.toFloat()); }
    void fillRect (const juce::Rectangle<float>& r) override { add (DrawnItem::rect, r); }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (auto& r : list)
            add (DrawnItem::rect, r);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { add (DrawnItem::path, p.getBoundsTransformed (t)); }
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        add (DrawnItem::rect, image.getBounds().toFloat().transformedBy (t));
    }
    void drawLine (const juce::Line<float>& l) override
    {
        add (DrawnItem::line, juce::Rectangle<float>::leftTopRightBottom (l.getStartX(), l.getStartY(), l.getEndX(), l.getEndY()));
    }
    void setFont (const juce::Font& f) override { state().font = f; }
    const juce::Font& getFont() override { return state().font; }
    void drawGlyph (int, const juce::AffineTransform& t) override
    {
        add (DrawnItem::glyph, { t.getTranslationX(), t.getTranslationY(), 0.0f, 0.0f });
        items.back().fontHeight = state().font.getHeight();
        items.back().typefaceName = state().font.getTypefacePtr()->getName();
    }

private:
    struct State
    {
        juce::Point<float> origin;
        juce::Rectangle<float> clip;
        juce::FillType fill;
        float opacity;
        juce::Font font;
    };
    std::vector<State> states;

    State& state() { return states.back(); }

    void add (DrawnItem::Kind kind, juce::Rectangle<float> bounds)
    {
        const auto colour = state().fill.colour.withMultipliedAlpha (state().opacity);
        items.push_back ({ kind, bounds + state().origin, colour, 0.0f, {} });
    }
};

// Draws with a Graphics on a recording context and gives what was drawn.
template <typename Draw>
std::vector<DrawnItem> record (Draw&& draw, juce::Rectangle<int> area = { 0, 0, 4000, 4000 })
{
    RecordingContext context (area);
    juce::Graphics g (context);
    draw (g);
    return context.items;
}

inline void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 0.01f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << actual.toString() << " vs " << expected.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << actual.toString() << " vs " << expected.toString();
}

// Renders a component as a person would see it and writes it to build/pictures/<name>.png.
inline juce::Image savePicture (juce::Component& component, const juce::String& name)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const juce::File folder (HALVANE2_PICTURES_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return image;
}

// The editor's part in an overlay's life: a 3:1 parent showing the panel artwork, over which the
// overlay lies at (0, 0, width, width / 3 truncated).
template <typename Overlay>
struct EditorStandIn : juce::Component
{
    template <typename... Args>
    explicit EditorStandIn (int width, Args&&... args) : overlay (std::forward<Args> (args)...)
    {
        setSize (width, (int) (width * 0.3333333333));
        overlay.setBounds (getLocalBounds());
        addAndMakeVisible (overlay);
    }

    void paint (juce::Graphics& g) override
    {
        if (artwork == nullptr)
            artwork = juce::Drawable::createFromImageData (BinaryData::bg_svg, (size_t) BinaryData::bg_svgSize);
        if (artwork != nullptr)
            artwork->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    Overlay overlay;
    std::unique_ptr<juce::Drawable> artwork;
};

// Sets a look-and-feel as JUCE's default for one scope, as the editor does, and puts JUCE's own back.
class ScopedDefaultLookAndFeel
{
public:
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel) { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~ScopedDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};
// Puts a component in a window of its own on the (virtual) display, so that mouse events reach it
// through JUCE's peer as a person's clicks do.
class DesktopWindow
{
public:
    explicit DesktopWindow (juce::Component& c) : component (c)
    {
        // Right of every screen, where no window of a test running beside this one overlaps it
        // and, closing, makes it repaint (tests check what is and is not repainted).
        const auto screens = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        component.setTopLeftPosition (screens.getRight() + 16, 0);
        component.addToDesktop (0);
        component.setVisible (true);
    }
    ~DesktopWindow() { component.removeFromDesktop(); }

    // A press at one point and a release at another (the same by default), in the window's
    // coordinates. Each gesture is a second apart, so two are never taken for a double click.
    void click (juce::Point<float> down, std::optional<juce::Point<float>> up = {})
    {
        const auto release = up.value_or (down);
        send (down, {});
        send (down, juce::ModifierKeys::leftButtonModifier);
        if (release != down)
            send (release, juce::ModifierKeys::leftButtonModifier);
        send (release, {});
    }
    void clickIn (juce::Rectangle<int> area) { click (area.getCentre().toFloat()); }

    // Half a click: the button held down until release.
    void press (juce::Point<float> at)
    {
        send (at, {});
        send (at, juce::ModifierKeys::leftButtonModifier);
    }
    void release (juce::Point<float> at) { send (at, {}); }

    juce::Component& component;

private:
    juce::int64 time = juce::Time::currentTimeMillis();

    void send (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        time += 1000;
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
};
} // namespace uitest
