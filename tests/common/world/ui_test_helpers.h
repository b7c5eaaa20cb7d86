// Small builders for tests that put UI on a code-built canvas and tap it.
#pragma once

#include <memory>
#include <string>

#include "engine/runtime/world.h"
#include "engine/ui/rect_transform.h"

namespace testing_support
{
// A UI object whose lower-left corner is at (x, y) pixels of its parent, w by h pixels.
inline engine::GameObject* MakeRectObject(engine::World& world, const std::string& name,
                                          engine::GameObject* parent, float x, float y, float w, float h)
{
    engine::GameObject* go = world.CreateGameObject(name);
    go->ReplaceTransform(std::make_unique<engine::RectTransform>());
    if (parent)
        go->transform().SetParent(&parent->transform(), false);
    auto* rt = dynamic_cast<engine::RectTransform*>(&go->transform());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({x, y});
    rt->SetSizeDelta({w, h});
    return go;
}

// Presses the primary pointer at `p` for one frame and releases it the next.
inline void TapAt(engine::World& world, engine::Vector2 p)
{
    world.input().QueuePointer(engine::PointerAction::Down, p);
    world.RunFrame(1.0 / 60.0);
    world.input().QueuePointer(engine::PointerAction::Up, p);
    world.RunFrame(1.0 / 60.0);
}
}  // namespace testing_support
