// The screen stack: full-screen screens created from templates by resource path under one root
// canvas. The top screen is the one shown; screens that leave the stack are destroyed.
//
// Every stack operation ends with a swap: the outgoing top screen is deactivated (it stays on
// the stack after a push), and the screens removed from the stack are destroyed (at the end of
// the frame, so a screen may replace itself from one of its own handlers). Screens are created
// active, so the new screen shows as soon as it exists; popping does not re-activate the screen
// beneath. Screens are held by weak handle. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/services/mono_singleton.h"
#include "engine/content/fwd.h"
#include "engine/math/vector2.h"
#include "engine/scene/handle.h"
#include "engine/ui/fwd.h"

namespace VXUserInterface
{
class Screen;

class ScreenManager : public VXCore::MonoSingleton<ScreenManager>
{
public:
    using ScreenTemplate = std::shared_ptr<engine::Template>;

    // The root canvas screens are created under (and its scaler). Set before the first push.
    void SetRootCanvas(engine::Canvas* canvas);
    engine::Canvas* GetCanvas() const;
    // The scaler's reference resolution (1080 x 1920 without a scaler).
    engine::Vector2 GetCanvasRefResolution() const;
    // The size of the canvas's own rectangle (zero without a canvas).
    engine::Vector2 GetCanvasResolution() const;

    // The template at a resource path, when it exists and carries a Screen; else nullptr, with
    // an error naming the path.
    ScreenTemplate GetScreenModel(const std::string& path) const;

    // Creates a screen on top of the stack; `pushBehind` draws it just behind the previous top.
    // Returns the new screen, or nullptr (error logged) for a missing template.
    Screen* PushScreen(const std::string& screenDir, bool pushBehind);
    Screen* PushScreen(const ScreenTemplate& screen, bool pushBehind);
    // Replaces the top screen (destroyed). An empty stack is an error: nothing is created.
    Screen* ReplaceScreen(const std::string& screenDir, bool pushBehind);
    Screen* ReplaceScreen(const ScreenTemplate& screen, bool pushBehind);
    // ReplaceScreenAtStackLevel(screen, 0): every older screen is destroyed.
    Screen* ReplaceAllScreens(const std::string& screenDir);
    Screen* ReplaceAllScreens(const ScreenTemplate& screen);
    // Drops the screens above `stackLevel`, then pushes. An empty stack is an error.
    Screen* ReplaceScreenAtStackLevel(const std::string& screenDir, int stackLevel);
    Screen* ReplaceScreenAtStackLevel(const ScreenTemplate& screen, int stackLevel);
    // Removes the top screen (destroyed). Nothing on an empty stack.
    void PopScreen();

    // The top screen, or nullptr when the stack is empty.
    Screen* GetCurrentScreen() const;
    // The stack, bottom first (live screens only).
    std::vector<Screen*> GetScreenStack() const;
    int GetScreenStackCount() const { return static_cast<int>(m_screenStack.size()); }

protected:
    void Init() override {}

private:
    // A new instance of `screen` under the canvas, or nullptr (error logged naming `what`).
    Screen* CreateScreen(const ScreenTemplate& screen, const char* what);
    // The one body of the replaces: creates `screen`, destroys the screens above `stackLevel`
    // (the top one for ReplaceScreen), pushes it; `pushBehind` draws it behind the old top.
    Screen* ReplaceDownTo(const ScreenTemplate& screen, int stackLevel, bool pushBehind);
    void DoScreenSwap(Screen* prevScreen, Screen* newScreen);

    engine::Handle<engine::Canvas> m_canvas;
    engine::Handle<engine::CanvasScaler> m_canvasScaler;
    std::vector<engine::Handle<Screen>> m_screenStack;
    std::vector<engine::Handle<Screen>> m_screensToDestory;
};
}  // namespace VXUserInterface
