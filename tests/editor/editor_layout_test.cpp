// The editor's size, the layout of its controls and its overlays.
#include "EditorTestSupport.h"

#include <vector>

namespace
{
using namespace halvane2test;

struct Bounds
{
    int id, x, y, w, h;
};

TEST_F (EditorTest, ControlsLieOnTheirTruncatedLayoutUnits)
{
    const struct
    {
        int width;
        std::vector<Bounds> expected;
    } cases[] = {
        { 900,
          { { 0, 171, 27, 63, 63 }, { 1, 171, 117, 63, 63 }, { 2, 171, 207, 63, 63 },
            { 7, 612, 42, 45, 169 }, { 8, 686, 42, 45, 169 },
            { 6, 436, 34, 36, 36 }, { 3, 396, 126, 36, 36 }, { 4, 436, 126, 36, 36 }, { 5, 436, 225, 36, 36 },
            { 9, 623, 252, 22, 22 }, { 10, 697, 252, 22, 22 }, { 13, 774, 243, 126, 45 }, { 12, 774, 0, 126, 45 } } },
        // u = 4.5: products are truncated, not rounded.
        { 450, { { 0, 85, 13, 31, 31 }, { 7, 306, 21, 22, 84 }, { 9, 311, 126, 11, 11 } } },
        { 1800, { { 0, 342, 54, 126, 126 }, { 8, 1372, 85, 90, 338 }, { 12, 1548, 0, 252, 90 } } },
    };

    auto& e = openEditor();
    for (auto& c : cases)
    {
        e.setSize (c.width, c.width / 3);
        EXPECT_FLOAT_EQ (e.layoutUnit, (float) c.width * 0.01f);
        for (auto& b : c.expected)
        {
            auto* component = child (b.id);
            ASSERT_NE (component, nullptr) << b.id;
            EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (b.x, b.y, b.w, b.h)) << "id " << b.id << " at " << c.width;
        }
        EXPECT_EQ (e.resizer->getBounds(), juce::Rectangle<int> (c.width - 12, c.width / 3 - 12, 12, 12));
        EXPECT_EQ (processor.getUiSize().width, c.width);
        EXPECT_EQ (processor.getUiSize().height, c.width / 3);
    }

    // The sliders are sliders of the range 0 to 1 in steps of 0.001; the buttons are invisible.
    for (int id : { 0, 1, 2, 7, 8 })
    {
        auto* slider = dynamic_cast<juce::Slider*> (child (id));
        ASSERT_NE (slider, nullptr) << id;
        EXPECT_EQ (slider->getRange(), juce::Range<double> (0.0, 1.0));
        EXPECT_EQ (slider->getInterval(), 0.001);
    }
    for (int id : { 3, 4, 5, 6, 9, 10, 12, 13 })
        EXPECT_EQ (child (id)->getAlpha(), 0.0f) << id;
}

TEST_F (EditorTest, OpensAtTheStoredSizeOrAtTheDefaultForOneItCouldNotHaveTaken)
{
    const struct
    {
        int storedWidth, storedHeight, width, height;
    } cases[] = {
        { 900, 300, 900, 300 },   { 450, 150, 450, 150 },  { 1800, 600, 1800, 600 }, { 1201, 400, 1201, 400 },
        { 0, 0, 900, 300 },       { 449, 150, 900, 300 },  { 1801, 600, 900, 300 },  { 1800, 601, 900, 300 },
        { -900, -300, 900, 300 }, { 1800, 150, 900, 300 }, { 450, 600, 900, 300 },
    };

    for (auto& c : cases)
    {
        processor.setUiSize (c.storedWidth, c.storedHeight);
        auto& e = openEditor();
        EXPECT_EQ (e.getWidth(), c.width) << c.storedWidth << " x " << c.storedHeight;
        EXPECT_EQ (e.getHeight(), c.height) << c.storedWidth << " x " << c.storedHeight;
        EXPECT_EQ (processor.getUiSize().width, c.width);
        EXPECT_EQ (processor.getUiSize().height, c.height);
    }
}

TEST_F (EditorTest, TheChosenSizeComesBackAfterAStateRoundTrip)
{
    openEditor().setSize (1350, 450);
    closeEditor();
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    CountingProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> e (restored.createEditor());
    EXPECT_EQ (e->getBounds(), juce::Rectangle<int> (0, 0, 1350, 450));
}

