// The renderer backend of engine::Renderer for OpenGL 3.3 core and OpenGL ES 3.0 (WebGL 2).
//
// Sections: shader sources; GL helpers; the counting layer; GlRenderer (frame, meshes, sprites,
// lines, UI, read-back, multisampled target).
//
// A frame costs a handful of draw calls however many renderers the scene has: meshes are drawn
// instanced, one call per primitive (and winding) with each instance's matrices and colour in a
// vertex buffer; every sprite of a camera is one instanced call in back-to-front order; every
// line one triangle strip; the whole UI one triangle list over the glyph atlas. The matrices are
// still multiplied on the CPU as they were per draw, so positions come out the same as drawn one
// by one. Everything GL-specific lives in this file; what differs between the two kinds of
// context is in gl_api.h.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/host/gl_api.h"
#include "engine/host/renderer.h"
#include "engine/host/ui_drawing.h"
#include "engine/platform/log.h"

namespace engine
{
namespace
{
// ---- Shader sources ----

// Instanced: each instance brings its model-view-projection, the inverse transpose of its
// model's 3x3 part (normals stay perpendicular under non-uniform scale) and its colour.
const char* MESH_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iMvp;
layout(location = 6) in mat3 iNormalMatrix;
layout(location = 9) in vec4 iColor;
out vec3 vNormal;
flat out vec4 vColor;
void main() {
    vNormal = iNormalMatrix * aNormal;
    vColor = iColor;
    gl_Position = iMvp * vec4(aPosition, 1.0);
})";

const char* MESH_FS = R"(#version 330 core
in vec3 vNormal;
flat in vec4 vColor;
uniform vec3 uLightDirection;
uniform float uAmbient;
out vec4 oColor;
void main() {
    float lambert = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    oColor = vec4(vColor.rgb * (uAmbient + (1.0 - uAmbient) * lambert), vColor.a);
})";

// Line vertices are already in world space: there is no model matrix, just the view-projection.
const char* LINE_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
})";

const char* LINE_FS = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; })";

// Sprites are instances of the unit quad; the built-in shapes are cut out here with a one-pixel
// soft edge. iShape.x: 1 square, 2 circle, 3 ring; iShape.y: the ring's width as a fraction of
// the radius.
const char* SPRITE_VS = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in mat4 iMvp;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec2 iShape;
out vec2 vLocal;
flat out vec4 vColor;
flat out int vShape;
flat out float vThickness;
void main() {
    vLocal = aCorner * 2.0;
    vColor = iColor;
    vShape = int(iShape.x + 0.5);
    vThickness = iShape.y;
    gl_Position = iMvp * vec4(aCorner, 0.0, 1.0);
})";

const char* SPRITE_FS = R"(#version 330 core
in vec2 vLocal;
flat in vec4 vColor;
flat in int vShape;
flat in float vThickness;
out vec4 oColor;
void main() {
    float alpha = 1.0;
    if (vShape >= 2) {
        float r = length(vLocal);
        float edge = max(fwidth(r), 1e-4);
        alpha = 1.0 - smoothstep(1.0 - edge, 1.0, r);
        if (vShape == 3)
            alpha *= smoothstep(1.0 - vThickness - edge, 1.0 - vThickness, r);
    }
    if (alpha <= 0.0)
        discard;
    oColor = vec4(vColor.rgb, vColor.a * alpha);
})";

// UI: pixel positions with texture coordinates into the glyph atlas, whose red channel scales
// the alpha (glyph coverage; 1 at the white texels that solid rectangles sample).
const char* UI_VS = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
})";

const char* UI_FS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r); })";

// ---- GL helpers ----

GLuint CompileShader(GLenum kind, const char* source, std::string& outError)
{
    GLuint shader = glCreateShader(kind);
    // Kept in a named string because textPointer points into it; GL copies the source during
    // glShaderSource, so it may go away afterwards.
    const std::string text = GlslForContext(source);
    const char* textPointer = text.c_str();
    glShaderSource(shader, 1, &textPointer, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        // A longer log is cut to fit, terminator included.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        outError = std::string("shader compile failed: ") + log;
        glDeleteShader(shader);
        // GL never hands out 0 as a shader name, so callers can test the result as a boolean.
        return 0;
    }
    return shader;
}

