// The view guard's frames, in front of a view that keeps every frame it is given as a plain
// pointer, as JUCE's view does (the SDK's CPluginView), and calls through the old ones later.
// Run under valgrind (tests/e2e/CMakeLists.txt), where a call into a freed frame is an error.
#include "GuardedPlugView.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace
{
using namespace Steinberg;

class RememberingView : public IPlugView
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return (*obj = nullptr), kNoInterface; }
    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override
    {
        const auto count = --refCount;
        if (count == 0)
            *released = true;
        return count;
    }

    tresult PLUGIN_API isPlatformTypeSupported (FIDString) override { return kResultTrue; }
    tresult PLUGIN_API attached (void*, FIDString) override { return kResultTrue; }
    tresult PLUGIN_API removed() override
    {
        // As JUCE's removed() asks the current frame for the host's run loop.
        if (! frames.empty() && frames.back() != nullptr)
        {
            void* loop = nullptr;
            frames.back()->queryInterface (IPlugFrame::iid, &loop);
            if (loop != nullptr)
                static_cast<IPlugFrame*> (loop)->release();
        }
        return kResultTrue;
    }
    tresult PLUGIN_API onWheel (float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown (char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp (char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize (ViewRect*) override { return kResultTrue; }
    tresult PLUGIN_API onSize (ViewRect*) override { return kResultTrue; }
    tresult PLUGIN_API onFocus (TBool) override { return kResultTrue; }
    tresult PLUGIN_API setFrame (IPlugFrame* frame) override
    {
        frames.push_back (frame);
        return kResultTrue;
    }
    tresult PLUGIN_API canResize() override { return kResultTrue; }
    tresult PLUGIN_API checkSizeConstraint (ViewRect*) override { return kResultTrue; }

    // Every frame given, null ones included, without a reference.
    std::vector<IPlugFrame*> frames;
    bool* released = nullptr;
    uint32 refCount = 1;
};

struct HostFrame : public IPlugFrame
{
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { return (*obj = nullptr), kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 2; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect*) override
    {
        resized.push_back (view);
        return kResultTrue;
    }
    std::vector<IPlugView*> resized;
};

tresult resizeThrough (IPlugFrame* frame, IPlugView& view)
{
    ViewRect size { 0, 0, 900, 300 };
    return frame->resizeView (&view, &size);
}

TEST (GuardedViewFrames, ReplacedAndClearedFramesStayCallableUntilTheGuardGoes)
{
    bool viewReleased = false;
    auto* juceView = new RememberingView();
    juceView->released = &viewReleased;
    auto* guard = new GuardedPlugView (juceView, nullptr);
    HostFrame first, second;

    ASSERT_EQ (guard->setFrame (&first), kResultTrue);
    ASSERT_EQ (guard->setFrame (&second), kResultTrue);
    ASSERT_EQ (juceView->frames.size(), 2u);
    auto* replaced = juceView->frames[0];
    auto* current = juceView->frames[1];

    // The current frame names the guard to the host; the replaced one reaches no host.
    EXPECT_EQ (resizeThrough (current, *juceView), kResultTrue);
    EXPECT_EQ (second.resized, std::vector<IPlugView*> { guard });
    EXPECT_EQ (resizeThrough (replaced, *juceView), kResultFalse);
    EXPECT_TRUE (first.resized.empty());

    // setFrame (nullptr) before removed(): the frame the view still holds stays callable.
    ASSERT_EQ (guard->setFrame (nullptr), kResultTrue);
    EXPECT_EQ (resizeThrough (current, *juceView), kResultFalse);
    EXPECT_EQ (resizeThrough (replaced, *juceView), kResultFalse);
    EXPECT_EQ (second.resized.size(), 1u);
    void* asked = nullptr;
    EXPECT_EQ (current->queryInterface (IPlugFrame::iid, &asked), kResultOk);
    static_cast<IPlugFrame*> (asked)->release();

    // Frames given again after they were cleared work as the first did.
    ASSERT_EQ (guard->setFrame (&first), kResultTrue);
    EXPECT_EQ (guard->removed(), kResultTrue);
    EXPECT_EQ (resizeThrough (juceView->frames.back(), *juceView), kResultTrue);
    EXPECT_EQ (first.resized, std::vector<IPlugView*> { guard });

    guard->release();
    EXPECT_TRUE (viewReleased);
    delete juceView;
}
// A view whose every call throws, as JUCE's view may when its editor does; its release throws
// too, after it has counted itself released.
class ThrowingView : public IPlugView
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void**) override { throw std::runtime_error ("asked"); }
    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override
    {
        ++releases;
        --refCount;
        throw 1;
    }

    tresult PLUGIN_API isPlatformTypeSupported (FIDString) override { throw 1; }
    tresult PLUGIN_API attached (void*, FIDString) override { throw std::bad_alloc(); }
    tresult PLUGIN_API removed() override { throw 1; }
    tresult PLUGIN_API onWheel (float) override { throw 1; }
    tresult PLUGIN_API onKeyDown (char16, int16, int16) override { throw 1; }
    tresult PLUGIN_API onKeyUp (char16, int16, int16) override { throw 1; }
    tresult PLUGIN_API getSize (ViewRect*) override { throw 1; }
    tresult PLUGIN_API onSize (ViewRect*) override { throw 1; }
    tresult PLUGIN_API onFocus (TBool) override { throw 1; }
    tresult PLUGIN_API setFrame (IPlugFrame* frame) override
    {
        frames.push_back (frame);
        throw std::runtime_error ("frame");
    }
    tresult PLUGIN_API canResize() override { throw 1; }
    tresult PLUGIN_API checkSizeConstraint (ViewRect*) override { throw 1; }

    std::vector<IPlugFrame*> frames;
    int refCount = 1;
    int releases = 0;
};