TEST_F (EditorTest, TheHandleAndTheHostAreHeldToThreeToOneWithinTheLimits)
{
    auto& e = openEditor();
    ASSERT_EQ (e.getConstrainer(), &e.constrainer);

    const struct
    {
        juce::Rectangle<int> asked, given;
    } cases[] = {
        { { 0, 0, 1200, 400 }, { 0, 0, 1200, 400 } },
        { { 0, 0, 3000, 1000 }, { 0, 0, 1800, 600 } },
        { { 0, 0, 100, 30 }, { 0, 0, 450, 150 } },
    };
    for (auto& c : cases)
    {
        e.constrainer.setBoundsForComponent (&e, c.asked, false, false, true, true);
        EXPECT_EQ (e.getBounds().withPosition (0, 0), c.given) << c.asked.toString();
    }
    // A size set from outside the handle, as a host sizing its window does, becomes the
    // largest panel within the limits that fits in it.
    const struct
    {
        int width, height, fittedWidth, fittedHeight;
    } imposed[] = {
        { 1300, 300, 900, 300 }, { 1000, 1000, 1000, 333 }, { 3000, 1000, 1800, 600 }, { 100, 100, 450, 150 }, { 0, 0, 450, 150 },
    };
    for (auto& c : imposed)
    {
        e.setSize (c.width, c.height);
        EXPECT_EQ (e.getWidth(), c.fittedWidth) << c.width << " x " << c.height;
        EXPECT_EQ (e.getHeight(), c.fittedHeight) << c.width << " x " << c.height;
        EXPECT_EQ (processor.getUiSize().width, c.fittedWidth);
        EXPECT_EQ (processor.getUiSize().height, c.fittedHeight);
        EXPECT_EQ (e.preDelayKnob->getWidth(), (int) (7.0f * (float) (c.fittedWidth * 0.01)));
    }

    // A drag that pulls only one way still keeps the ratio.
    e.constrainer.setBoundsForComponent (&e, { 0, 0, 1500, 300 }, false, false, false, true);
    EXPECT_EQ (e.getWidth(), 3 * e.getHeight());
}

TEST_F (EditorTest, OverlaysOpenOverThePanelOnePixelShortAndKeepTheirBounds)
{
    const struct
    {
        int id, width, overlayHeight;
    } cases[] = {
        { Halvane2AudioProcessorEditor::kPresetsButtonId, 900, 299 },
        { Halvane2AudioProcessorEditor::kAboutButtonId, 900, 299 },
        { Halvane2AudioProcessorEditor::kPresetsButtonId, 450, 149 },
        { Halvane2AudioProcessorEditor::kAboutButtonId, 1800, 599 },
    };

    for (auto& c : cases)
    {
        auto& e = openEditor();
        e.setSize (c.width, c.width / 3);
        auto* button = dynamic_cast<juce::Button*> (child (c.id));
        const auto overlay = [&]() -> juce::Component*
        {
            if (c.id == Halvane2AudioProcessorEditor::kPresetsButtonId)
                return e.presetsView.get();
            return e.aboutSplash.get();
        };
        ASSERT_EQ (overlay(), nullptr);

        button->triggerClick();
        runMessageLoop (100, [&] { return overlay() != nullptr; });
        juce::Component::SafePointer<juce::Component> first (overlay());
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.overlayHeight));
        EXPECT_EQ (first->getParentComponent(), &e);
        EXPECT_TRUE (first->isAlwaysOnTop());
        EXPECT_EQ (e.getChildren().getLast(), first.getComponent()); // above every control

        // A resize while it shows leaves it where it opened.
        e.setSize (c.width == 1800 ? 1500 : 1200, c.width == 1800 ? 500 : 400);
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.overlayHeight));

        // The hot spot again hides it and keeps the object.
        e.buttonClicked (button);
        EXPECT_EQ (first->getParentComponent(), nullptr);
        EXPECT_EQ (overlay(), first.getComponent());

        // And once more opens a new one at the current size; the old object is deleted.
        e.buttonClicked (button);
        EXPECT_EQ (first, nullptr);
        ASSERT_NE (overlay(), nullptr);
        EXPECT_EQ (overlay()->getBounds(), juce::Rectangle<int> (0, 0, e.getWidth(), (int) (e.getWidth() * 0.3333333333)));
        closeEditor();
    }
}