// Compiles both stages and links them, returning 0 with outError filled on failure. No shader or
// program object is left behind on a failing path.
GLuint LinkProgram(const char* vs, const char* fs, std::string& outError)
{
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs, outError);
    if (!v)
        return 0;
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, outError);
    if (!f)
    {
        // The vertex shader has compiled by now and no program owns it yet, so it must be released
        // here.
        glDeleteShader(v);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Deleting an attached shader just marks it; GL frees it together with the program. Doing this
    // before the status check covers both the success and the failure path.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        outError = std::string("shader link failed: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Buffer size in GL's signed type. The multiplication is done in size_t, so it is not limited to
// the range of int.
GLsizeiptr Bytes(size_t count, size_t size)
{
    return static_cast<GLsizeiptr>(count * size);
}

const void* Offset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// Float attributes at `location` taken from the bound array buffer, `columns` vectors of
// `size` floats (a matrix takes one location per column), advancing once per instance when
// `instanced`.
void FloatAttribute(GLuint location, int size, int columns, size_t stride, size_t offset, bool instanced)
{
    for (int c = 0; c < columns; ++c)
    {
        const GLuint at = location + static_cast<GLuint>(c);
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              Offset(offset + static_cast<size_t>(c * size) * sizeof(float)));
        if (instanced)
            glVertexAttribDivisor(at, 1);
    }
}

// What one mesh instance brings to the mesh shader.
struct MeshInstance
{
    float mvp[16];
    float normalMatrix[9];
    float color[4];
};

// What one sprite instance brings to the sprite shader.
struct SpriteInstance
{
    float mvp[16];
    float color[4];
    float shape[2];  // shape number, ring thickness
};

void CopyColor(const Color& c, float (&out)[4])
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// ---- The counting layer ----

// The GL calls a frame makes, each counted in `stats` as it goes to the driver. Bindings and
// fixed-function settings are remembered, and a call that would set what is already set is not
// made: the renderer is the only user of its context, so what it last set is what GL holds.
// Setup calls (object creation, attribute layouts, queries) go to GL directly.
class CountingGl
{
public:
    RenderStats stats;

    void UseProgram(GLuint program)
    {
        if (Changed(m_program, program))
            glUseProgram(program);
    }
    void BindVertexArray(GLuint vao)
    {
        if (Changed(m_vertexArray, vao))
            glBindVertexArray(vao);
    }
    // GL_ARRAY_BUFFER only: the element buffer belongs to the vertex array.
    void BindArrayBuffer(GLuint buffer)
    {
        if (Changed(m_arrayBuffer, buffer))
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    // Unit 0, the only one the renderer samples.
    void BindTexture(GLuint texture)
    {
        if (Changed(m_texture, texture))
            glBindTexture(GL_TEXTURE_2D, texture);
    }
    void BindFramebuffer(GLenum target, GLuint fbo)
    {
        const bool draw = target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER;
        const bool read = target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER;
        if ((draw && m_drawFramebuffer != static_cast<int64_t>(fbo)) ||
            (read && m_readFramebuffer != static_cast<int64_t>(fbo)))
        {
            ++stats.stateChanges;
            glBindFramebuffer(target, fbo);
        }
        if (draw)
            m_drawFramebuffer = fbo;
        if (read)
            m_readFramebuffer = fbo;
    }
    void Enable(GLenum capability) { SetCapability(capability, true); }
    void Disable(GLenum capability) { SetCapability(capability, false); }
    void BlendFunc(GLenum source, GLenum destination)
    {
        if (Changed(m_blendFunc, {source, destination}))
            glBlendFunc(source, destination);
    }
    void DepthMask(bool write)
    {
        if (Changed(m_depthMask, write ? 1 : 0))
            glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
    void DepthFunc(GLenum function)
    {
        if (Changed(m_depthFunc, function))
            glDepthFunc(function);
    }
    void FrontFace(GLenum mode)
    {
        if (Changed(m_frontFace, mode))
            glFrontFace(mode);
    }
    void CullFace(GLenum mode)
    {
        if (Changed(m_cullFace, mode))
            glCullFace(mode);
    }
    void PolygonOffset(GLfloat factor, GLfloat units)
    {
        if (Changed(m_polygonOffset, {factor, units}))
            glPolygonOffset(factor, units);
    }
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
    {
        if (Changed(m_viewport, {x, y, w, h}))
            glViewport(x, y, w, h);
    }
    void Scissor(GLint x, GLint y, GLsizei w, GLsizei h)
    {
        if (Changed(m_scissor, {x, y, w, h}))
            glScissor(x, y, w, h);
    }
    void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
    {
        if (Changed(m_clearColor, {r, g, b, a}))
            glClearColor(r, g, b, a);
    }

    void Uniform1i(GLint location, GLint v) { Uniform(), glUniform1i(location, v); }
    void Uniform1f(GLint location, GLfloat v) { Uniform(), glUniform1f(location, v); }
    void Uniform2f(GLint location, GLfloat x, GLfloat y) { Uniform(), glUniform2f(location, x, y); }
    void Uniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z)
    {
        Uniform(), glUniform3f(location, x, y, z);
    }
    void UniformMatrix4fv(GLint location, const GLfloat* m)
    {
        Uniform(), glUniformMatrix4fv(location, 1, GL_FALSE, m);
    }

    // Replaces the bound array buffer's contents (the driver may keep the old storage for draws
    // still in flight instead of waiting for them).
    void ArrayBufferData(GLsizeiptr bytes, const void* data)
    {
        Upload(bytes), glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STREAM_DRAW);
    }
    void StaticBufferData(GLenum target, GLsizeiptr bytes, const void* data)
    {
        Upload(bytes), glBufferData(target, bytes, data, GL_STATIC_DRAW);
    }
    void TexImage2D(GLint internalFormat, GLsizei w, GLsizei h, GLenum format, size_t bytes,
                    const void* pixels)
    {
        Upload(static_cast<GLsizeiptr>(bytes));
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    }

