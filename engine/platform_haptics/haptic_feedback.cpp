#include "engine/platform_haptics/haptic_feedback.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace
{
// Rumble of one virtual-key pulse: short and light, like a key click on a phone.
constexpr Uint16 PULSE_LOW_FREQUENCY = 0x3000;
constexpr Uint16 PULSE_HIGH_FREQUENCY = 0x9000;
constexpr Uint32 PULSE_MILLISECONDS = 35;
// Without a controller, look for a newly plugged one at most this often (seconds of real time).
constexpr double RESCAN_INTERVAL = 1.0;

// The device is one per process while worlds may run on several threads: one lock guards the
// subsystem flags, the shared view's controller and the recorders.
std::mutex& DeviceMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::vector<HapticPulseRecorder*>& Recorders()
{
    static std::vector<HapticPulseRecorder*> s_recorders;
    return s_recorders;
}

bool s_rumbleEnabled = true;
bool s_subsystemStarted = false;
bool s_subsystemFailed = false;

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Starts SDL's game-controller subsystem once; the subsystem is reference counted, so a window
// host that started SDL itself is not disturbed, and the matching quit runs at exit.
bool StartControllerSubsystem()
{
    if (s_subsystemStarted)
        return true;
    if (s_subsystemFailed)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        s_subsystemFailed = true;
        Log::Info(std::string("haptics: no game-controller support: ") + SDL_GetError());
        return false;
    }
    s_subsystemStarted = true;
    std::atexit([] { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); });
    return true;
}
}  // namespace

std::optional<int> HapticFeedbackConstants::Find(std::string_view fieldName)
{
    static constexpr std::array<std::pair<std::string_view, int>, 7> s_names{{
        {"LONG_PRESS", LONG_PRESS},
        {"VIRTUAL_KEY", VIRTUAL_KEY},
        {"KEYBOARD_TAP", KEYBOARD_TAP},
        {"CLOCK_TICK", CLOCK_TICK},
        {"CONTEXT_CLICK", CONTEXT_CLICK},
        {"CONFIRM", CONFIRM},
        {"REJECT", REJECT},
    }};
    for (const auto& [name, value] : s_names)
        if (name == fieldName)
            return value;
    return std::nullopt;
}

HapticPulseRecorder::HapticPulseRecorder()
{
    std::lock_guard<std::mutex> lock(DeviceMutex());
    Recorders().push_back(this);
}

HapticPulseRecorder::~HapticPulseRecorder()
{
    std::lock_guard<std::mutex> lock(DeviceMutex());
    auto& recorders = Recorders();
    recorders.erase(std::remove(recorders.begin(), recorders.end(), this), recorders.end());
}

std::shared_ptr<HapticView> HapticView::PlayerView()
{
    // One view for the process, as the platform has one player view.
    static std::shared_ptr<HapticView> s_view(new HapticView());
    return s_view;
}

HapticView::~HapticView()
{
    // At exit the subsystem's quit (registered after this view was made, so run before its
    // destruction) has already closed every controller; close ours only while it is still up.
    if (m_controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_GameControllerClose(static_cast<SDL_GameController*>(m_controller));
}

bool HapticView::HasController() const
{
    std::lock_guard<std::mutex> lock(DeviceMutex());
    return m_controller != nullptr;
}

bool HapticView::ControllerSubsystemStarted()
{
    std::lock_guard<std::mutex> lock(DeviceMutex());
    return s_subsystemStarted;
}

void HapticView::SetControllerRumbleEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(DeviceMutex());
    s_rumbleEnabled = enabled;
}

bool HapticView::EnsureController()
{
    if (!s_rumbleEnabled || !StartControllerSubsystem())
        return false;
    auto* controller = static_cast<SDL_GameController*>(m_controller);
    if (controller && SDL_GameControllerGetAttached(controller))
        return true;
    if (controller)
    {
        // Unplugged since the last pulse.
        SDL_GameControllerClose(controller);
        m_controller = nullptr;
    }
    const double now = SteadySeconds();
    if (m_lastScan >= 0.0 && now - m_lastScan < RESCAN_INTERVAL)
        return false;
    m_lastScan = now;
    // Without a window host nobody pumps events; this update also runs device detection.
    SDL_GameControllerUpdate();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
    {
        if (!SDL_IsGameController(i))
            continue;
        if (SDL_GameController* opened = SDL_GameControllerOpen(i))
        {
            m_controller = opened;
            return true;
        }
    }
    return false;
}

bool HapticView::PerformHapticFeedback(int feedbackConstant)
{
    HapticPulse pulse;
    pulse.feedbackConstant = feedbackConstant;
    if (World* world = World::Current())
    {
        pulse.frame = world->clock().frameCount;
        pulse.realtimeSinceStartup = world->clock().realtimeSinceStartup;
    }
    std::lock_guard<std::mutex> lock(DeviceMutex());
    if (EnsureController())
        pulse.deliveredToController =
            SDL_GameControllerRumble(static_cast<SDL_GameController*>(m_controller), PULSE_LOW_FREQUENCY,
                                     PULSE_HIGH_FREQUENCY, PULSE_MILLISECONDS) == 0;
    for (HapticPulseRecorder* recorder : Recorders())
        recorder->m_pulses.push_back(pulse);
    return pulse.deliveredToController;
}

}  // namespace engine
