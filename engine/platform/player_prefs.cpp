/*
 * Keeps typed values in a map and moves them to and from one JSON file. The constructor loads the
 * file; after that getters and setters work on the map alone, and setters and deletes that remove
 * something raise m_dirty. Save skips the disk while that flag is down; otherwise it writes a
 * temporary file, syncs it, renames it over the old one and syncs the folder, lowering the flag
 * last. An empty m_path marks a store without a file. The static accessors forward to the current
 * world's store and fall back to defaults without one.
 */
#include "engine/platform/player_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>  // renameat2
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/file_read.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace fs = std::filesystem;

namespace
{
constexpr const char* FILE_NAME = "prefs.json";

// Loops because write may take only part of the data: if 4096 of 10000 bytes go out, the next call
// starts at offset 4096. On failure errno is left for the caller to report.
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
    // The parameter has been moved from, so only m_folder may be read here. With an empty folder
    // m_path stays empty, which Save and CanWrite take as "memory only".
    if (!m_folder.empty())
    {
        m_path = (fs::path(m_folder) / FILE_NAME).string();
        Load();
    }
}

namespace
{
// `path` moved to an unused name beside it ("<path>.damaged-<seconds>", then "-2", "-3", ... when
// that is taken): a set-aside copy is never replaced. The new name, or nullopt (`outError` set).
std::optional<std::string> MoveAside(const std::string& path, std::string& outError)
{
    // Whole seconds, so two files set aside within the same second share a base name and are told
    // apart by the "-2", "-3" endings.
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string base = path + ".damaged-" + std::to_string(stamp);
    for (int attempt = 1; attempt < 1000; ++attempt)
    {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // Where the system offers it, the rename itself refuses to replace a name that exists.
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        // EINVAL and ENOSYS mean that the flag or the call is not supported here, so the
        // check-then-rename below takes over; other errors are final.
        if (errno != EINVAL && errno != ENOSYS)
        {
            outError = std::strerror(errno);
            return std::nullopt;
        }
#endif
        std::error_code ec;
        // A plain rename would replace an existing file, hence the check first. symlink_status
        // does not follow links, so a dangling link also counts as a taken name.
        if (fs::exists(fs::symlink_status(aside, ec)))
            continue;
        fs::rename(path, aside, ec);
        if (ec)
        {
            outError = ec.message();
            return std::nullopt;
        }
        return aside;
    }
    outError = "every set-aside name is taken";
    return std::nullopt;
}

// Words for the error message about an entry Load refused. Strings and numbers that fit are stored
// before this is reached, so the default case is left with numbers such as 3000000000 or 1e300.
const char* KindName(const nlohmann::json& value)
{
    switch (value.type())
    {
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::boolean:
            return "true or false";
        case nlohmann::json::value_t::null:
            return "null";
        default:
            return "a number out of range";
    }
}
}  // namespace

// Ends because the map is finite: some numbered key is free at the latest after all the taken
// ones. With "gold.damaged" holding another text the answer is "gold.damaged-2". Only finds the
// key; storing is up to the caller.
std::string PreferenceStore::AsideKey(const std::string& base, const std::string& text) const
{
    for (int attempt = 1;; ++attempt)
    {
        const std::string key = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        auto it = m_values.find(key);
        if (it == m_values.end())
            return key;
        // The same text kept aside by an earlier start is not kept twice.
        if (const auto* kept = std::get_if<std::string>(&it->second); kept && *kept == text)
            return key;
    }
}