    void DrawArrays(GLenum mode, GLint first, GLsizei count) { Draw(), glDrawArrays(mode, first, count); }
    void DrawArraysInstanced(GLenum mode, GLsizei count, GLsizei instances)
    {
        Draw(), glDrawArraysInstanced(mode, 0, count, instances);
    }
    void DrawElementsInstanced(GLsizei count, GLsizei instances)
    {
        Draw(), glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, instances);
    }
    void Clear(GLbitfield mask) { Pass(), glClear(mask); }
    void BlitFramebuffer(GLint w, GLint h)
    {
        Pass(), glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

private:
    // Records `wanted` and counts the change; false when `current` holds it already. Every
    // remembered value starts as one no call sets, so the first call always reaches GL.
    template <class T>
    bool Changed(T& current, const T& wanted)
    {
        if (current == wanted)
            return false;
        current = wanted;
        ++stats.stateChanges;
        return true;
    }
    bool Changed(int64_t& current, GLuint wanted) { return Changed(current, static_cast<int64_t>(wanted)); }
    void SetCapability(GLenum capability, bool on)
    {
        int8_t* state = nullptr;
        switch (capability)
        {
            case GL_DEPTH_TEST:
                state = &m_depthTest;
                break;
            case GL_CULL_FACE:
                state = &m_cullFaceOn;
                break;
            case GL_BLEND:
                state = &m_blend;
                break;
            case GL_SCISSOR_TEST:
                state = &m_scissorTest;
                break;
            case GL_POLYGON_OFFSET_FILL:
                state = &m_polygonOffsetFill;
                break;
            default:
                break;
        }
        const int8_t wanted = on ? 1 : 0;
        if (state && *state == wanted)
            return;
        if (state)
            *state = wanted;
        ++stats.stateChanges;
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    }
    void Uniform() { ++stats.uniformUploads; }
    void Draw() { ++stats.drawCalls; }
    void Pass() { ++stats.passes; }
    void Upload(GLsizeiptr bytes)
    {
        ++stats.uploads;
        stats.uploadedBytes += static_cast<size_t>(bytes);
    }

    int64_t m_program = -1, m_vertexArray = -1, m_arrayBuffer = -1, m_texture = -1;
    int64_t m_drawFramebuffer = -1, m_readFramebuffer = -1;
    int8_t m_depthTest = -1, m_cullFaceOn = -1, m_blend = -1, m_scissorTest = -1, m_polygonOffsetFill = -1;
    int m_depthMask = -1;
    GLenum m_depthFunc = 0, m_frontFace = 0, m_cullFace = 0;
    std::array<GLenum, 2> m_blendFunc{};
    std::array<GLfloat, 2> m_polygonOffset{-1e30f, -1e30f};
    std::array<GLint, 4> m_viewport{-1, -1, -1, -1};
    std::array<GLint, 4> m_scissor{-1, -1, -1, -1};
    std::array<GLfloat, 4> m_clearColor{-1, -1, -1, -1};
};

// ---- GlRenderer ----

