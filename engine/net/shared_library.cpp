#include "engine/net/shared_library.h"

#include <dlfcn.h>

namespace engine::detail
{
SharedLibrary::SharedLibrary(const char* soname) : m_soname(soname)
{
    // Local: the library's symbols serve the pointers bound here, not the process's lookups.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
    {
        const char* why = dlerror();
        m_error = std::string("cannot load ") + soname + (why ? std::string(": ") + why : std::string());
    }
}

void* SharedLibrary::Symbol(const char* name)
{
    if (!m_handle)
        return nullptr;
    void* symbol = dlsym(m_handle, name);
    if (!symbol && m_error.empty())
        m_error = std::string("no ") + name + " in " + m_soname;
    return symbol;
}
}  // namespace engine::detail