// `problem` doubles as the failure flag: it stays empty after a good read and parse, and any text
// in it sends the whole file aside. m_dirty is not raised here, so loading alone does not cause a
// write.
void PreferenceStore::Load()
{
    std::string problem;
    FileReadError readError = FileReadError::NONE;
    std::optional<std::string> text = ReadFileLimited(m_path, PREFERENCES_FILE_LIMIT, problem, &readError);
    // No file is the normal first start: nothing to move aside and nothing to report.
    if (readError == FileReadError::MISSING)
        return;
    if (!text)
        problem = m_path + ": " + problem;
    nlohmann::json doc;
    if (text)
    {
        try
        {
            // The last argument turns parse exceptions off; bad syntax then comes back as a
            // discarded value, tested next.
            doc = nlohmann::json::parse(*text, nullptr, false);
            if (doc.is_discarded())
                problem = m_path + ": not valid JSON";
            else if (!doc.is_object())
                problem = m_path + ": not a JSON object";
        }
        catch (const std::bad_alloc&)
        {
            problem = m_path + ": not enough memory to read it";
        }
    }
    if (!problem.empty())
    {
        // Keep the damaged file for inspection instead of overwriting it on the next save.
        std::string moveError;
        const std::optional<std::string> aside = MoveAside(m_path, moveError);
        Log::Error("preferences: " + problem + "; " +
                   (aside ? "kept aside as " + *aside : "could not move it aside: " + moveError) +
                   "; starting empty");
        return;
    }
    // An entry that is not an int, a float or a string is kept aside on its own (its JSON text as
    // a string under another key) and the others are read.
    std::vector<std::pair<std::string, std::string>> damaged;
    // Refused entries are only collected here and stored after the loop, once all good keys are
    // known. With "a": [1] and "a.damaged": "x", storing at once would let the later "x" overwrite
    // the copy; done afterwards, the copy goes to "a.damaged-2".
    for (auto it = doc.begin(); it != doc.end(); ++it)
    {
        const auto& v = it.value();
        // The parser types non-negative integers as unsigned, and is_number_integer is true for
        // those too. So this branch takes the negative ones and the next takes the rest, each
        // checked against the int range before narrowing.
        if (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() >= INT32_MIN &&
            v.get<long long>() <= INT32_MAX)
            m_values[it.key()] = static_cast<int>(v.get<long long>());
        else if (v.is_number_unsigned() &&
                 v.get<unsigned long long>() <= static_cast<unsigned long long>(INT32_MAX))
            m_values[it.key()] = static_cast<int>(v.get<unsigned long long>());
        // Narrowing a finite double beyond float range is undefined; Save only writes floats.
        else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
                 std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max()))
            m_values[it.key()] = static_cast<float>(v.get<double>());
        else if (v.is_string())
            m_values[it.key()] = v.get<std::string>();
        else
            damaged.emplace_back(it.key(), v.dump());
    }
    for (auto& [key, json] : damaged)
    {
        // `doc` still holds the original value, which gives the message its kind; `json` is only
        // its text.
        const nlohmann::json& value = doc[key];
        const std::string aside = AsideKey(key + DAMAGED_ENTRY_SUFFIX, json);
        Log::Error("preferences: " + m_path + ": the value of '" + key + "' is " + KindName(value) +
                   ", not a number or a string; kept aside as '" + aside + "'");
        // Moved last, since AsideKey above still compares this text.
        m_values[aside] = std::move(json);
    }
}

PreferenceStore::Kind PreferenceStore::KindOf(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return Kind::NONE;
    if (std::holds_alternative<int>(it->second))
        return Kind::INT;
    if (std::holds_alternative<float>(it->second))
        return Kind::FLOAT;
    return Kind::STRING;
}

bool PreferenceStore::HasKey(const std::string& key) const
{
    return m_values.count(key) != 0;
}

void PreferenceStore::DeleteKey(const std::string& key)
{
    // Deleting a key that is not there changes nothing, so it does not cause a write.
    if (m_values.erase(key))
        m_dirty = true;
}

void PreferenceStore::DeleteAll()
{
    // Must be tested before the clear, which would make the map look empty every time.
    if (!m_values.empty())
        m_dirty = true;
    m_values.clear();
}

// Types are not converted: a key holding a float or a string gives the default, as a missing key
// does.
int PreferenceStore::GetInt(const std::string& key, int defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    if (auto* i = std::get_if<int>(&it->second))
        return *i;
    return defaultValue;
}

// Unlike GetInt this accepts the other number type. Ints beyond 2^24 may round: 16777217 reads as
// 16777216.
float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    if (auto* f = std::get_if<float>(&it->second))
        return *f;
    // An int stored under a key read as float reads as that number.
    if (auto* i = std::get_if<int>(&it->second))
        return static_cast<float>(*i);
    return defaultValue;
}

