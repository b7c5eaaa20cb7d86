// Key-value preference storage (ints, floats and strings by key), kept in memory and written to
// "prefs.json" in the data folder only by Save(), atomically (temporary file, flush, rename).
//
// The file is a JSON object with one member per key: ints as JSON integers, floats as numbers
// with a fraction or exponent, strings as strings. A file that cannot be read (not a JSON object,
// a folder, larger than PREFERENCES_FILE_LIMIT) is moved aside ("prefs.json.damaged-<seconds>",
// with "-2", "-3", ... after it when that name is taken) and the store starts empty; an entry that
// holds anything else (an object, a list, true, null, a number out of range) is kept aside on
// its own, its JSON text as the string "<key>.damaged", and the rest is read. Each is reported
// as an error naming the file and the key. Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine
{
class PreferenceStore
{
public:
    // Loads the store from `folder`/prefs.json (an empty folder string keeps it in memory only).
    explicit PreferenceStore(std::string folder);

    // Suffix of the key that keeps an unreadable entry's text aside.
    static constexpr const char* DAMAGED_ENTRY_SUFFIX = ".damaged";
    // What a key holds.
    enum class Kind
    {
        NONE,
        INT,
        FLOAT,
        STRING,
    };

    bool HasKey(const std::string& key) const;
    Kind KindOf(const std::string& key) const;
    // The first of `base`, `base`-2, `base`-3, ... that is free or already holds `text`: where to
    // keep `text` aside without replacing another set-aside copy, or keeping one twice.
    std::string AsideKey(const std::string& base, const std::string& text) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // As above, taking over the text (a large saved entry is not copied).
    void SetString(const std::string& key, std::string&& value);

    // Writes the file if anything changed since the last save. Returns false (error logged,
    // lastError() set) when it could not be written or made durable (write, fsync, rename, folder
    // sync); the previous file then stays as it was, and the in-memory values are kept (still
    // pending) either way, so a later Save tries again.
    bool Save();
    // Why the last Save failed; empty after a successful one.
    const std::string& lastError() const { return m_lastError; }
    // Whether a file can be created in the store's folder (created when missing): a start-up
    // check, so an unwritable data folder is reported before anything is lost. True for a
    // memory-only store. `why` receives the reason on failure.
    bool CanWrite(std::string& why) const;
    // The path of the file behind the store (empty when memory-only).
    const std::string& path() const { return m_path; }
    size_t Count() const { return m_values.size(); }

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    std::string m_folder;
    std::string m_path;
    bool Fail(std::string why);
    std::map<std::string, Value> m_values;
    bool m_dirty = false;
    std::string m_lastError;
};

// Static accessors of the current world's preference store.
class PlayerPrefs
{
public:
    static bool HasKey(const std::string& key);
    // NONE without a world.
    static PreferenceStore::Kind KindOf(const std::string& key);
    // The current store's AsideKey; `base` without a world.
    static std::string AsideKey(const std::string& base, const std::string& text);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void SetString(const std::string& key, std::string&& value);
    // The current store's Save(); true when there is no world (nothing to write).
    static bool Save();
    // The current store's lastError(); empty without a world.
    static std::string LastSaveError();
};

}  // namespace engine