// A primitive on the GPU: its vertices and indices, and for each winding (as modelled, and
// mirrored by a negative scale) a vertex array that reads them with an instance buffer of its
// own.
struct GpuMesh
{
    GLuint vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    GLuint vao[2] = {0, 0};
    GLuint instances[2] = {0, 0};
};

// The meshes of one draw call: one primitive in one winding, in the order they were listed.
struct MeshGroup
{
    const Mesh* mesh = nullptr;
    bool mirrored = false;
    size_t first = 0;  // in m_meshInstances
    size_t count = 0;
};

// Owns every GL object it creates; destroy it while its context is current.
class GlRenderer final : public Renderer
{
public:
    // Makes no GL calls. The sample count is a request: it is clamped to the driver's limit when
    // the target is first made, and 1 or less means no multisampling.
    explicit GlRenderer(int msaaSamples) : m_msaaSamples(msaaSamples) {}

    ~GlRenderer() override
    {
        DeleteMultisampleTarget();
        for (auto& [mesh, gpu] : m_meshes)
        {
            glDeleteVertexArrays(2, gpu.vao);
            glDeleteBuffers(2, gpu.instances);
            glDeleteBuffers(1, &gpu.vbo);
            glDeleteBuffers(1, &gpu.ebo);
        }
        glDeleteVertexArrays(1, &m_lineVao);
        glDeleteBuffers(1, &m_lineVbo);
        glDeleteVertexArrays(1, &m_spriteVao);
        glDeleteBuffers(1, &m_spriteVbo);
        glDeleteBuffers(1, &m_spriteInstances);
        glDeleteVertexArrays(1, &m_uiVao);
        glDeleteBuffers(1, &m_uiVbo);
        for (GLuint t : {m_whiteTexture, m_fontTexture})
            if (t)
                glDeleteTextures(1, &t);
        for (GLuint p : {m_meshProgram, m_lineProgram, m_spriteProgram, m_uiProgram})
            if (p)
                glDeleteProgram(p);
    }

