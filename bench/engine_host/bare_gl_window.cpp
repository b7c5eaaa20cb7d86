// The memory peer of the game's window: the least a program needs to show frames as the window
// host does. An SDL2 window of the host's size with an OpenGL 3.3 core context, a 4x multisampled
// colour and depth target resolved into the window each frame, and one shaded triangle, so that
// the driver's shader compiler is loaded as it is for any GL program. The peak-memory benchmark
// runs it beside the game and reports the difference.
//
//   guardline_bare_gl_window [--frames N] [--samples S]   (defaults: 600 frames, 4 samples)
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

// The positions are already in clip space, so the program needs no matrix or uniform. Location 0
// is the attribute index that main enables and points at the vertex buffer.
const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); })";

const char* FRAGMENT_SHADER = R"(#version 330 core
out vec4 oColor;
void main() { oColor = vec4(0.9, 0.6, 0.2, 1.0); })";

// Needs a current GL context. Returns 0 when compilation fails, a name GL gives to no shader, so
// the caller can test the result like a flag.
GLuint Compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

// Returns the exit status 1, so that main can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "guardline_bare_gl_window: %s\n", message.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    int frames = 600;
    int samples = 4;
    // Options are read as name and value pairs, and the bound keeps argv[i + 1] in range: with
    // "--frames 100 --samples 1" argc is 5, and i takes the values 1 and 3.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string arg = argv[i];
        if (arg == "--frames")
            frames = std::atoi(argv[i + 1]);
        else if (arg == "--samples")
            samples = std::atoi(argv[i + 1]);
        else
            return Fail("unknown option " + arg);
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Fail(std::string("no display: ") + SDL_GetError());
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare GL window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          WIDTH, HEIGHT, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
        return Fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    // With no wait for the display's refresh, the run's length depends on the frame count and the
    // drawing speed.
    SDL_GL_SetSwapInterval(0);

    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (!vs || !fs)
        return Fail("shader compile failed");
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Three x, y pairs in clip space; spanning half of each axis, the triangle covers 270 by 480
    // pixels of the window.
    const float triangle[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    // Bound before the attribute calls, because the vertex array records them; the frame loop then
    // needs to bind only this object.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    // With one sample or fewer fbo stays 0, which is also the name of the window's own
    // framebuffer: the loop then draws straight into the window and skips the resolve.
    GLuint fbo = 0, colour = 0, depth = 0;
    if (samples > 1)
    {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, WIDTH, HEIGHT);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // The sample count has to equal the colour buffer's, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, WIDTH, HEIGHT);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return Fail("the multisampled target is incomplete");
    }

    for (int frame = 0; frame < frames; ++frame)
    {
        SDL_Event e;
        // On quit the counter jumps to the limit; the current frame is still drawn and shown, then
        // the loop ends.
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT)
                frame = frames;
        // Bound anew for each frame, since the resolve leaves the window as the draw framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, WIDTH, HEIGHT);
        glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (fbo)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // A blit from a multisampled source needs rectangles of equal size, which the shared
            // WIDTH and HEIGHT ensure.
            glBlitFramebuffer(0, 0, WIDTH, HEIGHT, 0, 0, WIDTH, HEIGHT, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        SDL_GL_SwapWindow(window);
    }

    // Torn down in the reverse order of creation, the context before its window.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
