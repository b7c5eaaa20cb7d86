// Key-value preference storage (ints, floats and strings by key), kept in memory and written to
// "prefs.json" in the data folder only by Save(), atomically (temporary file, flush, rename).
//
// The file is a JSON object with one member per key: ints as JSON integers, floats as numbers
// with a fraction or exponent, strings as strings. A file that cannot be read is moved aside
// ("prefs.json.damaged-<time>") and the store starts empty. Main thread only.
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

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Writes the file if anything changed since the last save. Returns false (error logged)
    // when it could not be written; the in-memory values are kept either way.
    bool Save();
    // The path of the file behind the store (empty when memory-only).
    const std::string& path() const { return m_path; }
    size_t Count() const { return m_values.size(); }

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    std::string m_folder;
    std::string m_path;
    std::map<std::string, Value> m_values;
    bool m_dirty = false;
};

// Static accessors of the current world's preference store.
class PlayerPrefs
{
public:
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void Save();
};

}  // namespace engine
