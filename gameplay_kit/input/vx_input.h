// VXInput: shorthands for the framework's input gate (Nexum::Core()), which answers false while a
// blocking pop-up or an interstitial is showing, and without a gate. Main thread only.
#pragma once

namespace VXGameplay
{
class VXInput
{
public:
    VXInput() = delete;
    // Finger `fingerIndex` went down / is held / went up this frame, as the gate sees it.
    static bool GetMouseButtonDown(int fingerIndex);
    static bool GetMouseButton(int fingerIndex);
    static bool GetMouseButtonUp(int fingerIndex);
};
}  // namespace VXGameplay
