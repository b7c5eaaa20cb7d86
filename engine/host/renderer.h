// The graphics backend behind the window host: a narrow interface so that the OpenGL 3.3 core
// backend (gl_renderer.cpp) can be joined by a GLES 3 one for phones without touching the host.
// Main thread only; the GL context must be current on that thread for every call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/ui_drawing.h"
#include "engine/render/render_list.h"

namespace engine
{

// What the backend asked of the graphics driver during one frame, counted call by call as it
// makes them (clears, draws and read-backs included). The driver's cost follows the draw calls
// and state changes more than the triangles, on a phone's GPU as under software GL.
struct RenderStats
{
    int drawCalls = 0;         // glDraw* calls
    int passes = 0;            // whole-target operations: clears and the multisample resolve
    int stateChanges = 0;      // binds (program, vertex array, buffer, texture, framebuffer) and
                               // fixed-function settings (enables, blend, depth, cull, viewport)
    int uniformUploads = 0;    // glUniform* calls
    int uploads = 0;           // buffer and texture uploads (glBufferData, glBufferSubData, glTexImage2D)
    size_t uploadedBytes = 0;  // bytes sent by those uploads
};

class Renderer
{
public:
    virtual ~Renderer() = default;
    // Compiles shaders and creates buffers. False (and `outError` says why) when the context
    // cannot do what the backend needs.
    virtual bool Init(std::string& outError) = 0;
    // Starts a frame on a drawable of the given size in pixels.
    virtual void BeginFrame(int drawableWidth, int drawableHeight) = 0;
    // Draws what one camera sees (clears its viewport as the camera asks).
    virtual void DrawScene(const RenderList& list) = 0;
    // Draws UI geometry on top of everything, stretched from the world's logical screen
    // (screenWidth x screenHeight pixels) to the whole drawable.
    virtual void DrawUi(const UiGeometry& geometry, int screenWidth, int screenHeight) = 0;
    // Ends the frame (before the buffers are swapped).
    virtual void EndFrame() = 0;
    // Reads the current back buffer as tightly packed RGBA rows, top row first.
    virtual std::vector<uint8_t> ReadPixels(int& outWidth, int& outHeight) = 0;
    // The calls made since the last BeginFrame (a whole frame once EndFrame has run).
    virtual const RenderStats& frameStats() const = 0;
};

// The OpenGL 3.3 core backend (needs a current 3.3 core context). With `msaaSamples` > 1 each
// frame is drawn into a multisampled offscreen buffer of that many samples (clamped to what the
// context offers) and resolved into the window's buffer at EndFrame, so that edges are smooth
// whatever visual the window got; when that buffer cannot be made, frames draw directly.
std::unique_ptr<Renderer> CreateGlRenderer(int msaaSamples = 0);

// Writes RGBA pixels (top row first) as a PNG. False on failure (error logged).
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
