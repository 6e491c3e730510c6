#include "Halvane2AudioProcessorEditor.h"

#include "Halvane2AudioProcessor.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
// A layout number times u, truncated toward zero. Whole numbers are multiplied in single
// precision, numbers with a fraction in double precision, so every size lands on the same pixel.
int scaled (double k, float u)
{
    if (k == std::floor (k))
        return (int) ((float) k * u);
    return (int) (k * (double) u);
}

float scaledF (double k, float u) { return (float) (k * (double) u); }

const juce::Colour panel (CustomLookAndFeel::panelColour);
const juce::Colour frame (CustomLookAndFeel::frameColour);
const juce::Colour text (CustomLookAndFeel::textColour);
const juce::Colour accent (CustomLookAndFeel::accentColour);

// A size the window could have taken itself: within the limits at 3:1 (to the pixel the corner
// handle rounds to).
bool isUsableSize (int width, int height)
{
    using E = Halvane2AudioProcessorEditor;
    return width >= E::kMinWidth && width <= E::kMaxWidth && height >= E::kMinHeight && height <= E::kMaxHeight
        && std::abs (3 * height - width) <= 3;
}
} // namespace

Halvane2AudioProcessorEditor::Halvane2AudioProcessorEditor (Halvane2AudioProcessor& p)
    : zel::PluginProcessorEditor (p), audioProcessor (p)
{
    abelTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::AbelRegular_ttf, (size_t) BinaryData::AbelRegular_ttfSize);
    ledTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::led_ttf, (size_t) BinaryData::led_ttfSize);

    juce::LookAndFeel::setDefaultLookAndFeel (&customLookAndFeel);
    // Held by the editor too: with two editors open, closing one hands the default back to JUCE's
    // own look, and the other's knobs and faders must keep theirs.
    setLookAndFeel (&customLookAndFeel);

    background = juce::Drawable::createFromImageData (BinaryData::bg_svg, (size_t) BinaryData::bg_svgSize);

    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizer);

    constrainer.setSizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    constrainer.setFixedAspectRatio (3.0);
    // Hosts that resize plug-in windows themselves (VST3) are held to the same limits and ratio.
    setConstrainer (&constrainer);

    const auto makeSlider = [this] (int tag, juce::Slider::SliderStyle style)
    {
        auto slider = std::make_unique<juce::Slider>();
        addAndMakeVisible (*slider);
        slider->setComponentID (juce::String (tag));
        slider->setRange (0.0, 1.0, 0.001);
        slider->setSliderStyle (style);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setDoubleClickReturnValue (true, audioProcessor.getTaggedParameter (tag)->getDefaultValue(),
                                           juce::ModifierKeys::altModifier);
        slider->addListener (this);
        return slider;
    };
    preDelayKnob = makeSlider (kPreDelayTime, juce::Slider::RotaryHorizontalVerticalDrag);
    sizeKnob = makeSlider (kSize, juce::Slider::RotaryHorizontalVerticalDrag);
    reverbTimeKnob = makeSlider (kReverbTime, juce::Slider::RotaryHorizontalVerticalDrag);
    inputLevelFader = makeSlider (kInputLevel, juce::Slider::LinearVertical);
    outputMixFader = makeSlider (kOutputMix, juce::Slider::LinearVertical);

    const auto makeButton = [this] (int id)
    {
        auto button = std::make_unique<juce::TextButton>();
        addAndMakeVisible (*button);
        button->setComponentID (juce::String (id));
        button->setButtonText ({});
        button->setAlpha (0.0f); // takes the mouse, never drawn
        button->setClickingTogglesState (false);
        // Keys belong to the host: a focused button would click itself on Return or space.
        button->setWantsKeyboardFocus (false);
        button->addListener (this);
        return button;
    };
    switchButtons[0] = makeButton (kDiffusion);
    switchButtons[1] = makeButton (kLowContour);
    switchButtons[2] = makeButton (kHighContour);
    switchButtons[3] = makeButton (kRolloff);
    inputMuteButton = makeButton (kInputMute);
    reverbStopButton = makeButton (kReverbStop);
    presetsButton = makeButton (kPresetsButtonId);
    aboutButton = makeButton (kAboutButtonId);

    const auto stored = audioProcessor.getUiSize();
    if (isUsableSize (stored.width, stored.height))
        setSize (stored.width, stored.height);
    else
        setSize (kDefaultWidth, kDefaultHeight);

    // The first picture shows the values, not the sliders at their minimum until the first tick.
    refreshChangedParameters();
}

