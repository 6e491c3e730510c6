#include "GuardedPlugView.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;

using GuardSupport::noExceptionOut;

namespace
{
constexpr tresult failed = kInternalError;
} // namespace

// Given to JUCE's view in place of the host's frame: JUCE names its own view in resizeView, the
// host knows only the guard. Anything else the view asks of the frame (the run loop on Linux) is
// the host's to answer.
class GuardedPlugView::Frame : public IPlugFrame
{
public:
    Frame (GuardedPlugView& ownerToUse, IPlugFrame* hostFrameToUse) : owner (&ownerToUse), hostFrame (hostFrameToUse)
    {
        hostFrame->addRef();
    }

    // Replaced, or the guard is going: later calls through this frame reach nobody.
    void detach()
    {
        owner = nullptr;
        if (hostFrame != nullptr)
            hostFrame->release();
        hostFrame = nullptr;
    }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        auto* self = static_cast<IPlugFrame*> (this);
        const auto answered = GuardSupport::answer (*this, { { FUnknown::iid, self }, { IPlugFrame::iid, self } }, interfaceId, obj);
        if (answered != kNoInterface || hostFrame == nullptr)
            return answered;
        return noExceptionOut ((tresult) kInternalError, [&]() -> tresult { return hostFrame->queryInterface (interfaceId, obj); });
    }

    uint32 PLUGIN_API addRef() override { return references.add(); }
    uint32 PLUGIN_API release() override { return references.release (this); }

    tresult PLUGIN_API resizeView (IPlugView*, ViewRect* newSize) override
    {
        if (owner == nullptr || hostFrame == nullptr)
            return kResultFalse;
        return noExceptionOut ((tresult) kInternalError, [&]() -> tresult { return hostFrame->resizeView (owner, newSize); });
    }

private:
    friend class GuardSupport::ReferenceCount;
    ~Frame() { detach(); }

    GuardSupport::ReferenceCount references;
    GuardedPlugView* owner;
    IPlugFrame* hostFrame;
};

GuardedPlugView::GuardedPlugView (IPlugView* viewToGuard, FUnknown* processorToKeep)
    : view (viewToGuard), processor (processorToKeep)
{
    // A view that throws when asked is taken for one without scale support.
    void* scale = nullptr;
    const auto asked = noExceptionOut ((tresult) kInternalError, [&]() -> tresult { return view->queryInterface (IPlugViewContentScaleSupport::iid, &scale); });
    if (asked == kResultOk && scale != nullptr)
    {
        scaleSupport = static_cast<IPlugViewContentScaleSupport*> (scale);
        scaleSupport->release(); // one object with the view: the view's own reference keeps it
    }
}

GuardedPlugView::~GuardedPlugView()
{
    // JUCE's view first: deleting it deletes the editor, which still reads the processor; and the
    // view may call every frame it was given until then.
    noExceptionOut (0u, [this] { return view->release(); });
    if (frame != nullptr)
    {
        frame->detach();
        frame->release();
    }
    for (auto* f : replacedFrames)
    {
        f->detach();
        f->release();
    }
    if (processor != nullptr)
        noExceptionOut (0u, [this] { return processor->release(); });
}

// JUCE's view answers nothing else; whatever it might would be a way around the guard.
tresult PLUGIN_API GuardedPlugView::queryInterface (const TUID interfaceId, void** obj)
{
    auto* self = static_cast<IPlugView*> (this);
    return GuardSupport::answer (*this,
                                 { { FUnknown::iid, self },
                                   { IPlugView::iid, self },
                                   { IPlugViewContentScaleSupport::iid, scaleSupport != nullptr ? static_cast<IPlugViewContentScaleSupport*> (this) : nullptr } },
                                 interfaceId, obj);
}

uint32 PLUGIN_API GuardedPlugView::addRef() { return references.add(); }
uint32 PLUGIN_API GuardedPlugView::release() { return references.release (this); }

tresult PLUGIN_API GuardedPlugView::isPlatformTypeSupported (FIDString type)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->isPlatformTypeSupported (type); });
}

tresult PLUGIN_API GuardedPlugView::attached (void* parent, FIDString type)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->attached (parent, type); });
}

tresult PLUGIN_API GuardedPlugView::removed()
{
    return noExceptionOut (failed, [&]() -> tresult { return view->removed(); });
}

tresult PLUGIN_API GuardedPlugView::onWheel (float distance)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->onWheel (distance); });
}

tresult PLUGIN_API GuardedPlugView::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->onKeyDown (key, keyCode, modifiers); });
}

tresult PLUGIN_API GuardedPlugView::onKeyUp (char16 key, int16 keyCode, int16 modifiers)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->onKeyUp (key, keyCode, modifiers); });
}

tresult PLUGIN_API GuardedPlugView::getSize (ViewRect* size)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->getSize (size); });
}

tresult PLUGIN_API GuardedPlugView::onSize (ViewRect* newSize)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->onSize (newSize); });
}

tresult PLUGIN_API GuardedPlugView::onFocus (TBool state)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->onFocus (state); });
}

tresult PLUGIN_API GuardedPlugView::canResize()
{
    return noExceptionOut (failed, [&]() -> tresult { return view->canResize(); });
}

tresult PLUGIN_API GuardedPlugView::checkSizeConstraint (ViewRect* rect)
{
    return noExceptionOut (failed, [&]() -> tresult { return view->checkSizeConstraint (rect); });
}

// JUCE's view keeps the frame as a plain pointer, without a reference, and may still call a
// frame it was given before: a replaced frame stops reaching the host but stays until the guard
// goes.
tresult PLUGIN_API GuardedPlugView::setFrame (IPlugFrame* hostFrame)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        // Room for the old frame first, so that nothing throws once the view may hold the new one.
        replacedFrames.reserve (replacedFrames.size() + 1);
        auto* old = frame;
        frame = hostFrame != nullptr ? new Frame (*this, hostFrame) : nullptr;
        const auto result = noExceptionOut (failed, [&]() -> tresult { return view->setFrame (frame); });
        if (old != nullptr)
        {
            old->detach();
            replacedFrames.push_back (old);
        }
        return result;
    });
}

// JUCE's view scales the editor by any factor: 0 or NaN ask the host for a view of no size or a
// negative one, a large factor crashes its renderer. The rest is held to 0.5 to 2, which keeps
// the editor's default 900 pixels within the 450 to 1800 it supports.
tresult PLUGIN_API GuardedPlugView::setContentScaleFactor (ScaleFactor factor)
{
    if (scaleSupport == nullptr || ! std::isfinite (factor) || factor <= 0.0f)
        return kResultFalse;
    return noExceptionOut (failed, [&]() -> tresult { return scaleSupport->setContentScaleFactor (std::clamp (factor, 0.5f, 2.0f)); });
}
