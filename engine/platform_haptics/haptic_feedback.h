// Haptic feedback as the platform offers it: named feedback constants, the player view that
// performs feedback, and a recorder that observes every pulse.
//
// The shape follows the mobile platform's view API: a caller reads a feedback constant once
// ("VIRTUAL_KEY"), asks for the player's view, and calls PerformHapticFeedback(constant) on it.
// On the desktop the view drives the rumble of the first connected game controller (SDL2). The
// controller subsystem is initialised on the first pulse and never before, so programs and
// tests that give no pulse never touch SDL; without a controller (headless machines, CI) pulses
// reach only the recorders. Any thread: the device, its view and the recorders are one per
// process and locked (a recorder's pulse list is read by its owner once the pulses are done).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine
{
// The platform's haptic feedback constants (the values of the mobile platform's view API).
struct HapticFeedbackConstants
{
    static constexpr int LONG_PRESS = 0;
    static constexpr int VIRTUAL_KEY = 1;
    static constexpr int KEYBOARD_TAP = 3;
    static constexpr int CLOCK_TICK = 4;
    static constexpr int CONTEXT_CLICK = 6;
    static constexpr int CONFIRM = 16;
    static constexpr int REJECT = 17;

    // The value of a constant by its field name ("VIRTUAL_KEY"); empty for an unknown name.
    static std::optional<int> Find(std::string_view fieldName);
};

// One pulse as it reached the platform.
struct HapticPulse
{
    int feedbackConstant = 0;
    // The world's frame number and real time at the pulse (0 without a world).
    int64_t frame = 0;
    double realtimeSinceStartup = 0;
    // True when a connected controller accepted the rumble.
    bool deliveredToController = false;
};

// Sees every pulse performed while it lives (tests and tools). Recorders nest; each one in
// existence gets every pulse. Not copyable: it registers its own address.
class HapticPulseRecorder
{
public:
    HapticPulseRecorder();
    ~HapticPulseRecorder();
    HapticPulseRecorder(const HapticPulseRecorder&) = delete;
    HapticPulseRecorder& operator=(const HapticPulseRecorder&) = delete;

    const std::vector<HapticPulse>& pulses() const { return m_pulses; }
    size_t count() const { return m_pulses.size(); }
    void Clear() { m_pulses.clear(); }

private:
    friend class HapticView;
    std::vector<HapticPulse> m_pulses;
};

// The view that performs haptic feedback (the mobile platform's player view). Shared: every
// caller of PlayerView() gets the same object.
class HapticView
{
public:
    // The player's view; never null.
    static std::shared_ptr<HapticView> PlayerView();

    // Performs one pulse of `feedbackConstant`: recorders see it, and a connected controller
    // rumbles briefly. True when a controller accepted it (the platform's "performed" result).
    bool PerformHapticFeedback(int feedbackConstant);

    // Whether a game controller is open for rumble (false until the first pulse).
    bool HasController() const;
    // Whether the first pulse has initialised the controller subsystem (for tests).
    static bool ControllerSubsystemStarted();
    // Switches controller delivery off or on (on by default); off, pulses reach only the
    // recorders and SDL is never initialised.
    static void SetControllerRumbleEnabled(bool enabled);

    ~HapticView();
    HapticView(const HapticView&) = delete;
    HapticView& operator=(const HapticView&) = delete;

private:
    HapticView() = default;
    // Opens the first game controller, rescanning at most once a second while none is open.
    bool EnsureController();

    void* m_controller = nullptr;  // SDL_GameController*, kept out of this header
    double m_lastScan = -1.0;
};

}  // namespace engine
