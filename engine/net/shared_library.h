// Shared libraries opened at first use (dlopen) instead of linked, for what only one feature
// needs: a run that never makes a request or signs one never maps libcurl, libcrypto and what
// they link (TLS, compression, name resolution), which costs megabytes of resident memory in
// relocated pages whether or not a function is called.
//
// Internal to engine/net. Thread-safe: a library is opened at most once per process and stays
// open until the process ends.
#pragma once

#include <string>

namespace engine::detail
{
class SharedLibrary
{
public:
    // Opens the library by its SONAME ("libcurl.so.4"); on failure `error()` says why.
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool ok() const { return m_handle != nullptr && m_error.empty(); }
    // Why the library or one of the symbols bound from it is missing ("" when none is).
    const std::string& error() const { return m_error; }

    // Sets `function` to the library's `name`; a missing symbol leaves it null and the library
    // not ok.
    template <class F>
    void Bind(F& function, const char* name)
    {
        function = reinterpret_cast<F>(Symbol(name));
    }

private:
    void* Symbol(const char* name);

    std::string m_soname;
    void* m_handle = nullptr;
    std::string m_error;
};
}  // namespace engine::detail
