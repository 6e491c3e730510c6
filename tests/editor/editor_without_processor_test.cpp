// A host that releases the plug-in while the editor stays open: from then on the editor reads
// nothing of the processor, whose bytes the fixture turns to garbage as soon as it is destroyed.
#include "EditorTestSupport.h"
#include "PoisonedAfterDestruction.h"

namespace
{
using namespace halvane2test;

class EditorWithoutProcessor : public EditorTest
{
protected:
    // Opened as a host's wrapper opens it, so the processor knows its editor.
    void openOnOwnProcessor()
    {
        auto& p = **owned;
        orphan.reset (dynamic_cast<Halvane2AudioProcessorEditor*> (p.createEditorIfNeeded()));
        ASSERT_NE (orphan, nullptr);
        orphan->addToDesktop (0);
        orphan->setVisible (true);
        orphan->timerCallback();
        runMessageLoop (30);
    }

    void TearDown() override
    {
        orphan.reset();
        owned.reset();
    }

    std::unique_ptr<PoisonedAfterDestruction<Halvane2AudioProcessor>> owned = std::make_unique<PoisonedAfterDestruction<Halvane2AudioProcessor>>();
    std::unique_ptr<Halvane2AudioProcessorEditor> orphan;
};

TEST_F (EditorWithoutProcessor, StopsAtOnceDrawsNoValuesAndClosesLater)
{
    auto& p = **owned;
    // Values the panel shows: lit switch LEDs, a red toggle, a preset name, a meter level.
    for (const auto& [tag, value] : { std::pair { (int) kLowContour, 2.0f }, std::pair { (int) kDiffusion, 1.0f },
                                      std::pair { (int) kInputMute, 1.0f } })
        p.setTaggedParameterPlainNotifyingHost (tag, value);
    p.setPresetName ("Orphaned");
    openOnOwnProcessor();
    ASSERT_TRUE (orphan->isTimerRunning());
    const auto before = orphan->createComponentSnapshot (orphan->getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (isLit (before, 270.0f, 121.5f, 9.0f));

    // The browser open, automation whose refresh is still to come, a fresh peak: all of them
    // would reach the processor after it went.
    orphan->presetsButton->triggerClick();
    runMessageLoop (30);
    ASSERT_NE (orphan->presetsView, nullptr);
    orphan->removeChildComponent (orphan->presetsView.get());
    p.getTaggedParameter (kSize)->setValueNotifyingHost (0.12345f);
    orphan->timerCallback();
    p.peakLevelLeft = 1.0f;
    owned->destroyAndPoison();

    EXPECT_FALSE (orphan->isTimerRunning());
    EXPECT_FALSE (orphan->isEnabled());
    EXPECT_EQ (orphan->presetsView, nullptr);

    runMessageLoop (150);
    orphan->setSize (1200, 400);
    for (auto* button : { orphan->switchButtons[1].get(), orphan->inputMuteButton.get(), orphan->presetsButton.get() })
        orphan->buttonClicked (button);
    orphan->sliderValueChanged (orphan->sizeKnob.get());
    orphan->setSize (900, 300);

    const auto image = orphan->createComponentSnapshot (orphan->getLocalBounds(), true, 1.0f);
    savePicture (before, "editor-before-processor-went");
    savePicture (image, "editor-without-processor");
    EXPECT_FALSE (isLit (image, 270.0f, 121.5f, 9.0f));  // Low Contour at 2
    EXPECT_FALSE (isLit (image, 414.9f, 48.15f, 9.0f));  // Diffusion at 1
    EXPECT_NE (image.getPixelAt (623 + 11, 252 + 11), juce::Colour (CustomLookAndFeel::accentColour)); // Input Mute

    orphan->removeFromDesktop();
    orphan.reset();
}
} // namespace
