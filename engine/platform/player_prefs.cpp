/*
 * Keeps preferences in a map of typed values, reads them once from a JSON file at construction and
 * writes the whole map back on Save. Setters and effective deletions only mark the store dirty;
 * Save skips a clean store and clears the mark once the new file and its folder entry are synced.
 * Loading is all or nothing: one bad entry empties the map and sets the file aside. The static
 * accessors at the end pass calls to the current world's store, and return defaults or do nothing
 * without a world.
 */
#include "engine/platform/player_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace fs = std::filesystem;

namespace
{
constexpr const char* FILE_NAME = "prefs.json";

// Loops because write may accept only part of the data: if 4096 of 10000 bytes go out, the next
// round starts at offset 4096. A call interrupted by a signal is repeated; other errors end the
// loop with errno still set for the caller's message.
bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size())
    {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

PreferenceStore::PreferenceStore(std::string folder) : m_folder(std::move(folder))
{
    // The parameter has been moved from by now, so the member is the one to test. An empty folder
    // leaves m_path empty, which the other methods take to mean memory-only.
    if (!m_folder.empty())
    {
        m_path = (fs::path(m_folder) / FILE_NAME).string();
        Load();
    }
}

// Fills the map directly and leaves m_dirty unset, so a Save right after loading writes nothing.
void PreferenceStore::Load()
{
    std::error_code ec;
    // No file is the normal first start, not damage.
    if (!fs::exists(m_path, ec))
        return;
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string problem;
    // With exceptions turned off, a syntax error yields a discarded value. Empty text is not valid
    // JSON either, so an empty file is treated as damaged.
    nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (doc.is_discarded())
        problem = "not valid JSON";
    else if (!doc.is_object())
        problem = "not a JSON object";
    if (problem.empty())
    {
        for (auto it = doc.begin(); it != doc.end(); ++it)
        {
            const auto& v = it.value();
            // Integers above INT64_MAX arrive unsigned and would wrap through a signed read.
            if (v.is_number_unsigned() &&
                v.get<unsigned long long>() > static_cast<unsigned long long>(INT32_MAX))
                problem = "value of '" + it.key() + "' is outside the int range";
            else if (v.is_number_integer())
            {
                // This branch takes unsigned values as well, so 5 and -5 both arrive here, the
                // large unsigned ones having been caught above. A value such as -3000000000 fits
                // long long and is then refused by the range test.
                const auto i = v.get<long long>();
                if (i < INT32_MIN || i > INT32_MAX)
                    problem = "value of '" + it.key() + "' is outside the int range";
                else
                    m_values[it.key()] = static_cast<int>(i);
            }
            else if (v.is_number_float())
            {
                // Narrowing a finite double beyond float range is undefined; such a file was not
                // written by Save, which only stores floats.
                const double d = v.get<double>();
                if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                    problem = "value of '" + it.key() + "' is outside the float range";
                else
                    m_values[it.key()] = static_cast<float>(d);
            }
            else if (v.is_string())
                m_values[it.key()] = v.get<std::string>();
            else
                problem = "value of '" + it.key() + "' is neither a number nor a string";
            // Stops at the first problem, so the log names that key and a later entry cannot
            // replace the message.
            if (!problem.empty())
                break;
        }
    }
    if (problem.empty())
        return;
    // Keep the damaged file for inspection instead of overwriting it on the next save.
    m_values.clear();
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string aside = m_path + ".damaged-" + std::to_string(stamp);
    // A failed move is only added to the log message; the store starts empty in either case.
    fs::rename(m_path, aside, ec);
    Log::Error("preferences: " + m_path + " is damaged (" + problem + "); kept aside as " + aside +
               (ec ? " (could not move it: " + ec.message() + ")" : std::string()) + "; starting empty");
}

bool PreferenceStore::HasKey(const std::string& key) const
{
    return m_values.count(key) != 0;
}

void PreferenceStore::DeleteKey(const std::string& key)
{
    // erase returns the number of entries removed, so deleting an unknown key does not cause a
    // file write.
    if (m_values.erase(key))
        m_dirty = true;
}

void PreferenceStore::DeleteAll()
{
    if (!m_values.empty())
        m_dirty = true;
    m_values.clear();
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    // There is no conversion from float: a key holding 2.5f gives the default here, whereas
    // GetFloat does accept a stored int.
    if (auto* i = std::get_if<int>(&it->second))
        return *i;
    return defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    // The exact type is tried first. The int fallback rounds above 2^24: 16777217 reads as
    // 16777216.
    if (auto* f = std::get_if<float>(&it->second))
        return *f;
    // An int stored under a key read as float reads as that number.
    if (auto* i = std::get_if<int>(&it->second))
        return static_cast<float>(*i);
    return defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second))
        return *s;
    return defaultValue;
}

void PreferenceStore::SetInt(const std::string& key, int value)
{
    // Replaces the type along with the value, so a key that held a string is an int from here on.
    // An equal value still marks the store dirty.
    m_values[key] = value;
    m_dirty = true;
}

void PreferenceStore::SetFloat(const std::string& key, float value)
{
    m_values[key] = value;
    m_dirty = true;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value)
{
    m_values[key] = value;
    m_dirty = true;
}

void PreferenceStore::SetString(const std::string& key, std::string&& value)
{
    m_values[key] = std::move(value);
    m_dirty = true;
}

