// One frame of a world as a window shows it: every enabled camera's render list, then the UI
// (and an optional overlay text) on top, drawn through a Renderer. The lists' and the UI
// geometry's storage is kept from frame to frame, so that a steady scene allocates nothing.
// Main thread only; the renderer's context must be current.
#pragma once

#include <string_view>
#include <vector>

#include "engine/host/renderer.h"
#include "engine/host/ui_drawing.h"
#include "engine/render/render_list.h"
#include "engine/runtime/fwd.h"

namespace engine
{
class FrameDrawer
{
public:
    // Builds the frame of `world` and, with a renderer, draws it on a drawable of the given size
    // in pixels (BeginFrame to EndFrame). Without one the frame is built and not drawn, so that
    // what building touches (content errors reported once, the UI's layout) does not depend on
    // whether a frame is shown. `overlayText` goes top-left over everything ("" for none).
    void Frame(World& world, Renderer* renderer, int drawableWidth, int drawableHeight,
               std::string_view overlayText = {});

private:
    std::vector<RenderList> m_lists;  // one per camera, in draw order
    UiGeometry m_ui;
};
}  // namespace engine
