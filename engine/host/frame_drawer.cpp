/*
 * Builds one render list per camera and a single UI geometry, then submits them between BeginFrame
 * and EndFrame.
 */
#include "engine/host/frame_drawer.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"

namespace engine
{
void FrameDrawer::Frame(World& world, Renderer* renderer, int drawableWidth, int drawableHeight,
                        std::string_view overlayText)
{
    const std::vector<Camera*> cameras = Camera::allCameras();
    // Only grows: after a drop from three cameras to one, entries 1 and 2 stay stale but undrawn,
    // as both loops stop at cameras.size().
    if (m_lists.size() < cameras.size())
        m_lists.resize(cameras.size());
    for (size_t i = 0; i < cameras.size(); ++i)
        BuildRenderList(*cameras[i], m_lists[i]);

    const int sw = world.input().screenWidth();
    const int sh = world.input().screenHeight();
    m_ui.Clear();
    BuildUiGeometry(world, sw, sh, m_ui);
    if (!renderer)
        return;
    // Appended after the world's UI in the same geometry, so it draws on top.
    if (!overlayText.empty())
    {
        // Sized for the logical screen: 1/40 of its height, with a dark backing.
        const float size = static_cast<float>(sh) / 40.0f;
        // "a\nb" has one newline, so 2 lines; with sh 720, size is 18 and the backing 50.4 high.
        const float lines = static_cast<float>(1 + std::count(overlayText.begin(), overlayText.end(), '\n'));
        m_ui.AddRect({0, 0, static_cast<float>(sw), size * 1.4f * lines}, Color(0, 0, 0, 0.45f));
        m_ui.AddText(overlayText, {size * 0.5f, size * 0.1f, static_cast<float>(sw), size * 1.4f * lines},
                     size, Color::white);
    }
    renderer->BeginFrame(drawableWidth, drawableHeight);
    for (size_t i = 0; i < cameras.size(); ++i)
        renderer->DrawScene(m_lists[i]);
    renderer->DrawUi(m_ui, sw, sh);
    renderer->EndFrame();
}
}  // namespace engine
