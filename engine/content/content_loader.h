// Internal to engine/content (no stability promise): the parsed form of scene and template files,
// the builder that turns it into scene objects, and the load contexts behind the field codecs.
//
// Scene and template files share one format (an "objects" list; see scene_manager.h). A file is
// parsed once into ContentFile (structural errors are reported then, naming the file); Build
// then creates its objects any number of times:
//   1. every object, suspended (template instances expanded in place, recursively),
//   2. components, attached without lifecycle calls (a Transform-derived type replaces the
//      object's transform),
//   3. parents, then local position, rotation and scale,
//   4. fields, so that references find the objects created in 1 and 2,
//   5. the overrides of template instances.
// The caller then activates the objects (World::ActivateLoaded), or keeps them suspended for a
// template's model.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/fwd.h"
#include "engine/scene/game_object.h"

namespace engine
{
namespace content
{
// Reads and parses a JSON file (comments allowed). On failure `outError` says why, with the
// line and column of a syntax error.
bool ReadJsonFile(const std::string& filePath, Json& out, std::string& outError);

struct ComponentDesc
{
    std::string typeName;
    const TypeInfo* type = nullptr;  // nullptr: unknown type, reported at parse time
    std::string id;
    std::optional<bool> enabled;
    Json fields;  // null when absent
};

struct ObjectDesc
{
    std::string id;
    std::string name = "GameObject";
    bool hasName = false;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::string parentId;
    std::string parentPath;          // {"ref": id, "path": "A/B"}: a descendant of that object
    Json position, rotation, scale;  // null when absent
    std::vector<ComponentDesc> components;
    std::string templatePath;  // non-empty for a template instance
    Json overrides;            // instances only; null when absent

    // How messages name the object.
    const std::string& DisplayName() const { return hasName || templatePath.empty() ? name : templatePath; }
};

struct ContentFile
{
    std::string filePath;  // named in every message about the file
    bool isTemplate = false;
    std::vector<ObjectDesc> objects;
    int rootIndex = -1;  // templates: the one object without a parent
};

// Parses a scene or template document; nullptr (error reported) when it is not one. Entries
// that cannot be used are reported and left out; a template keeps only its root's subtree.
// Field values are moved out of `doc` rather than copied (large scenes).
std::shared_ptr<const ContentFile> ParseContent(Json&& doc, const std::string& filePath, bool isTemplate);

// Creates the objects of `file` in `scene`, all suspended, appending them to `ioObjects` in file
// order (a template instance's objects take the instance's place). `ioTemplateStack` holds the
// resource paths of the templates being expanded, for cycle detection. Returns the template's
// root (nullptr for scenes or when a template has no root). Never throws.
GameObject* Build(const ContentFile& file, World& world, SceneHandle scene,
                  std::vector<std::string>& ioTemplateStack, std::vector<GameObject*>& ioObjects);

// Base of the engine's load contexts: knows the world that assets referenced by fields go to.
class ContextBase : public LoadContext
{
public:
    explicit ContextBase(World& world) : m_world(world) {}
    World& world() const { return m_world; }

private:
    World& m_world;
};

// The world of a load context (the current world for contexts not made by the engine).
World* ContextWorld(LoadContext& ctx);

// Context for files without scene objects (data assets): references are errors.
class AssetContext final : public ContextBase
{
public:
    AssetContext(World& world, std::string filePath, std::string objectName);
    void Error(std::string_view what) override;
    GameObject* ResolveObject(const Json& reference) override;
    Component* ResolveComponentId(const Json& reference) override;
    int errorCount = 0;

private:
    std::string m_file;
    std::string m_object;
};

}  // namespace content

// A template's parsed file and its lazily made model.
struct Template::Impl
{
    std::shared_ptr<const content::ContentFile> file;
    Handle<GameObject> model;
};

}  // namespace engine