// Records and logs the reason, and returns false so that Save can end with a single return
// statement.
bool PreferenceStore::Fail(std::string why)
{
    m_lastError = std::move(why);
    Log::Error("preferences: " + m_lastError);
    return false;
}

// Tests by really creating a file, since that also covers causes that permission bits do not show,
// such as a read-only file system. It leaves m_lastError alone, which belongs to Save.
bool PreferenceStore::CanWrite(std::string& why) const
{
    if (m_path.empty())
        return true;
    std::string reason;
    if (!Application::CreateDataFolder(m_folder, reason))
    {
        why = "cannot create the data folder " + m_folder + ": " + reason;
        return false;
    }
    const std::string probe = (fs::path(m_folder) / ".write-test").string();
    // O_TRUNC without O_EXCL lets a probe file left by an interrupted run be reused.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        why = "cannot write in the data folder " + m_folder + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// The order is what protects the old file: write a temporary file, sync it, rename it over the
// real one, then sync the folder. Each early exit leaves m_dirty set, so the next call starts over
// with the full map.
bool PreferenceStore::Save()
{
    if (m_path.empty() || !m_dirty)
    {
        m_lastError.clear();
        return true;
    }
    // Repeated on every write, because the folder may have been removed since start-up.
    if (std::string reason; !Application::CreateDataFolder(m_folder, reason))
        return Fail("cannot create the data folder " + m_folder + ": " + reason);
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : m_values)
    {
        // The stored type decides the JSON form: an int 2 is written as 2 and a float 2 as 2.0, so
        // Load restores each with its own type.
        if (auto* i = std::get_if<int>(&value))
            doc[key] = *i;
        else if (auto* f = std::get_if<float>(&value))
        {
            // Non-finite floats have no JSON form; they are stored as 0 rather than corrupting the file.
            doc[key] = std::isfinite(*f) ? static_cast<double>(*f) : 0.0;
        }
        else
            doc[key] = std::get<std::string>(value);
    }
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw
    // and abandon the save.
    const std::string text = doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Placed beside the target, because rename can only replace a file atomically within one file
    // system.
    const std::string tmp = m_path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail("cannot write " + tmp + ": " + std::strerror(errno));
    // The data must be on disk before the rename; otherwise a crash could leave the real name
    // pointing at an incomplete file.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Taken before close, which may change errno.
    const int writeErrno = errno;
    // close stands first so that it runs even after a failed write, and its own failure also fails
    // the save.
    ok = (::close(fd) == 0) && ok;
    if (!ok)
    {
        ::unlink(tmp.c_str());
        return Fail("writing " + tmp + " failed: " + std::strerror(writeErrno ? writeErrno : errno));
    }
    if (::rename(tmp.c_str(), m_path.c_str()) != 0)
    {
        const int renameErrno = errno;
        ::unlink(tmp.c_str());
        return Fail("cannot replace " + m_path + ": " + std::strerror(renameErrno));
    }
    // Make the rename itself durable: until the folder is synced a crash may bring the old file back.
    int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place at this point; a failure from here on means only that its
    // durability is unconfirmed, and the store stays dirty.
    if (dir < 0)
        return Fail("cannot open the data folder " + m_folder + " to sync it: " + std::strerror(errno));
    // A file system that cannot sync folders (EINVAL, ENOTSUP) has nothing more to make durable.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int syncErrno = errno;
    ::close(dir);
    if (!synced)
        return Fail("syncing the data folder " + m_folder + " failed: " + std::strerror(syncErrno));
    m_dirty = false;
    m_lastError.clear();
    return true;
}

// ---- Static accessors ----

namespace
{
// Looks the store up on each call instead of caching it, so the accessors follow a change of the
// current world. Null means there is no world, which callers must test.
PreferenceStore* P()
{
    World* w = World::Current();
    return w ? &w->prefs() : nullptr;
}
}  // namespace

bool PlayerPrefs::HasKey(const std::string& key)
{
    return P() && P()->HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key)
{
    if (P())
        P()->DeleteKey(key);
}
void PlayerPrefs::DeleteAll()
{
    if (P())
        P()->DeleteAll();
}
int PlayerPrefs::GetInt(const std::string& key, int d)
{
    return P() ? P()->GetInt(key, d) : d;
}
float PlayerPrefs::GetFloat(const std::string& key, float d)
{
    return P() ? P()->GetFloat(key, d) : d;
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d)
{
    return P() ? P()->GetString(key, d) : d;
}
void PlayerPrefs::SetInt(const std::string& key, int v)
{
    if (P())
        P()->SetInt(key, v);
}
void PlayerPrefs::SetFloat(const std::string& key, float v)
{
    if (P())
        P()->SetFloat(key, v);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& v)
{
    if (P())
        P()->SetString(key, v);
}
void PlayerPrefs::SetString(const std::string& key, std::string&& v)
{
    // The text is moved only when a store exists; without a world the caller's string is left
    // untouched.
    if (P())
        P()->SetString(key, std::move(v));
}
bool PlayerPrefs::Save()
{
    return P() ? P()->Save() : true;
}
std::string PlayerPrefs::LastSaveError()
{
    return P() ? P()->lastError() : std::string();
}

}  // namespace engine
