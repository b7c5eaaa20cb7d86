// The renderer backend of engine::Renderer for OpenGL 3.3 core and OpenGL ES 3.0 (WebGL 2).
//
// Sections: shader sources; GL helpers; GlRenderer (meshes, lines, sprites, UI, read-back).
// Everything GL-specific lives in this file (and text_atlas.cpp for the glyph bitmap); what
// differs between the two kinds of context is in gl_api.h.

#include <algorithm>
#include <array>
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

const char* MESH_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uMvp * vec4(aPosition, 1.0);
})";

const char* MESH_FS = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDirection;
uniform float uAmbient;
out vec4 oColor;
void main() {
    float lambert = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    oColor = vec4(uColor.rgb * (uAmbient + (1.0 - uAmbient) * lambert), uColor.a);
})";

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

// Sprites are the unit quad; the built-in shapes are cut out here with a one-pixel soft edge.
const char* SPRITE_VS = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uMvp;
out vec2 vLocal;
void main() {
    vLocal = aCorner * 2.0;
    gl_Position = uMvp * vec4(aCorner, 0.0, 1.0);
})";

const char* SPRITE_FS = R"(#version 330 core
in vec2 vLocal;
uniform vec4 uColor;
uniform int uShape;       // 1 square, 2 circle, 3 ring
uniform float uThickness; // ring width as a fraction of the radius
out vec4 oColor;
void main() {
    float alpha = 1.0;
    if (uShape >= 2) {
        float r = length(vLocal);
        float edge = max(fwidth(r), 1e-4);
        alpha = 1.0 - smoothstep(1.0 - edge, 1.0, r);
        if (uShape == 3)
            alpha *= smoothstep(1.0 - uThickness - edge, 1.0 - uThickness, r);
    }
    if (alpha <= 0.0)
        discard;
    oColor = vec4(uColor.rgb, uColor.a * alpha);
})";

// UI: pixel positions with texture coordinates; uMode 0 solid, 1 alpha-only texture (text),
// 2 colour texture.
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
uniform int uMode;
out vec4 oColor;
void main() {
    if (uMode == 1)
        oColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
    else if (uMode == 2)
        oColor = vColor * texture(uTexture, vUv);
    else
        oColor = vColor;
})";

// ---- GL helpers ----

