#include "core/services/mono_singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace VXCore::detail
{
std::string UnqualifiedTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Only the outermost class's namespace is dropped; template arguments are kept as written.
    const size_t templateStart = name.find('<');
    const size_t lastScope = name.rfind("::", templateStart);
    if (lastScope != std::string::npos)
        name.erase(0, lastScope + 2);
    return name;
}
}  // namespace VXCore::detail