Halvane2AudioProcessorEditor::~Halvane2AudioProcessorEditor()
{
    // Closed in the middle of a drag: a gesture left open would keep a Touch-mode lane touched.
    if (hasProcessor())
        for (int tag = 0; tag < kNumParameters; ++tag)
            if (openGestures[(size_t) tag] > 0)
                audioProcessor.getTaggedParameter (tag)->endChangeGesture();
    openGestures = {};
    // A slider destroyed in a drag ends it once more, after this editor's members are gone.
    for (auto* slider : { preDelayKnob.get(), sizeKnob.get(), reverbTimeKnob.get(), inputLevelFader.get(), outputMixFader.get() })
        slider->removeListener (this);

    presetsView.reset();
    setLookAndFeel (nullptr);
}

std::array<Halvane2AudioProcessorEditor::Placement, 13> Halvane2AudioProcessorEditor::placements() const
{
    return { {
        { preDelayKnob.get(), 19, 3, 7, 7 },
        { sizeKnob.get(), 19, 23, 7, 7 },
        { reverbTimeKnob.get(), 19, 13, 7, 7 },
        { inputLevelFader.get(), 68, 4.75, 5, 18.8 },
        { outputMixFader.get(), 76.23, 4.75, 5, 18.8 },
        { switchButtons[0].get(), 48.5, 3.8, 4, 4 },
        { switchButtons[1].get(), 44, 14, 4, 4 },
        { switchButtons[2].get(), 48.5, 14, 4, 4 },
        { switchButtons[3].get(), 48.5, 25, 4, 4 },
        { inputMuteButton.get(), 69.25, 28, 2.5, 2.5 },
        { reverbStopButton.get(), 77.5, 28, 2.5, 2.5 },
        { presetsButton.get(), 86, 27, 14, 5 },
        { aboutButton.get(), 86, 0, 14, 5 },
    } };
}

void Halvane2AudioProcessorEditor::resized()
{
    const int width = getWidth(), height = getHeight();

    // A host that sizes the plug-in's window itself (VST2 on Linux, or a VST3 host that skips
    // the size check) gets the largest 3:1 panel within the limits that fits the size it asked
    // for; the plug-in client then tells the host the size taken.
    if (! isUsableSize (width, height))
    {
        const int fitted = juce::jlimit (kMinWidth, kMaxWidth, juce::jmin (width, 3 * height));
        const juce::Rectangle<int> fit (fitted, juce::roundToInt (fitted / 3.0));
        {
            const juce::ScopedValueSetter<bool> fitting (fittingHostSize, true);
            setSize (fit.getWidth(), fit.getHeight());
        }
        if (fit == lastAnnouncedFit)
            return;
        lastAnnouncedFit = fit;
        // A format layer that is itself sizing the editor for the host (VST3 onSize) ignores the
        // size the editor takes meanwhile, and the host's window stays at the refused size with
        // black around the panel. Told again once that call is over, the layer asks the host to
        // take the panel's size.
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<Component> (this)]
        {
            if (self != nullptr)
                if (auto* layer = self->getParentComponent())
                    layer->childBoundsChanged (self.getComponent());
        });
        return;
    }
    if (! fittingHostSize)
        lastAnnouncedFit = {};
    layoutUnit = (float) (width * 0.01);
    const float u = layoutUnit;

    if (resizer != nullptr)
        resizer->setBounds (width - 12, height - 12, 12, 12);

    if (hasProcessor())
        audioProcessor.setUiSize (width, height);

    for (auto& p : placements())
        if (p.component != nullptr)
            p.component->setBounds (scaled (p.x, u), scaled (p.y, u), scaled (p.w, u), scaled (p.h, u));
}

void Halvane2AudioProcessorEditor::refreshParameter (int tag)
{
    if (! hasProcessor())
        return;

    const float u = layoutUnit;

    switch (tag)
    {
        case kPreDelayTime:
        case kReverbTime:
        case kSize:
            repaint (scaled (3, u), scaled (4, u), scaled (10, u), scaled (25, u)); // the value texts
            updateSlider (tag);
            break;
        case kInputLevel:
        case kOutputMix:
            updateSlider (tag);
            break;
        default:
            repaint(); // LED rows and toggle discs are the editor's own drawing
            break;
    }
}