// Numbers are not turned into text; a key holding one gives the default.
std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second))
        return *s;
    return defaultValue;
}

// Replaces whatever the key held, its type included, and marks the store changed even when the
// value is the same.
void PreferenceStore::SetInt(const std::string& key, int value)
{
    m_values[key] = value;
    m_dirty = true;
}

// NaN and infinities are kept as they are in memory; only the saved file gets 0 for them.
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

// Returns false so that Save can report and leave in one statement. m_dirty is left alone, which
// keeps the changes pending.
bool PreferenceStore::Fail(std::string why)
{
    m_lastError = std::move(why);
    Log::Error("preferences: " + m_lastError);
    return false;
}

// Tests by really creating and removing a small file instead of reading permission bits. It
// neither logs nor touches lastError(); the reason goes to `why` alone.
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
    // O_TRUNC without O_EXCL, so a probe file left by an interrupted run does not make the check
    // fail.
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

bool PreferenceStore::Save()
{
    if (m_path.empty() || !m_dirty)
    {
        m_lastError.clear();
        return true;
    }
    if (std::string reason; !Application::CreateDataFolder(m_folder, reason))
        return Fail("cannot create the data folder " + m_folder + ": " + reason);
    // Starts as an object, not null, so that an emptied store is written as {} and Load accepts it
    // again.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : m_values)
    {
        // Ints and floats are stored as different JSON number types, so each comes back as the
        // type it had: 2 loads as an int, 2.0 as a float.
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
    // The replace handler swaps invalid UTF-8 in a string for the replacement character; the
    // default handler would throw and abort the save.
    const std::string text = doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Beside the target, so the rename stays within one folder and swaps the file in a single
    // step.
    const std::string tmp = m_path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail("cannot write " + tmp + ": " + std::strerror(errno));
    // The data must be on disk before the rename; otherwise a crash could leave the new name on an
    // incomplete file.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    // close stands first so that it runs even after a failed write; its own failure also counts.
    ok = (::close(fd) == 0) && ok;
    if (!ok)
    {
        ::unlink(tmp.c_str());
        return Fail("writing " + tmp + " failed: " + std::strerror(writeErrno ? writeErrno : errno));
    }
    if (::rename(tmp.c_str(), m_path.c_str()) != 0)
    {
        // Kept because the unlink may change errno.
        const int renameErrno = errno;
        ::unlink(tmp.c_str());
        return Fail("cannot replace " + m_path + ": " + std::strerror(renameErrno));
    }
    // Make the rename itself durable: until the folder is synced a crash may bring the old file back.
    int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Fail("cannot open the data folder " + m_folder + " to sync it: " + std::strerror(errno));
    // A file system that cannot sync folders (EINVAL, ENOTSUP) has nothing more to make durable.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int syncErrno = errno;
    ::close(dir);
    if (!synced)
        return Fail("syncing the data folder " + m_folder + " failed: " + std::strerror(syncErrno));
    // Reached only when every step succeeded; each earlier failure return leaves the flag raised
    // for the next Save.
    m_dirty = false;
    m_lastError.clear();
    return true;
}

// ---- Static accessors ----

namespace
{
// The current world's store, or null without a world. Looked up on each call, so the accessors
// follow a change of world; the pointer should not be kept.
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
// `d` comes back both without a world and when the store has no int under the key.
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
// Without a world the value is dropped silently, as in the other setters.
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
    // The text is moved from only when there is a store to take it.
    if (P())
        P()->SetString(key, std::move(v));
}
PreferenceStore::Kind PlayerPrefs::KindOf(const std::string& key)
{
    return P() ? P()->KindOf(key) : PreferenceStore::Kind::NONE;
}
std::string PlayerPrefs::AsideKey(const std::string& base, const std::string& text)
{
    return P() ? P()->AsideKey(base, text) : base;
}
bool PlayerPrefs::Save()
{
    return P() ? P()->Save() : true;
}
// Returns a copy, so the text stays valid after the next Save changes the store's own.
std::string PlayerPrefs::LastSaveError()
{
    return P() ? P()->lastError() : std::string();
}

}  // namespace engine
