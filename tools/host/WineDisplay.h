#pragma once

namespace halvane2host
{
// JUCE's Windows windows draw what they were asked to repaint on each vertical blank of the
// display, which they wait for through DXGI. Wine 8 has no such wait (E_NOTIMPL), so under Wine
// no repaint after a window's first would ever show. Under Wine only, and only when the wait
// fails, this makes the wait return at each 60 Hz frame, as a Windows display does. Returns
// whether it did; call it before any window opens.
bool serveVerticalBlanksUnderWine();
} // namespace halvane2host
