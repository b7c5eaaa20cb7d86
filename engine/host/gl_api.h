// The OpenGL entry points of the renderer and what differs between its two kinds of context:
// desktop OpenGL 3.3 core (loaded through libepoxy) and OpenGL ES 3.0 (WebGL 2 in the browser,
// linked directly). Shaders are written once for GLSL 3.30 core; GlslForContext() turns their
// version line into GLSL ES 3.00's where the context is ES.
#pragma once

#include <string>
#include <string_view>

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define ENGINE_GL_ES 1
#else
#include <epoxy/gl.h>
#endif

namespace engine
{

// True when the current context can run the renderer; else `outError` says what it offers.
inline bool GlContextSuffices(std::string& outError)
{
#if defined(ENGINE_GL_ES)
    // An ES context here is always 3.0 or later: the host asks for WebGL 2 or fails.
    (void)outError;
    return true;
#else
    if (epoxy_gl_version() >= 33)
        return true;
    outError = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
               std::to_string(epoxy_gl_version() % 10);
    return false;
#endif
}

// `source` as the context compiles it: unchanged on desktop GL; on ES with the version line of
// GLSL ES 3.00 and default precisions in place of "#version 330 core".
inline std::string GlslForContext(std::string_view source)
{
#if defined(ENGINE_GL_ES)
    constexpr std::string_view desktop = "#version 330 core";
    if (source.substr(0, desktop.size()) == desktop)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n" +
               std::string(source.substr(desktop.size()));
#endif
    return std::string(source);
}

}  // namespace engine
