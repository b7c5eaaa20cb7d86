// Shared fixture of the UI tests: a fresh world with a 1080 x 1920 screen and helpers that build
// rectangles and tap the screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"

namespace engine::test
{
inline WorldSettings UiSettings(int width = 1080, int height = 1920)
{
    WorldSettings s;
    s.assetsPath = UI_TEST_ASSETS;
    s.screenWidth = width;
    s.screenHeight = height;
    return s;
}

class UiFixture : public ::testing::Test
{
protected:
    explicit UiFixture(int width = 1080, int height = 1920)
        : m_world((RegisterUiTypes(), UiSettings(width, height)))
    {
    }

    World& world() { return m_world; }

    // A root canvas (no scaler: one reference unit per pixel unless `withScaler`).
    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0, bool withScaler = false)
    {
        GameObject* go = NewRectObject(name, nullptr);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        if (withScaler)
            go->AddComponent<CanvasScaler>();
        return go;
    }

    GameObject* MakeEventSystem()
    {
        GameObject* go = m_world.CreateGameObject("EventSystem");
        go->AddComponent<EventSystem>();
        return go;
    }

    // A rectangle under `parent`, placed by anchors, pivot, anchored position and size delta.
    GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                         Vector2 pivot, Vector2 position, Vector2 sizeDelta)
    {
        GameObject* go = NewRectObject(name, parent);
        auto* rt = Rt(go);
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetPivot(pivot);
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta(sizeDelta);
        return go;
    }

    // A centred-anchor rectangle whose lower-left corner is at (x, y) in canvas units from the
    // canvas's lower-left corner.
    GameObject* MakeBox(const std::string& name, GameObject* parent, float x, float y, float w, float h)
    {
        return MakeRect(name, parent, {0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h});
    }

    GameObject* MakeImageBox(const std::string& name, GameObject* parent, float x, float y, float w, float h)
    {
        GameObject* go = MakeBox(name, parent, x, y, w, h);
        go->AddComponent<Image>();
        return go;
    }

    static RectTransform* Rt(GameObject* go) { return dynamic_cast<RectTransform*>(&go->transform()); }

    void Down(Vector2 p, int finger = 0) { m_world.input().QueuePointer(PointerAction::Down, p, finger); }
    void Move(Vector2 p, int finger = 0) { m_world.input().QueuePointer(PointerAction::Move, p, finger); }
    void Up(Vector2 p, int finger = 0) { m_world.input().QueuePointer(PointerAction::Up, p, finger); }
    void Frame() { m_world.RunFrame(1.0 / 60.0); }
    // Press and release at one point over two frames.
    void Tap(Vector2 p)
    {
        Down(p);
        Frame();
        Up(p);
        Frame();
    }

    // Names of the topmost-first hits under a point.
    std::vector<std::string> HitNames(Vector2 p)
    {
        std::vector<std::string> names;
        for (const RaycastResult& r : m_world.GetSystem<UiSystem>().RaycastAll(p))
            names.push_back(r.gameObject->name());
        return names;
    }

private:
    GameObject* NewRectObject(const std::string& name, GameObject* parent)
    {
        GameObject* go = m_world.CreateGameObject(name);
        go->ReplaceTransform(std::make_unique<RectTransform>());
        if (parent)
            go->transform().SetParent(&parent->transform(), false);
        return go;
    }

    World m_world;
};

}  // namespace engine::test