GLuint CompileShader(GLenum kind, const char* source, std::string& outError)
{
    GLuint shader = glCreateShader(kind);
    const std::string text = GlslForContext(source);
    const char* textPointer = text.c_str();
    glShaderSource(shader, 1, &textPointer, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        outError = std::string("shader compile failed: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const char* vs, const char* fs, std::string& outError)
{
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs, outError);
    if (!v)
        return 0;
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, outError);
    if (!f)
    {
        glDeleteShader(v);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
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

GLsizeiptr Bytes(size_t count, size_t size)
{
    return static_cast<GLsizeiptr>(count * size);
}

void SetColor(GLint location, const Color& c)
{
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

// The inverse transpose of the model's 3x3 part, so that normals stay perpendicular under
// non-uniform scale.
std::array<float, 9> NormalMatrix(const Matrix4x4& model)
{
    const Matrix4x4 it = model.inverse().transpose();
    return {it.m[0], it.m[1], it.m[2], it.m[4], it.m[5], it.m[6], it.m[8], it.m[9], it.m[10]};
}

// ---- The counting layer ----

// The GL calls a frame makes, each counted in `stats` as it goes to the driver. Setup calls
// (object creation, attribute layouts, queries) go to GL directly.
class CountingGl
{
public:
    RenderStats stats;

    void UseProgram(GLuint program) { State(), glUseProgram(program); }
    void BindVertexArray(GLuint vao) { State(), glBindVertexArray(vao); }
    void BindBuffer(GLenum target, GLuint buffer) { State(), glBindBuffer(target, buffer); }
    void BindTexture(GLenum target, GLuint texture) { State(), glBindTexture(target, texture); }
    void ActiveTexture(GLenum unit) { State(), glActiveTexture(unit); }
    void BindFramebuffer(GLenum target, GLuint fbo) { State(), glBindFramebuffer(target, fbo); }
    void Enable(GLenum capability) { State(), glEnable(capability); }
    void Disable(GLenum capability) { State(), glDisable(capability); }
    void BlendFunc(GLenum source, GLenum destination) { State(), glBlendFunc(source, destination); }
    void DepthMask(GLboolean write) { State(), glDepthMask(write); }
    void DepthFunc(GLenum function) { State(), glDepthFunc(function); }
    void FrontFace(GLenum mode) { State(), glFrontFace(mode); }
    void CullFace(GLenum mode) { State(), glCullFace(mode); }
    void PolygonOffset(GLfloat factor, GLfloat units) { State(), glPolygonOffset(factor, units); }
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) { State(), glViewport(x, y, w, h); }
    void Scissor(GLint x, GLint y, GLsizei w, GLsizei h) { State(), glScissor(x, y, w, h); }
    void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { State(), glClearColor(r, g, b, a); }
    void ReadBuffer(GLenum mode) { State(), glReadBuffer(mode); }

    void Uniform1i(GLint location, GLint v) { Uniform(), glUniform1i(location, v); }
    void Uniform1f(GLint location, GLfloat v) { Uniform(), glUniform1f(location, v); }
    void Uniform2f(GLint location, GLfloat x, GLfloat y) { Uniform(), glUniform2f(location, x, y); }
    void Uniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z)
    {
        Uniform(), glUniform3f(location, x, y, z);
    }
    void Uniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
    {
        Uniform(), glUniform4f(location, x, y, z, w);
    }
    void UniformMatrix3fv(GLint location, const GLfloat* m)
    {
        Uniform(), glUniformMatrix3fv(location, 1, GL_FALSE, m);
    }
    void UniformMatrix4fv(GLint location, const GLfloat* m)
    {
        Uniform(), glUniformMatrix4fv(location, 1, GL_FALSE, m);
    }

    void BufferData(GLenum target, GLsizeiptr bytes, const void* data, GLenum usage)
    {
        Upload(bytes), glBufferData(target, bytes, data, usage);
    }
    void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr bytes, const void* data)
    {
        Upload(bytes), glBufferSubData(target, offset, bytes, data);
    }

    void DrawArrays(GLenum mode, GLint first, GLsizei count) { Draw(), glDrawArrays(mode, first, count); }
    void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset)
    {
        Draw(), glDrawElements(mode, count, type, offset);
    }
    void Clear(GLbitfield mask) { Pass(), glClear(mask); }
    void BlitFramebuffer(GLint w, GLint h)
    {
        Pass(), glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

private:
    void State() { ++stats.stateChanges; }
    void Uniform() { ++stats.uniformUploads; }
    void Draw() { ++stats.drawCalls; }
    void Pass() { ++stats.passes; }
    void Upload(GLsizeiptr bytes)
    {
        ++stats.uploads;
        stats.uploadedBytes += static_cast<size_t>(bytes);
    }
};

struct GpuMesh
{
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
};

// Owns every GL object it creates; destroy it while its context is current.
class GlRenderer final : public Renderer
{
public:
    explicit GlRenderer(int msaaSamples) : m_msaaSamples(msaaSamples) {}

    ~GlRenderer() override
    {
        DeleteMultisampleTarget();
        for (auto& [mesh, gpu] : m_meshes)
        {
            glDeleteVertexArrays(1, &gpu.vao);
            glDeleteBuffers(1, &gpu.vbo);
            glDeleteBuffers(1, &gpu.ebo);
        }
        glDeleteVertexArrays(1, &m_lineVao);
        glDeleteBuffers(1, &m_lineVbo);
        glDeleteVertexArrays(1, &m_spriteVao);
        glDeleteBuffers(1, &m_spriteVbo);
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

        // Lines: position (3) + colour (4), refilled per line.
        glGenVertexArrays(1, &m_lineVao);
        glGenBuffers(1, &m_lineVbo);
        m_gl.BindVertexArray(m_lineVao);
        m_gl.BindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                              reinterpret_cast<const void*>(offsetof(LineVertex, color)));

        // Sprites: the unit quad as a strip.
        const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        glGenVertexArrays(1, &m_spriteVao);
        glGenBuffers(1, &m_spriteVbo);
        m_gl.BindVertexArray(m_spriteVao);
        m_gl.BindBuffer(GL_ARRAY_BUFFER, m_spriteVbo);
        m_gl.BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

        // UI: position (2) + uv (2) + colour (4).
        glGenVertexArrays(1, &m_uiVao);
        glGenBuffers(1, &m_uiVbo);
        m_gl.BindVertexArray(m_uiVao);
        m_gl.BindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<const void*>(offsetof(UiVertex, r)));
        m_gl.BindVertexArray(0);

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_whiteTexture);
        m_gl.BindTexture(GL_TEXTURE_2D, m_whiteTexture);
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
        m_gl.Disable(GL_SCISSOR_TEST);
        m_gl.Viewport(0, 0, m_width, m_height);
        m_gl.DepthMask(GL_TRUE);
        m_gl.ClearColor(0, 0, 0, 1);
        m_gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void DrawScene(const RenderList& list) override
    {
        const auto x = static_cast<GLint>(list.viewport.x * static_cast<float>(m_width));
        const auto y = static_cast<GLint>(list.viewport.y * static_cast<float>(m_height));
        const auto w = static_cast<GLsizei>(list.viewport.width * static_cast<float>(m_width));
        const auto h = static_cast<GLsizei>(list.viewport.height * static_cast<float>(m_height));
        m_gl.Viewport(x, y, w, h);
        m_gl.Scissor(x, y, w, h);
        m_gl.Enable(GL_SCISSOR_TEST);
        m_gl.DepthMask(GL_TRUE);
        switch (list.clearFlags)
        {
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor:
                // Opaque, so that screenshots do not depend on how a viewer shows alpha.
                m_gl.ClearColor(list.background.r, list.background.g, list.background.b, 1.0f);
                m_gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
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
        m_gl.DepthMask(GL_FALSE);
        m_gl.Disable(GL_CULL_FACE);
        m_gl.Enable(GL_POLYGON_OFFSET_FILL);
        m_gl.PolygonOffset(-1.0f, -1.0f);
        DrawSprites(list, viewProjection);
        DrawLines(list, viewProjection);
        m_gl.Disable(GL_POLYGON_OFFSET_FILL);
        m_gl.DepthMask(GL_TRUE);
        m_gl.Disable(GL_BLEND);
    }

    void DrawUi(const UiGeometry& geometry, int screenWidth, int screenHeight) override
    {
        if (geometry.vertices.empty())
            return;
        if (!m_fontTexture)
            UploadFont();
        m_gl.Viewport(0, 0, m_width, m_height);
        m_gl.Disable(GL_DEPTH_TEST);
        m_gl.Disable(GL_CULL_FACE);
        m_gl.Enable(GL_BLEND);
        m_gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_gl.UseProgram(m_uiProgram);
        m_gl.Uniform2f(glGetUniformLocation(m_uiProgram, "uScreen"), static_cast<float>(screenWidth),
                       static_cast<float>(screenHeight));
        m_gl.Uniform1i(glGetUniformLocation(m_uiProgram, "uTexture"), 0);
        const GLint mode = glGetUniformLocation(m_uiProgram, "uMode");
        m_gl.BindVertexArray(m_uiVao);
        m_gl.BindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
        m_gl.BufferData(GL_ARRAY_BUFFER, Bytes(geometry.vertices.size(), sizeof(UiVertex)),
                        geometry.vertices.data(), GL_STREAM_DRAW);
        m_gl.ActiveTexture(GL_TEXTURE0);
        for (const UiBatch& batch : geometry.batches)
        {
            m_gl.Uniform1i(mode, batch.text ? 1 : 0);
            m_gl.BindTexture(GL_TEXTURE_2D, batch.text && m_fontTexture ? m_fontTexture : m_whiteTexture);
            m_gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
        }
        m_gl.BindVertexArray(0);
        m_gl.Disable(GL_BLEND);
    }

    void EndFrame() override
    {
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
        m_gl.ReadBuffer(GL_BACK);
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
    // Makes (or remakes, when the drawable's size changed) the multisampled target and binds
    // it; on any failure multisampling is switched off for good and frames draw directly.
    void BindMultisampleTarget()
    {
        m_msaaBound = false;
        if (m_msaaSamples <= 1 || m_width <= 0 || m_height <= 0)
            return;
        if (!m_msaaFbo || m_msaaWidth != m_width || m_msaaHeight != m_height)
        {
            DeleteMultisampleTarget();
            GLint maxSamples = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            const GLsizei samples = std::min<GLsizei>(m_msaaSamples, maxSamples);
            if (samples <= 1)
            {
                m_msaaSamples = 0;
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
            m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            if (!complete)
            {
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

    int m_msaaSamples = 0;
    GLuint m_msaaFbo = 0;
    GLuint m_msaaColor = 0;
    GLuint m_msaaDepth = 0;
    int m_msaaWidth = 0;
    int m_msaaHeight = 0;
    bool m_msaaBound = false;

    const GpuMesh& Upload(const Mesh& mesh)
    {
        auto it = m_meshes.find(&mesh);
        if (it != m_meshes.end())
            return it->second;
        GpuMesh gpu;
        std::vector<float> interleaved;
        interleaved.reserve(mesh.vertices.size() * 6);
        for (size_t i = 0; i < mesh.vertices.size(); ++i)
        {
            const Vector3 p = mesh.vertices[i], n = mesh.normals[i];
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
        m_gl.BindVertexArray(gpu.vao);
        m_gl.BindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        m_gl.BufferData(GL_ARRAY_BUFFER, Bytes(interleaved.size(), sizeof(float)), interleaved.data(),
                        GL_STATIC_DRAW);
        m_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        m_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, Bytes(mesh.indices.size(), sizeof(uint32_t)),
                        mesh.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        m_gl.BindVertexArray(0);
        gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
        return m_meshes[&mesh] = gpu;
    }

    void DrawMeshes(const RenderList& list, const Matrix4x4& viewProjection)
    {
        m_gl.Enable(GL_DEPTH_TEST);
        m_gl.DepthFunc(GL_LEQUAL);
        m_gl.Enable(GL_CULL_FACE);
        // Meshes wind so that (b - a) x (c - a) is the outward normal; in the engine's
        // left-handed view space that is clockwise on screen.
        m_gl.FrontFace(GL_CW);
        m_gl.CullFace(GL_BACK);
        m_gl.UseProgram(m_meshProgram);
        const GLint mvp = glGetUniformLocation(m_meshProgram, "uMvp");
        const GLint normalMatrix = glGetUniformLocation(m_meshProgram, "uNormalMatrix");
        const GLint color = glGetUniformLocation(m_meshProgram, "uColor");
        m_gl.Uniform3f(glGetUniformLocation(m_meshProgram, "uLightDirection"), list.lightDirection.x,
                       list.lightDirection.y, list.lightDirection.z);
        m_gl.Uniform1f(glGetUniformLocation(m_meshProgram, "uAmbient"), list.ambient);
        for (const MeshDraw& draw : list.meshes)
        {
            if (!draw.mesh)
                continue;
            const GpuMesh& gpu = Upload(*draw.mesh);
            const Matrix4x4 m = viewProjection * draw.model;
            const std::array<float, 9> n = NormalMatrix(draw.model);
            m_gl.UniformMatrix4fv(mvp, m.m);
            m_gl.UniformMatrix3fv(normalMatrix, n.data());
            SetColor(color, draw.color);
            // A mirrored model (negative scale) turns its winding inside out.
            m_gl.FrontFace(draw.model.determinant() < 0.0f ? GL_CCW : GL_CW);
            m_gl.BindVertexArray(gpu.vao);
            m_gl.DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        }
        m_gl.BindVertexArray(0);
        m_gl.FrontFace(GL_CW);
    }

    void DrawLines(const RenderList& list, const Matrix4x4& viewProjection)
    {
        if (list.lines.empty())
            return;
        m_gl.UseProgram(m_lineProgram);
        glUniformMatrix4fv(glGetUniformLocation(m_lineProgram, "uViewProjection"), 1, GL_FALSE,
                           viewProjection.m);
        m_gl.BindVertexArray(m_lineVao);
        m_gl.BindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
        for (const LineDraw& line : list.lines)
        {
            m_gl.BufferData(GL_ARRAY_BUFFER, Bytes(line.strip.size(), sizeof(LineVertex)), line.strip.data(),
                            GL_STREAM_DRAW);
            m_gl.DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(line.strip.size()));
        }
        m_gl.BindVertexArray(0);
    }

    void DrawSprites(const RenderList& list, const Matrix4x4& viewProjection)
    {
        if (list.sprites.empty())
            return;
        m_gl.UseProgram(m_spriteProgram);
        const GLint mvp = glGetUniformLocation(m_spriteProgram, "uMvp");
        const GLint color = glGetUniformLocation(m_spriteProgram, "uColor");
        const GLint shape = glGetUniformLocation(m_spriteProgram, "uShape");
        const GLint thickness = glGetUniformLocation(m_spriteProgram, "uThickness");
        m_gl.BindVertexArray(m_spriteVao);
        for (const SpriteDraw& sprite : list.sprites)
        {
            const Matrix4x4 m = viewProjection * sprite.model;
            m_gl.UniformMatrix4fv(mvp, m.m);
            SetColor(color, sprite.color);
            m_gl.Uniform1i(shape, static_cast<GLint>(sprite.shape));
            m_gl.Uniform1f(thickness, sprite.ringThickness);
            m_gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        m_gl.BindVertexArray(0);
    }

    void UploadFont()
    {
        const uint8_t* pixels = nullptr;
        int w = 0, h = 0;
        if (!GetGlyphAtlas(pixels, w, h))
            return;
        glGenTextures(1, &m_fontTexture);
        m_gl.BindTexture(GL_TEXTURE_2D, m_fontTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    CountingGl m_gl;
    int m_width = 0, m_height = 0;
    GLuint m_meshProgram = 0, m_lineProgram = 0, m_spriteProgram = 0, m_uiProgram = 0;
    GLuint m_lineVao = 0, m_lineVbo = 0, m_spriteVao = 0, m_spriteVbo = 0, m_uiVao = 0, m_uiVbo = 0;
    GLuint m_whiteTexture = 0, m_fontTexture = 0;
    std::unordered_map<const Mesh*, GpuMesh> m_meshes;
};
}  // namespace

std::unique_ptr<Renderer> CreateGlRenderer(int msaaSamples)
{
    return std::make_unique<GlRenderer>(msaaSamples);
}

}  // namespace engine
