// Assets: content loaded by path and shared (templates, controllers, clips, sounds, data assets).
#pragma once

#include <memory>
#include <string>

namespace engine
{
// Base of every asset type. Assets are shared, immutable after loading (data assets may be
// changed by game code at run time, as their owners decide), and cached by path.
class Asset
{
public:
    virtual ~Asset() = default;
    // The resource path the asset was loaded from ("Prefabs/Screens/GameScreen").
    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    void SetPath(std::string path);

private:
    std::string m_path;
    std::string m_name;
};

// Designer-authored data records (difficulty tables, catalogues, settings). A data asset file is
// {"type": "<registered type name>", "fields": {...}} under assets/resources/.
class DataAsset : public Asset
{
public:
    // Called once after its fields were read.
    virtual void OnLoaded() {}
};

}  // namespace engine