    bool Init(std::string& outError) override
    {
        if (!GlContextSuffices(outError))
            return false;
        m_meshProgram = LinkProgram(MESH_VS, MESH_FS, outError);
        m_lineProgram = m_meshProgram ? LinkProgram(LINE_VS, LINE_FS, outError) : 0;
        m_spriteProgram = m_lineProgram ? LinkProgram(SPRITE_VS, SPRITE_FS, outError) : 0;
        m_uiProgram = m_spriteProgram ? LinkProgram(UI_VS, UI_FS, outError) : 0;
        if (!m_uiProgram)
            return false;
        m_meshLight = glGetUniformLocation(m_meshProgram, "uLightDirection");
        m_meshAmbient = glGetUniformLocation(m_meshProgram, "uAmbient");
        m_lineViewProjection = glGetUniformLocation(m_lineProgram, "uViewProjection");
        m_uiScreen = glGetUniformLocation(m_uiProgram, "uScreen");
        glUseProgram(m_uiProgram);
        glUniform1i(glGetUniformLocation(m_uiProgram, "uTexture"), 0);

        // Lines: position (3) + colour (4), refilled per frame.
        glGenVertexArrays(1, &m_lineVao);
        glGenBuffers(1, &m_lineVbo);
        glBindVertexArray(m_lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
        FloatAttribute(0, 3, 1, sizeof(LineVertex), 0, false);
        FloatAttribute(1, 4, 1, sizeof(LineVertex), offsetof(LineVertex, color), false);

        // Sprites: the unit quad as a strip, with the instances beside it.
        const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        glGenVertexArrays(1, &m_spriteVao);
        glGenBuffers(1, &m_spriteVbo);
        glGenBuffers(1, &m_spriteInstances);
        glBindVertexArray(m_spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        FloatAttribute(0, 2, 1, 2 * sizeof(float), 0, false);
        glBindBuffer(GL_ARRAY_BUFFER, m_spriteInstances);
        FloatAttribute(1, 4, 4, sizeof(SpriteInstance), offsetof(SpriteInstance, mvp), true);
        FloatAttribute(5, 4, 1, sizeof(SpriteInstance), offsetof(SpriteInstance, color), true);
        FloatAttribute(6, 2, 1, sizeof(SpriteInstance), offsetof(SpriteInstance, shape), true);

        // UI: position (2) + uv (2) + colour (4).
        glGenVertexArrays(1, &m_uiVao);
        glGenBuffers(1, &m_uiVbo);
        glBindVertexArray(m_uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
        FloatAttribute(0, 2, 1, sizeof(UiVertex), 0, false);
        FloatAttribute(1, 2, 1, sizeof(UiVertex), offsetof(UiVertex, u), false);
        FloatAttribute(2, 4, 1, sizeof(UiVertex), offsetof(UiVertex, r), false);
        glBindVertexArray(0);

        // Stands in for the glyph atlas when no font could be loaded (solid rectangles still draw).
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_whiteTexture);
        glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return true;
    }

    void BeginFrame(int drawableWidth, int drawableHeight) override
    {
        m_gl.stats = {};
        m_width = drawableWidth;
        m_height = drawableHeight;
        BindMultisampleTarget();
        // The clear to black waits for the first camera: one that clears the whole drawable
        // makes it unneeded.
        m_cleared = false;
    }

    void DrawScene(const RenderList& list) override
    {
        const auto x = static_cast<GLint>(list.viewport.x * static_cast<float>(m_width));
        const auto y = static_cast<GLint>(list.viewport.y * static_cast<float>(m_height));
        const auto w = static_cast<GLsizei>(list.viewport.width * static_cast<float>(m_width));
        const auto h = static_cast<GLsizei>(list.viewport.height * static_cast<float>(m_height));
        const bool clearsColour =
            list.clearFlags == CameraClearFlags::Skybox || list.clearFlags == CameraClearFlags::SolidColor;
        if (!(clearsColour && x <= 0 && y <= 0 && x + w >= m_width && y + h >= m_height))
            ClearFrame();
        m_cleared = true;
        m_gl.Viewport(x, y, w, h);
        m_gl.Scissor(x, y, w, h);
        m_gl.DepthMask(true);
        switch (list.clearFlags)
        {
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor:
                // Opaque, so that screenshots do not depend on how a viewer shows alpha.
                m_gl.Enable(GL_SCISSOR_TEST);
                m_gl.ClearColor(list.background.r, list.background.g, list.background.b, 1.0f);
                m_gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
                m_gl.Enable(GL_SCISSOR_TEST);
                m_gl.Clear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        m_gl.Disable(GL_SCISSOR_TEST);

        const Matrix4x4 viewProjection = list.projection * list.view;
        DrawMeshes(list, viewProjection);
        // Lines and sprites blend over the opaque scene, depth-tested but not written, so that
        // overlapping translucent parts do not cut each other.
        m_gl.Enable(GL_BLEND);
        m_gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_gl.DepthMask(false);
        m_gl.Disable(GL_CULL_FACE);
        m_gl.Enable(GL_POLYGON_OFFSET_FILL);
        m_gl.PolygonOffset(-1.0f, -1.0f);
        DrawSprites(list, viewProjection);
        DrawLines(list, viewProjection);
        m_gl.Disable(GL_POLYGON_OFFSET_FILL);
        m_gl.DepthMask(true);
        m_gl.Disable(GL_BLEND);
    }

    void DrawUi(const UiGeometry& geometry, int screenWidth, int screenHeight) override
    {
        ClearFrame();
        if (geometry.vertices.empty())
            return;
        if (!m_fontTexture && !m_fontMissing)
            UploadFont();
        m_gl.Viewport(0, 0, m_width, m_height);
        m_gl.Disable(GL_DEPTH_TEST);
        m_gl.Disable(GL_CULL_FACE);
        m_gl.Enable(GL_BLEND);
        m_gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_gl.UseProgram(m_uiProgram);
        m_gl.Uniform2f(m_uiScreen, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
        m_gl.BindVertexArray(m_uiVao);
        m_gl.BindArrayBuffer(m_uiVbo);
        m_gl.ArrayBufferData(Bytes(geometry.vertices.size(), sizeof(UiVertex)), geometry.vertices.data());
        m_gl.BindTexture(m_fontTexture ? m_fontTexture : m_whiteTexture);
        m_gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(geometry.vertices.size()));
        m_gl.Disable(GL_BLEND);
    }

    void EndFrame() override
    {
        ClearFrame();
        if (m_msaaFbo && m_msaaBound)
        {
            // Resolve the samples into the window's buffer, where swaps and read-backs look.
            m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFbo);
            m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            m_gl.BlitFramebuffer(m_width, m_height);
            m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            m_msaaBound = false;
        }
        glFlush();
    }

    const RenderStats& frameStats() const override { return m_gl.stats; }

    std::vector<uint8_t> ReadPixels(int& outWidth, int& outHeight) override
    {
        outWidth = m_width;
        outHeight = m_height;
        const size_t row = static_cast<size_t>(m_width) * 4;
        std::vector<uint8_t> pixels(row * static_cast<size_t>(m_height));
        m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // GL rows run bottom-up; images run top-down.
        std::vector<uint8_t> flipped(pixels.size());
        for (int yy = 0; yy < m_height; ++yy)
            std::memcpy(&flipped[static_cast<size_t>(yy) * row],
                        &pixels[static_cast<size_t>(m_height - 1 - yy) * row], row);
        return flipped;
    }

private:
    // The whole drawable to black, once per frame, unless a camera has covered it.
    void ClearFrame()
    {
        if (m_cleared)
            return;
        m_cleared = true;
        m_gl.Disable(GL_SCISSOR_TEST);
        m_gl.Viewport(0, 0, m_width, m_height);
        m_gl.DepthMask(true);
        m_gl.ClearColor(0, 0, 0, 1);
        m_gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    GpuMesh& Upload(const Mesh& mesh)
    {
        auto it = m_meshes.find(&mesh);
        if (it != m_meshes.end())
            return it->second;
        GpuMesh& gpu = m_meshes[&mesh];
        std::vector<float> interleaved;
        interleaved.reserve(mesh.vertices.size() * 6);
        for (size_t i = 0; i < mesh.vertices.size(); ++i)
        {
            const Vector3 p = mesh.vertices[i], n = mesh.normals[i];
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
        glGenVertexArrays(2, gpu.vao);
        glGenBuffers(2, gpu.instances);
        for (int winding = 0; winding < 2; ++winding)
        {
            m_gl.BindVertexArray(gpu.vao[winding]);
            m_gl.BindArrayBuffer(gpu.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
            if (winding == 0)
            {
                m_gl.StaticBufferData(GL_ARRAY_BUFFER, Bytes(interleaved.size(), sizeof(float)),
                                      interleaved.data());
                m_gl.StaticBufferData(GL_ELEMENT_ARRAY_BUFFER, Bytes(mesh.indices.size(), sizeof(uint32_t)),
                                      mesh.indices.data());
            }
            FloatAttribute(0, 3, 1, 6 * sizeof(float), 0, false);
            FloatAttribute(1, 3, 1, 6 * sizeof(float), 3 * sizeof(float), false);
            m_gl.BindArrayBuffer(gpu.instances[winding]);
            FloatAttribute(2, 4, 4, sizeof(MeshInstance), offsetof(MeshInstance, mvp), true);
            FloatAttribute(6, 3, 3, sizeof(MeshInstance), offsetof(MeshInstance, normalMatrix), true);
            FloatAttribute(9, 4, 1, sizeof(MeshInstance), offsetof(MeshInstance, color), true);
        }
        gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
        return gpu;
    }

    // Sorts the list's meshes into groups of one primitive and winding (in the order each group
    // first appears, each keeping the list's order) and fills the instances group by group.
    void GroupMeshes(const RenderList& list, const Matrix4x4& viewProjection)
    {
        m_groups.clear();
        m_meshGroupOf.clear();
        for (const MeshDraw& draw : list.meshes)
        {
            if (!draw.mesh)
            {
                m_meshGroupOf.push_back(SIZE_MAX);
                continue;
            }
            // A mirrored model (negative scale) turns its winding inside out.
            const bool mirrored = draw.model.determinant() < 0.0f;
            size_t g = 0;
            while (g < m_groups.size() &&
                   (m_groups[g].mesh != draw.mesh.get() || m_groups[g].mirrored != mirrored))
                ++g;
            if (g == m_groups.size())
                m_groups.push_back({draw.mesh.get(), mirrored, 0, 0});
            ++m_groups[g].count;
            m_meshGroupOf.push_back(g);
        }
        size_t first = 0;
        for (MeshGroup& group : m_groups)
        {
            group.first = first;
            first += group.count;
            group.count = 0;
        }
        m_meshInstances.resize(first);
        for (size_t i = 0; i < list.meshes.size(); ++i)
        {
            if (m_meshGroupOf[i] == SIZE_MAX)
                continue;
            const MeshDraw& draw = list.meshes[i];
            MeshGroup& group = m_groups[m_meshGroupOf[i]];
            MeshInstance& instance = m_meshInstances[group.first + group.count++];
            const Matrix4x4 mvp = viewProjection * draw.model;
            std::memcpy(instance.mvp, mvp.m, sizeof(instance.mvp));
            // The inverse transpose of the model's 3x3 part.
            const Matrix4x4 it = draw.model.inverse().transpose();
            const float normal[9] = {it.m[0], it.m[1], it.m[2], it.m[4], it.m[5],
                                     it.m[6], it.m[8], it.m[9], it.m[10]};
            std::memcpy(instance.normalMatrix, normal, sizeof(normal));
            CopyColor(draw.color, instance.color);
        }
    }

    void DrawMeshes(const RenderList& list, const Matrix4x4& viewProjection)
    {
        // Sprites and lines are depth-tested too, whether or not there are meshes.
        m_gl.Enable(GL_DEPTH_TEST);
        m_gl.DepthFunc(GL_LEQUAL);
        GroupMeshes(list, viewProjection);
        if (m_groups.empty())
            return;
        m_gl.Enable(GL_CULL_FACE);
        m_gl.CullFace(GL_BACK);
        m_gl.UseProgram(m_meshProgram);
        m_gl.Uniform3f(m_meshLight, list.lightDirection.x, list.lightDirection.y, list.lightDirection.z);
        m_gl.Uniform1f(m_meshAmbient, list.ambient);
        for (const MeshGroup& group : m_groups)
        {
            GpuMesh& gpu = Upload(*group.mesh);
            const int winding = group.mirrored ? 1 : 0;
            // Meshes wind so that (b - a) x (c - a) is the outward normal; in the engine's
            // left-handed view space that is clockwise on screen, and mirrored the other way.
            m_gl.FrontFace(group.mirrored ? GL_CCW : GL_CW);
            m_gl.BindVertexArray(gpu.vao[winding]);
            m_gl.BindArrayBuffer(gpu.instances[winding]);
            m_gl.ArrayBufferData(Bytes(group.count, sizeof(MeshInstance)), &m_meshInstances[group.first]);
            m_gl.DrawElementsInstanced(gpu.indexCount, static_cast<GLsizei>(group.count));
        }
    }

    // Every line in one strip: each joins the next through two repeated vertices, whose
    // triangles have no area and draw nothing.
    void DrawLines(const RenderList& list, const Matrix4x4& viewProjection)
    {
        if (list.lines.empty())
            return;
        m_lineStrip.clear();
        for (const LineStrip& line : list.lines)
        {
            const auto begin = list.lineVertices.begin() + static_cast<std::ptrdiff_t>(line.first);
            if (!m_lineStrip.empty())
            {
                m_lineStrip.push_back(m_lineStrip.back());
                m_lineStrip.push_back(*begin);
            }
            m_lineStrip.insert(m_lineStrip.end(), begin, begin + static_cast<std::ptrdiff_t>(line.count));
        }
        m_gl.UseProgram(m_lineProgram);
        m_gl.UniformMatrix4fv(m_lineViewProjection, viewProjection.m);
        m_gl.BindVertexArray(m_lineVao);
        m_gl.BindArrayBuffer(m_lineVbo);
        m_gl.ArrayBufferData(Bytes(m_lineStrip.size(), sizeof(LineVertex)), m_lineStrip.data());
        m_gl.DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(m_lineStrip.size()));
    }

    // Every sprite in one instanced draw: instances draw in order, so they blend back to front
    // as listed.
    void DrawSprites(const RenderList& list, const Matrix4x4& viewProjection)
    {
        if (list.sprites.empty())
            return;
        m_spriteInstanceData.resize(list.sprites.size());
        for (size_t i = 0; i < list.sprites.size(); ++i)
        {
            const SpriteDraw& sprite = list.sprites[i];
            SpriteInstance& instance = m_spriteInstanceData[i];
            const Matrix4x4 mvp = viewProjection * sprite.model;
            std::memcpy(instance.mvp, mvp.m, sizeof(instance.mvp));
            CopyColor(sprite.color, instance.color);
            instance.shape[0] = static_cast<float>(sprite.shape);
            instance.shape[1] = sprite.ringThickness;
        }
        m_gl.UseProgram(m_spriteProgram);
        m_gl.BindVertexArray(m_spriteVao);
        m_gl.BindArrayBuffer(m_spriteInstances);
        m_gl.ArrayBufferData(Bytes(m_spriteInstanceData.size(), sizeof(SpriteInstance)),
                             m_spriteInstanceData.data());
        m_gl.DrawArraysInstanced(GL_TRIANGLE_STRIP, 4, static_cast<GLsizei>(m_spriteInstanceData.size()));
    }

    void UploadFont()
    {
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        if (!TakeGlyphAtlas(pixels, w, h))
        {
            m_fontMissing = true;
            return;
        }
        glGenTextures(1, &m_fontTexture);
        m_gl.BindTexture(m_fontTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        m_gl.TexImage2D(GL_R8, w, h, GL_RED, pixels.size(), pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Makes (or remakes, when the drawable's size changed) the multisampled target and binds
    // it; on any failure multisampling is switched off for good and frames draw directly.
    void BindMultisampleTarget()
    {
        m_msaaBound = false;
        if (m_msaaSamples <= 1 || m_width <= 0 || m_height <= 0)
        {
            m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        if (!m_msaaFbo || m_msaaWidth != m_width || m_msaaHeight != m_height)
        {
            DeleteMultisampleTarget();
            GLint maxSamples = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            const GLsizei samples = std::min<GLsizei>(m_msaaSamples, maxSamples);
            if (samples <= 1)
            {
                m_msaaSamples = 0;
                m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
                return;
            }
            glGenFramebuffers(1, &m_msaaFbo);
            glGenRenderbuffers(1, &m_msaaColor);
            glGenRenderbuffers(1, &m_msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, m_width, m_height);
            glBindRenderbuffer(GL_RENDERBUFFER, m_msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, m_width,
                                             m_height);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            m_gl.BindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      m_msaaDepth);
            const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (!complete)
            {
                m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
                DeleteMultisampleTarget();
                m_msaaSamples = 0;
                return;
            }
            m_msaaWidth = m_width;
            m_msaaHeight = m_height;
        }
        m_gl.BindFramebuffer(GL_FRAMEBUFFER, m_msaaFbo);
        m_msaaBound = true;
    }

    // Can be called when no target exists. Zeroing the names afterwards prevents a second delete
    // and makes the next bind create a new target.
    void DeleteMultisampleTarget()
    {
        if (m_msaaFbo)
            glDeleteFramebuffers(1, &m_msaaFbo);
        for (GLuint* rb : {&m_msaaColor, &m_msaaDepth})
            if (*rb)
                glDeleteRenderbuffers(1, rb);
        m_msaaFbo = m_msaaColor = m_msaaDepth = 0;
        m_msaaWidth = m_msaaHeight = 0;
    }

    CountingGl m_gl;
    int m_width = 0, m_height = 0;
    bool m_cleared = false;  // this frame's drawable has been cleared

    // Requested samples; set to 0 when a target cannot be made, which stops further attempts.
    int m_msaaSamples = 0;
    GLuint m_msaaFbo = 0;
    GLuint m_msaaColor = 0;
    GLuint m_msaaDepth = 0;
    int m_msaaWidth = 0;
    int m_msaaHeight = 0;
    // True while the frame is being drawn into the multisample target and still has to be resolved
    // by EndFrame.
    bool m_msaaBound = false;

    GLuint m_meshProgram = 0, m_lineProgram = 0, m_spriteProgram = 0, m_uiProgram = 0;
    GLint m_meshLight = -1, m_meshAmbient = -1, m_lineViewProjection = -1, m_uiScreen = -1;
    GLuint m_lineVao = 0, m_lineVbo = 0;
    GLuint m_spriteVao = 0, m_spriteVbo = 0, m_spriteInstances = 0;
    GLuint m_uiVao = 0, m_uiVbo = 0;
    GLuint m_whiteTexture = 0, m_fontTexture = 0;
    bool m_fontMissing = false;  // reported once; the white texture stands in
    // Primitives are process-wide and never freed, so their addresses are stable keys.
    std::unordered_map<const Mesh*, GpuMesh> m_meshes;

    // Per-frame scratch, kept so that a steady scene allocates nothing.
    std::vector<MeshGroup> m_groups;
    std::vector<size_t> m_meshGroupOf;  // each listed mesh's group (SIZE_MAX: no mesh)
    std::vector<MeshInstance> m_meshInstances;
    std::vector<SpriteInstance> m_spriteInstanceData;
    std::vector<LineVertex> m_lineStrip;
};
}  // namespace

// Builds the object without touching GL; the caller must still run Init with the context current.
std::unique_ptr<Renderer> CreateGlRenderer(int msaaSamples)
{
    return std::make_unique<GlRenderer>(msaaSamples);
}

}  // namespace engine