TEST (GuardedViewFrames, WhatTheViewThrowsEndsAtTheGuardAndItIsReleasedOnce)
{
    ThrowingView juceView;
    auto* guard = new GuardedPlugView (&juceView, nullptr);
    HostFrame first, second;
    ViewRect rect { 0, 0, 900, 300 };
    tresult result = kResultOk;

    EXPECT_NO_THROW (result = guard->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID));
    EXPECT_EQ (result, kInternalError);
    EXPECT_NO_THROW (result = guard->attached (nullptr, kPlatformTypeX11EmbedWindowID));
    EXPECT_EQ (result, kInternalError);
    EXPECT_EQ (guard->removed(), kInternalError);
    EXPECT_EQ (guard->onWheel (1.0f), kInternalError);
    EXPECT_EQ (guard->onKeyDown (u'a', 0, 0), kInternalError);
    EXPECT_EQ (guard->onKeyUp (u'a', 0, 0), kInternalError);
    EXPECT_EQ (guard->getSize (&rect), kInternalError);
    EXPECT_EQ (guard->onSize (&rect), kInternalError);
    EXPECT_EQ (guard->onFocus (true), kInternalError);
    EXPECT_EQ (guard->canResize(), kInternalError);
    EXPECT_EQ (guard->checkSizeConstraint (&rect), kInternalError);

    // A view that throws from setFrame may hold the frame all the same: every frame it was
    // given stays callable until the guard goes (valgrind reads any that does not).
    EXPECT_EQ (guard->setFrame (&first), kInternalError);
    EXPECT_EQ (guard->setFrame (&second), kInternalError);
    ASSERT_EQ (juceView.frames.size(), 2u);
    EXPECT_EQ (resizeThrough (juceView.frames[0], juceView), kResultFalse);
    EXPECT_EQ (resizeThrough (juceView.frames[1], juceView), kResultTrue);
    EXPECT_EQ (second.resized, std::vector<IPlugView*> { guard });

    // The guard's own count stays exact, and the view is released once however its release ends.
    EXPECT_EQ (guard->addRef(), 2u);
    EXPECT_EQ (guard->release(), 1u);
    EXPECT_EQ (juceView.releases, 0);
    EXPECT_NO_THROW (EXPECT_EQ (guard->release(), 0u));
    EXPECT_EQ (juceView.releases, 1);
    EXPECT_EQ (juceView.refCount, 0);
}
} // namespace
