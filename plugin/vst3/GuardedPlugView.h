#pragma once

#include "GuardSupport.h"

#include <atomic>
#include <vector>

// Stands in front of the editor view that JUCE's edit controller creates. JUCE's view reads the
// processor it was made for but owns no reference to it, and a host may release the component and
// controller before the view (without removed(), or in another order): the guard holds the
// processor's own reference until JUCE's view is gone, so the editor never outlives its processor.
// It answers for the view's interfaces under one identity, and puts a frame of its own in front of
// the host's, so that the view the host sees in resizeView is the one it was given.
class GuardedPlugView : public Steinberg::IPlugView,
                        public Steinberg::IPlugViewContentScaleSupport
{
public:
    // Takes over one reference to JUCE's view and one to `processorToKeep` (may be nullptr).
    GuardedPlugView (Steinberg::IPlugView* viewToGuard, Steinberg::FUnknown* processorToKeep);
    virtual ~GuardedPlugView();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPlugView
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel (float distance) override;
    Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API getSize (Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setFrame (Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;

    // IPlugViewContentScaleSupport
    Steinberg::tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;

private:
    class Frame;

    GuardSupport::ReferenceCount references;
    Steinberg::IPlugView* view;
    Steinberg::IPlugViewContentScaleSupport* scaleSupport = nullptr;
    Steinberg::FUnknown* processor;
    Frame* frame = nullptr;
    std::vector<Frame*> replacedFrames;

    JUCE_DECLARE_NON_COPYABLE (GuardedPlugView)
};
