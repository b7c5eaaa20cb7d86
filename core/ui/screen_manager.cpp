/*
 * Keeps a stack of weak screen handles, with the top at the back of the vector. Pushes and
 * replaces share one path: a template is loaded or handed in, CreateScreen instantiates it under
 * the root canvas, the stack is edited, and DoScreenSwap hides the old top and destroys whatever
 * was queued in m_screensToDestory. An instance is made before the stack is touched, so a failed
 * creation leaves the stack as it was. The root canvas has to be set beforehand, or screens land
 * at the scene root.
 */
#include "core/ui/screen_manager.h"

#include "core/ui/screen.h"
#include "engine/content/resources.h"
#include "engine/platform/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace VXUserInterface
{
namespace
{
std::string TemplateName(const ScreenManager::ScreenTemplate& screen)
{
    return screen ? "'" + screen->path() + "'" : std::string("(none)");
}

// A replace on an empty stack: reported, nothing created.
Screen* EmptyStack(const std::string& with)
{
    engine::Log::Error("ScreenManager: cannot replace with " + with + ": the screen stack is empty");
    return nullptr;
}
}  // namespace

// ---- Canvas ----

void ScreenManager::SetRootCanvas(engine::Canvas* canvas)
{
    // The scaler is looked up once here, so one added to the canvas later is not seen until the
    // canvas is set again. Passing null clears both handles.
    m_canvas = engine::Handle<engine::Canvas>(canvas);
    m_canvasScaler =
        engine::Handle<engine::CanvasScaler>(canvas ? canvas->GetComponent<engine::CanvasScaler>() : nullptr);
}

engine::Canvas* ScreenManager::GetCanvas() const
{
    return m_canvas.Get();
}

engine::Vector2 ScreenManager::GetCanvasRefResolution() const
{
    const engine::CanvasScaler* scaler = m_canvasScaler.Get();
    return scaler ? scaler->referenceResolution() : engine::Vector2{1080.0f, 1920.0f};
}

engine::Vector2 ScreenManager::GetCanvasResolution() const
{
    const engine::Canvas* canvas = m_canvas.Get();
    if (!canvas)
        return {0.0f, 0.0f};
    const auto* rect = dynamic_cast<const engine::RectTransform*>(&canvas->transform());
    if (!rect)
        return {0.0f, 0.0f};
    const engine::Rect r = rect->rect();
    return {r.width, r.height};
}

// ---- Templates ----

ScreenManager::ScreenTemplate ScreenManager::GetScreenModel(const std::string& path) const
{
    // Checking for the Screen component on the template rejects a wrong path before anything is
    // instantiated.
    ScreenTemplate screen = engine::Resources::Load(path);
    if (!screen)
    {
        engine::Log::Error("ScreenManager: no screen template at '" + path + "'");
        return nullptr;
    }
    if (!screen->GetComponent<Screen>())
    {
        engine::Log::Error("ScreenManager: the template at '" + path + "' has no Screen component");
        return nullptr;
    }
    return screen;
}

Screen* ScreenManager::CreateScreen(const ScreenTemplate& screen, const char* what)
{
    if (!screen)
    {
        engine::Log::Error(std::string("ScreenManager: ") + what +
                           " without a screen template; no screen was created");
        return nullptr;
    }
    engine::Canvas* canvas = m_canvas.Get();
    if (!canvas)
        engine::Log::Error("ScreenManager: no root canvas is set; screen " + TemplateName(screen) +
                           " is created at the scene root");
    engine::GameObject* instance = screen->Instantiate(canvas ? &canvas->transform() : nullptr);
    if (!instance)
        return nullptr;
    // Templates handed in directly have not passed GetScreenModel's check, so the instance is
    // checked too, and removed at once so that it does not linger under the canvas.
    Screen* created = instance->GetComponent<Screen>();
    if (!created)
    {
        engine::Log::Error("ScreenManager: screen " + TemplateName(screen) + " has no Screen component");
        engine::DestroyImmediate(instance);
        return nullptr;
    }
    return created;
}

// ---- Stack operations ----

Screen* ScreenManager::PushScreen(const std::string& screenDir, bool pushBehind)
{
    // A failed load passes null on, so CreateScreen logs a second error after the one naming the
    // path.
    return PushScreen(GetScreenModel(screenDir), pushBehind);
}

Screen* ScreenManager::PushScreen(const ScreenTemplate& screen, bool pushBehind)
{
    Screen* newScreen = CreateScreen(screen, "push");
    if (!newScreen)
        return nullptr;
    // Read before the new handle is added; afterwards the new screen would be the top and the swap
    // would deactivate it.
    Screen* prevScreen = GetCurrentScreen();
    m_screenStack.emplace_back(newScreen);
    if (pushBehind && prevScreen)
        newScreen->transform().SetSiblingIndex(prevScreen->transform().GetSiblingIndex());
    DoScreenSwap(prevScreen, newScreen);
    return newScreen;
}

// The path overloads check the stack before they load the template, so that an empty stack
// costs no load and its error names the path.
Screen* ScreenManager::ReplaceScreen(const std::string& screenDir, bool pushBehind)
{
    return m_screenStack.empty() ? EmptyStack("'" + screenDir + "'")
                                 : ReplaceScreen(GetScreenModel(screenDir), pushBehind);
}

Screen* ScreenManager::ReplaceScreen(const ScreenTemplate& screen, bool pushBehind)
{
    // With three screens this passes 2, so the lower two stay and only the top goes. An empty
    // stack gives -1, but ReplaceDownTo returns before using it.
    return ReplaceDownTo(screen, GetScreenStackCount() - 1, pushBehind);
}

Screen* ScreenManager::ReplaceAllScreens(const std::string& screenDir)
{
    return ReplaceScreenAtStackLevel(screenDir, 0);
}

Screen* ScreenManager::ReplaceAllScreens(const ScreenTemplate& screen)
{
    return ReplaceScreenAtStackLevel(screen, 0);
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(const std::string& screenDir, int stackLevel)
{
    return m_screenStack.empty() ? EmptyStack("'" + screenDir + "'")
                                 : ReplaceScreenAtStackLevel(GetScreenModel(screenDir), stackLevel);
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(const ScreenTemplate& screen, int stackLevel)
{
    return ReplaceDownTo(screen, stackLevel, false);
}

Screen* ScreenManager::ReplaceDownTo(const ScreenTemplate& screen, int stackLevel, bool pushBehind)
{
    if (m_screenStack.empty())
        return EmptyStack(TemplateName(screen));
    Screen* newScreen = CreateScreen(screen, "replace");
    if (!newScreen)
        return nullptr;
    Screen* prevScreen = GetCurrentScreen();
    if (pushBehind && prevScreen)
        newScreen->transform().SetSiblingIndex(prevScreen->transform().GetSiblingIndex());
    // A negative level is clamped to 0, since converted to size_t it would become huge and nothing
    // would be removed. With four screens and level 1, three are queued and the stack ends with
    // two; a level at or above the count removes none, so the call acts like a push.
    const size_t keep = static_cast<size_t>(stackLevel < 0 ? 0 : stackLevel);
    while (m_screenStack.size() > keep)
    {
        m_screensToDestory.push_back(m_screenStack.back());
        m_screenStack.pop_back();
    }
    m_screenStack.emplace_back(newScreen);
    DoScreenSwap(prevScreen, newScreen);
    return newScreen;
}

void ScreenManager::PopScreen()
{
    if (m_screenStack.empty())
    {
        engine::Log::Warning("ScreenManager: pop on an empty screen stack");
        return;
    }
    // Copied, because pop_back destroys the element that back() refers to.
    engine::Handle<Screen> popped = m_screenStack.back();
    m_screenStack.pop_back();
    m_screensToDestory.push_back(popped);
    DoScreenSwap(popped.Get(), nullptr);
}

void ScreenManager::DoScreenSwap(Screen* prevScreen, Screen* /*newScreen*/)
{
    // Null when the stack was empty or the old top's object is already gone.
    if (prevScreen)
        prevScreen->gameObject().SetActive(false);
    // Handles whose screen has died in the meantime are skipped.
    for (const engine::Handle<Screen>& screen : m_screensToDestory)
        if (Screen* doomed = screen.Get())
            engine::Destroy(&doomed->gameObject());
    m_screensToDestory.clear();
}

// ---- Queries ----

Screen* ScreenManager::GetCurrentScreen() const
{
    // Can be null on a non-empty stack too, when the top screen was destroyed elsewhere.
    return m_screenStack.empty() ? nullptr : m_screenStack.back().Get();
}

std::vector<Screen*> ScreenManager::GetScreenStack() const
{
    std::vector<Screen*> out;
    // Dead handles are left out here but still counted by GetScreenStackCount, so the two can
    // differ.
    for (const engine::Handle<Screen>& screen : m_screenStack)
        if (Screen* live = screen.Get())
            out.push_back(live);
    return out;
}
}  // namespace VXUserInterface
