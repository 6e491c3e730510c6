#include "WineDisplay.h"

#if defined(_WIN32)
 #include <windows.h>
 #include <dxgi.h>

 #include <cmath>

namespace halvane2host
{
namespace
{
// IDXGIOutput's slot for WaitForVBlank: IUnknown's 3 methods, IDXGIObject's 4, then GetDesc,
// GetDisplayModeList and FindClosestMatchingMode.
constexpr int waitForVBlankSlot = 10;
constexpr double framesPerSecond = 60.0;

// Returns at the next 60 Hz frame boundary, as a display's vertical blank does.
HRESULT STDMETHODCALLTYPE waitForNextFrame (IDXGIOutput*)
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency (&frequency);
    QueryPerformanceCounter (&now);
    const double ticksPerFrame = (double) frequency.QuadPart / framesPerSecond;
    const double next = (std::floor ((double) now.QuadPart / ticksPerFrame) + 1.0) * ticksPerFrame;
    Sleep ((DWORD) std::ceil ((next - (double) now.QuadPart) * 1000.0 / (double) frequency.QuadPart));
    return S_OK;
}

template <typename T>
void release (T*& p)
{
    if (p != nullptr)
        p->Release();
    p = nullptr;
}
} // namespace

bool serveVerticalBlanksUnderWine()
{
    if (GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "wine_get_version") == nullptr)
        return false;

    IDXGIFactory* factory = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIOutput* output = nullptr;
    bool served = false;
    if (SUCCEEDED (CreateDXGIFactory (__uuidof (IDXGIFactory), (void**) &factory))
        && factory->EnumAdapters (0, &adapter) == S_OK && adapter->EnumOutputs (0, &output) == S_OK
        && FAILED (output->WaitForVBlank()))
    {
        // Every output of Wine's DXGI shares one table of methods, so this reaches the outputs
        // the plug-in's own copy of JUCE opens later in this process.
        auto** slot = *reinterpret_cast<void***> (output) + waitForVBlankSlot;
        DWORD protection = 0;
        if (VirtualProtect (slot, sizeof (void*), PAGE_READWRITE, &protection))
        {
            *slot = reinterpret_cast<void*> (&waitForNextFrame);
            VirtualProtect (slot, sizeof (void*), protection, &protection);
            served = true;
        }
    }
    release (output);
    release (adapter);
    release (factory);
    return served;
}

} // namespace halvane2host

#else

namespace halvane2host
{
bool serveVerticalBlanksUnderWine() { return false; }
} // namespace halvane2host

#endif