void Halvane2AudioProcessorEditor::updateSlider (int tag)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (findChildWithID (juce::String (tag))))
    {
        // Shown on the slider's 0.001 step, never written back: the value came from the host, a
        // preset or a state, and the host would take a write for the user touching the control.
        slider->setValue ((double) audioProcessor.getTaggedParameterNormalised (tag), juce::dontSendNotification);
        slider->repaint();
    }
}

void Halvane2AudioProcessorEditor::timerTick()
{
    if (! hasProcessor())
        return;

    const float a = audioProcessor.peakLevelLeft.exchange (0.0f);
    const float b = audioProcessor.peakLevelRight.exchange (0.0f);
    // A new peak shows at once; the level then falls by 0.05 a tick (0.8 s from full to none).
    meterLevelLeft = juce::jmin (1.0f, juce::jmax (0.0f, juce::jmax (a, meterLevelLeft) - 0.05f));
    meterLevelRight = juce::jmin (1.0f, juce::jmax (0.0f, juce::jmax (b, meterLevelRight) - 0.05f));

    const float u = layoutUnit;
    // The strip from 58 u to the right edge: meters and faders. JUCE clips what lies beyond.
    repaint (scaled (58, u), scaled (3, u), scaled (58, u), scaled (25, u));

    for (auto& button : switchButtons)
        if (button->isMouseButtonDown())
            button->repaint();
}

template <typename Overlay, typename... Args>
void Halvane2AudioProcessorEditor::toggleOverlay (std::unique_ptr<Overlay>& overlay, Args&&... args)
{
    if (overlay != nullptr && overlay->isShowing())
    {
        removeChildComponent (overlay.get());
        return;
    }

    overlay = std::make_unique<Overlay> (std::forward<Args> (args)...);
    addAndMakeVisible (*overlay);
    overlay->setBounds (0, 0, getWidth(), (int) (getWidth() * kOverlayHeightFactor));
    overlay->setVisible (true);
    overlay->setAlwaysOnTop (true);
}

void Halvane2AudioProcessorEditor::processorDetached()
{
    presetsView.reset(); // it reads and writes the processor
    openGestures = {}; // their parameters are gone
    meterLevelLeft = meterLevelRight = 0.0f;
}

void Halvane2AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (! hasProcessor())
        return;

    const int n = button->getComponentID().getIntValue();

    if (n == kAboutButtonId)
    {
        toggleOverlay (aboutSplash);
        return;
    }
    if (n == kPresetsButtonId)
    {
        toggleOverlay (presetsView, &audioProcessor);
        return;
    }

    if (auto* p = dynamic_cast<zel::IntegerParameter*> (audioProcessor.getTaggedParameter (n)))
    {
        const int v = p->stepToNextValue();
        audioProcessor.setTaggedParameterPlainNotifyingHost (n, (float) v);
        audioProcessor.parameterChanged (n);
    }
}

int Halvane2AudioProcessorEditor::integerValue (int tag) const
{
    if (auto* p = dynamic_cast<zel::IntegerParameter*> (audioProcessor.getTaggedParameter (tag)))
        return p->getIntValue();
    return 0;
}

void Halvane2AudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // A slider's asynchronous notification may still arrive after the processor went.
    if (! hasProcessor())
        return;

    // Only the user moves a slider with a notification; one moved outside a drag (by an
    // accessibility client) is a short gesture of its own.
    const int tag = slider->getComponentID().getIntValue();
    beginGesture (tag);
    if (auto* parameter = audioProcessor.getTaggedParameter (tag))
        parameter->setValueNotifyingHost ((float) slider->getValue());
    endGesture (tag);
}

void Halvane2AudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    if (hasProcessor())
        beginGesture (slider->getComponentID().getIntValue());
}

void Halvane2AudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (hasProcessor())
        endGesture (slider->getComponentID().getIntValue());
}

void Halvane2AudioProcessorEditor::beginGesture (int tag)
{
    if (auto* parameter = audioProcessor.getTaggedParameter (tag))
        if (openGestures[(size_t) tag]++ == 0)
            parameter->beginChangeGesture();
}

void Halvane2AudioProcessorEditor::endGesture (int tag)
{
    if (! juce::isPositiveAndBelow (tag, (int) kNumParameters) || openGestures[(size_t) tag] == 0)
        return;
    if (--openGestures[(size_t) tag] == 0)
        if (auto* parameter = audioProcessor.getTaggedParameter (tag))
            parameter->endChangeGesture();
}