TEST_F (EditorTest, TheLookAndFeelIsTheDefaultWhileTheEditorLivesAndNotAfter)
{
    auto& e = openEditor();
    const auto* own = &e.customLookAndFeel;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), own);
    EXPECT_EQ (&e.preDelayKnob->getLookAndFeel(), &e.customLookAndFeel);

    // A second editor takes the default; closing it leaves the first one its own look.
    CountingProcessor other;
    std::unique_ptr<Halvane2AudioProcessorEditor> second (dynamic_cast<Halvane2AudioProcessorEditor*> (other.createEditor()));
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->customLookAndFeel);
    second.reset();
    EXPECT_EQ (&e.preDelayKnob->getLookAndFeel(), &e.customLookAndFeel);

    closeEditor();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), own);
}
} // namespace

namespace
{
// Stands in for a format layer between the host's window and the editor: while it sizes the
// editor for the host it ignores the editor's own changes (as JUCE's VST3 and VST2 layers do),
// and every change it hears of afterwards is a size it would ask the host's window to take.
class FormatLayer : public juce::Component
{
public:
    void hostResizes (int width, int height)
    {
        const juce::ScopedValueSetter<bool> sizing (sizingForHost, true);
        setSize (width, height);
        if (auto* e = getChildComponent (0))
            e->setBounds (getLocalBounds());
    }
    void childBoundsChanged (juce::Component* child) override
    {
        if (! sizingForHost)
            askedOfHost.push_back (child->getBounds().withPosition (0, 0));
    }
    bool sizingForHost = false;
    std::vector<juce::Rectangle<int>> askedOfHost;
};
} // namespace

TEST_F (EditorTest, AHostSizeTheEditorRefusesIsAnsweredWithTheSizeItTookOnceTheHostsCallIsOver)
{
    auto& e = openEditor();
    FormatLayer layer;
    layer.setSize (e.getWidth(), e.getHeight());
    e.removeFromDesktop();
    layer.addAndMakeVisible (e);

    const struct
    {
        int width, height;
        std::vector<juce::Rectangle<int>> asked;
    } cases[] = {
        { 1000, 700, { { 0, 0, 1000, 333 } } }, // the frame pulled off the ratio
        { 1200, 400, {} },                      // a size the editor takes as it is
        { 3000, 1000, { { 0, 0, 1800, 600 } } },
    };
    for (auto& c : cases)
    {
        layer.askedOfHost.clear();
        layer.hostResizes (c.width, c.height);
        EXPECT_TRUE (layer.askedOfHost.empty()) << "told during the host's own call";
        runMessageLoop (50);
        EXPECT_EQ (layer.askedOfHost, c.asked) << c.width << " x " << c.height;
    }

    layer.removeChildComponent (&e);
}

namespace
{
// A host whose frame takes no size the editor asks for: it answers each with the size it asked
// for itself, again off the 3:1 ratio.
class RefusingLayer : public FormatLayer
{
public:
    void childBoundsChanged (juce::Component* child) override
    {
        if (sizingForHost)
            return;
        askedOfHost.push_back (child->getBounds().withPosition (0, 0));
        // Gives up after a while, so that an editor that asks without end fails rather than hangs.
        if (askedOfHost.size() < 20)
            hostResizes (refusedWidth, refusedHeight);
    }
    int refusedWidth = 0, refusedHeight = 0;
};
} // namespace

TEST_F (EditorTest, AHostThatRefusesEverySizeIsAskedOnceForEachFittedSize)
{
    auto& e = openEditor();
    RefusingLayer layer;
    layer.setSize (e.getWidth(), e.getHeight());
    e.removeFromDesktop();
    layer.addAndMakeVisible (e);

    const struct
    {
        int width, height;
        std::vector<juce::Rectangle<int>> asked;
    } rounds[] = {
        { 1000, 700, { { 0, 0, 1000, 333 } } },
        { 1000, 700, {} },                       // the same refusal fits the same way: told already
        { 1200, 400, {} },                       // taken as it is
        { 1000, 700, { { 0, 0, 1000, 333 } } },  // after a size was taken, the fitted one is news again
        { 1500, 900, { { 0, 0, 1500, 500 } } },
    };
    for (auto& r : rounds)
    {
        layer.askedOfHost.clear();
        layer.refusedWidth = r.width;
        layer.refusedHeight = r.height;
        layer.hostResizes (r.width, r.height);
        runMessageLoop (200);
        EXPECT_EQ (layer.askedOfHost, r.asked) << r.width << " x " << r.height;
    }

    layer.removeChildComponent (&e);
}