void Halvane2AudioProcessorEditor::paint (juce::Graphics& g)
{
    const float u = layoutUnit;
    const int width = getWidth();
    // Without its processor the panel shows no values: no texts, no lit switch LEDs, no name.
    const bool live = hasProcessor();

    g.fillAll (juce::Colours::black);

    if (background != nullptr)
        background->drawWithin (g, { 0.0f, 0.0f, (float) width, (float) (width * kOverlayHeightFactor) },
                                juce::RectanglePlacement (0), 1.0f);

    // Value texts of the three knobs, left of them.
    g.setColour (accent);
    juce::Font readout (ledTypeface);
    readout.setHeight (scaledF (3.5, u));
    g.setFont (readout);
    for (int i = 0; i < 3 && live; ++i)
        g.drawText (audioProcessor.getTaggedParameterText (i, 1024),
                    juce::Rectangle<int> (scaled (3, u), scaled (4 + 10 * i, u), scaled (10, u), scaled (5, u)),
                    juce::Justification::centred, true);

    const float ledSize = u;
    const auto led = [&] (float x, float y, bool lit)
    {
        g.setColour (lit ? accent : frame.withAlpha ((juce::uint8) 0x80));
        g.fillEllipse (x, y, ledSize, ledSize);
    };

    // LED rows of the switches: LED i is lit when i is the parameter's value, read as the engine
    // reads it.
    struct Row
    {
        int tag;
        double x, y, dx, dy;
    };
    for (const auto& row : { Row { kLowContour, 30, 17, 0, -1.75 }, Row { kHighContour, 41.75, 19, 0, -1.75 },
                             Row { kDiffusion, 46.1, 7.25, 0, -1.9 }, Row { kRolloff, 35.75, 28.5, 3.7, 0 } })
    {
        const int value = live ? integerValue (row.tag) : -1;
        float x = row.x == std::floor (row.x) ? (float) row.x * u : scaledF (row.x, u);
        float y = row.y == std::floor (row.y) ? (float) row.y * u : scaledF (row.y, u);
        const float dx = scaledF (row.dx, u), dy = scaledF (row.dy, u);
        for (int i = 0; i < 3; ++i)
        {
            led (x, y, i == value);
            x += dx;
            y += dy;
        }
    }

    // Level meters: nine rows from the bottom; the bottom LED is always lit.
    const float meterLeftX = 60.0f * u, meterRightX = meterLeftX + scaledF (4.25, u);
    const float rowStep = scaledF (1.75, u);
    const int litLeft = (int) (meterLevelLeft * 9.0f), litRight = (int) (meterLevelRight * 9.0f);
    for (int k = 0; k < 9; ++k)
    {
        const float y = 21.0f * u - (float) k * rowStep;
        led (meterLeftX, y, k <= litLeft);
        led (meterRightX, y, k <= litRight);
    }

    // Switch faces under their invisible buttons; a held mouse button darkens the face.
    const float corner = 0.5f * u;
    for (auto& button : switchButtons)
    {
        const auto b = button->getBounds().toFloat();
        g.setColour (frame.withAlpha ((juce::uint8) 0xcc));
        g.fillRoundedRectangle (b, corner);
        g.setColour (panel.withAlpha ((juce::uint8) (button->isMouseButtonDown() ? 0xcc : 0x80)));
        g.fillEllipse (b.reduced (corner));
    }

    // Toggles: red when on, by the rule that mutes.
    for (const auto& [button, tag] : { std::pair { inputMuteButton.get(), (int) kInputMute },
                                       std::pair { reverbStopButton.get(), (int) kReverbStop } })
    {
        const auto b = button->getBounds().toFloat();
        g.setColour (live && integerValue (tag) != 0 ? accent : panel);
        g.fillEllipse (b);
        g.setColour (frame);
        g.drawEllipse (b, scaledF (0.25, u));
    }

    // Preset caption and name, over the presets hot spot.
    juce::Font caption (abelTypeface);
    caption.setHeight (scaledF (1.5, u));
    g.setFont (caption);
    g.setColour (frame);
    g.drawSingleLineText ("PRESET", scaled (86, u), scaled (28, u), juce::Justification::left);
    g.setColour (text);
    if (live)
        g.drawSingleLineText (audioProcessor.getPresetName(), scaled (86, u), scaled (30, u), juce::Justification::left);
}
