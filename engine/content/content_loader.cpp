// Scene and template files: JSON reading, parsing into ContentFile, and building objects.
//
//   1. JSON files
//   2. load contexts
//   3. parsing
//   4. building (objects, components, parents and transforms, fields, overrides)
#include "engine/content/content_loader.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>

#include "engine/content/asset_database.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/file_read.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

namespace engine::content
{
// ---- 1. JSON files ----

bool ReadJsonFile(const std::string& filePath, Json& out, std::string& outError)
{
    const std::optional<std::string> read = ReadFileLimited(filePath, CONTENT_FILE_LIMIT, outError);
    if (!read)
        return false;
    const std::string& text = *read;
    try
    {
        out = Json::parse(text, nullptr, true, true);
        return true;
    }
    catch (const Json::parse_error& e)
    {
        // The parser counts bytes; people count lines and columns.
        const size_t end = std::min(text.size(), e.byte > 0 ? e.byte - 1 : 0);
        size_t line = 1;
        size_t column = 1;
        for (size_t i = 0; i < end; ++i)
        {
            if (text[i] == '\n')
            {
                ++line;
                column = 1;
            }
            else
                ++column;
        }
        std::string reason = e.what();
        if (auto colon = reason.rfind(": "); colon != std::string::npos)
            reason = reason.substr(colon + 2);
        outError =
            "bad JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
        return false;
    }
    catch (const Json::exception& e)
    {
        // Well-formed text the parser still refuses, such as a number beyond the double range.
        std::string reason = e.what();
        // Cuts the library's leading tag: "[json.exception.out_of_range.406] number overflow ..."
        // becomes "number overflow ...".
        if (auto bracket = reason.find("] "); bracket != std::string::npos)
            reason = reason.substr(bracket + 2);
        outError = "bad JSON: " + reason;
        return false;
    }
}

// ---- 2. load contexts ----

World* ContextWorld(LoadContext& ctx)
{
    // Contexts derived from ContextBase carry their world; for other contexts the current world is
    // the fallback.
    if (auto* base = dynamic_cast<ContextBase*>(&ctx))
        return &base->world();
    return World::Current();
}

namespace
{
// Empty parts are left out: "Mover" and "speed" give "component 'Mover': field 'speed': ", and two
// empty names give no prefix.
std::string FieldPrefix(const std::string& component, const std::string& field)
{
    std::string out;
    if (!component.empty())
        out += "component '" + component + "': ";
    if (!field.empty())
        out += "field '" + field + "': ";
    return out;
}

// An id as written in a file: a string, or a number used as one.
std::string IdKey(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    // The number 7 and the string "7" give the same key, so an id may be written one way and
    // referenced the other. Fractions and other kinds of value give an empty key, which callers
    // treat as no id.
    if (v.is_number_integer())
        return v.dump();
    return {};
}
}  // namespace

AssetContext::AssetContext(World& world, std::string filePath, std::string objectName)
    : ContextBase(world), m_file(std::move(filePath)), m_object(std::move(objectName))
{
}

void AssetContext::Error(std::string_view what)
{
    ++errorCount;
    Log::ContentError(m_file, m_object, FieldPrefix({}, currentField) + std::string(what));
}

GameObject* AssetContext::ResolveObject(const Json&)
{
    // A data asset is read on its own, with no objects around it that an id could name.
    Error("references to scene objects are only valid in scene and template files");
    return nullptr;
}

Component* AssetContext::ResolveComponentId(const Json&)
{
    return nullptr;
}

namespace
{
// Context of one Build of one file: the file's ids and what is being read, for messages.
class FileContext final : public ContextBase
{
public:
    FileContext(World& world, const std::string& file) : ContextBase(world), m_file(file) {}

    void Error(std::string_view what) override
    {
        Log::ContentError(m_file, objectName, FieldPrefix(componentName, currentField) + std::string(what));
    }

    // Resolves {"ref": id, "path": "A/B"}. Object ids are tried before component ids, so an object
    // wins if both use the same id; a component id stands for the object that owns it. The path is
    // then followed from that object. Each failure is reported here and gives nullptr.
    GameObject* ResolveObject(const Json& reference) override
    {
        const std::string id =
            reference.is_object() && reference.contains("ref") ? IdKey(reference["ref"]) : std::string();
        if (id.empty())
        {
            Error("a reference needs an id: {\"ref\": id}");
            return nullptr;
        }
        GameObject* object = nullptr;
        if (auto it = objects.find(id); it != objects.end())
            object = it->second;
        else if (auto c = components.find(id); c != components.end())
            object = &c->second->gameObject();
        if (!object)
        {
            Error("dangling reference '" + id + "': no object or component of this file has that id");
            return nullptr;
        }
        if (auto path = reference.find("path"); path != reference.end())
        {
            if (!path->is_string())
            {
                Error("the \"path\" of reference '" + id + "' must be a string");
                return nullptr;
            }
            Transform* found = object->transform().Find(path->get<std::string>());
            if (!found)
            {
                Error("reference '" + id + "' has no descendant '" + path->get<std::string>() + "'");
                return nullptr;
            }
            object = &found->gameObject();
        }
        return object;
    }

    Component* ResolveComponentId(const Json& reference) override
    {
        // A reference with a path names a descendant object, so it cannot mean a component. Null
        // is returned without an error throughout, since the id may still be valid as an object's.
        if (!reference.is_object() || reference.contains("path"))
            return nullptr;
        auto ref = reference.find("ref");
        if (ref == reference.end())
            return nullptr;
        auto it = components.find(IdKey(*ref));
        return it == components.end() ? nullptr : it->second;
    }

    // Called before each entry is handled; without it a message could name the component or field
    // of the entry before.
    void Reset(const std::string& object, const std::string& component = {})
    {
        objectName = object;
        componentName = component;
        currentField.clear();
    }

    std::string objectName;
    std::string componentName;
    // Ids hold for one Build. A nested template is built with a context of its own, so its ids
    // neither clash with those of the outer file nor can be referenced from it.
    std::unordered_map<std::string, GameObject*> objects;
    std::unordered_map<std::string, Component*> components;

private:
    // A reference to the ContentFile's path, so that file has to outlive this context; Build keeps
    // the context on its stack for that reason.
    const std::string& m_file;
};

// ---- 3. parsing ----

const TypeInfo* TransformType()
{
    // Looked up once and kept, so Transform has to be registered before the first build.
    static const TypeInfo* s_info = TypeRegistry::Instance().Find(std::type_index(typeid(Transform)));
    return s_info;
}

// Returns false only when the entry is not a JSON object. Other mistakes are logged and the key or
// component concerned is skipped, so one typo does not lose the object. Larger values are moved
// out of `entry`, which is used up afterwards.
bool ParseObject(Json& entry, size_t index, const std::string& file, ObjectDesc& d)
{
    // Names the entry by its position from 0 while no name is known: the third entry is "#2".
    const std::string fallbackName = "#" + std::to_string(index);
    if (!entry.is_object())
    {
        Log::ContentError(file, fallbackName, "an object entry must be a JSON object");
        return false;
    }
    // Name and template are read ahead of the loop because the message label and the rules for
    // "overrides" and "components" depend on them, in whatever order the keys come.
    if (auto n = entry.find("name"); n != entry.end())
    {
        if (n->is_string())
        {
            d.name = n->get<std::string>();
            // Lets the build tell a given name from a missing one: an instance without its own
            // name keeps that of the template's root.
            d.hasName = true;
        }
        else
            Log::ContentError(file, fallbackName, "\"name\" must be a string");
    }
    if (auto t = entry.find("template"); t != entry.end())
    {
        if (t->is_string() && !t->get<std::string>().empty())
            d.templatePath = t->get<std::string>();
        else
            Log::ContentError(file, d.name, "\"template\" must be a resource path");
    }
    const std::string label = d.DisplayName();
    auto error = [&](const std::string& what) { Log::ContentError(file, label, what); };

    for (auto it = entry.begin(); it != entry.end(); ++it)
    {
        const std::string& key = it.key();
        Json& v = it.value();
        if (key == "name" || key == "template")
            continue;
        if (key == "id")
        {
            d.id = IdKey(v);
            if (d.id.empty())
                error("\"id\" must be a string or an integer");
        }
        else if (key == "tag")
        {
            if (v.is_string())
                d.tag = v.get<std::string>();
            else
                error("\"tag\" must be a string");
        }
        else if (key == "layer")
        {
            // The range is tested as long long before narrowing to int, so a huge number cannot
            // wrap into 0 to 31.
            if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 31)
                d.layer = v.get<int>();
            else
                error("\"layer\" must be an integer from 0 to 31");
        }
        else if (key == "active")
        {
            if (v.is_boolean())
                d.active = v.get<bool>();
            else
                error("\"active\" must be true or false");
        }
        else if (key == "parent")
        {
            // Accepts a bare id or the {"ref", "path"} form. A null parent means a root and is not
            // an error.
            d.parentId = v.is_object() && v.contains("ref") ? IdKey(v["ref"]) : IdKey(v);
            if (v.is_object() && v.contains("path"))
            {
                if (v["path"].is_string())
                    d.parentPath = v["path"].get<std::string>();
                else
                    error("the \"path\" of \"parent\" must be a string");
            }
            if (d.parentId.empty() && !v.is_null())
                error(
                    "\"parent\" must be the id of an object of this file, or {\"ref\": id, \"path\": "
                    "\"A/B\"}");
        }
        else if (key == "position")
            d.position = std::move(v);
        else if (key == "rotation")
            d.rotation = std::move(v);
        else if (key == "scale")
            d.scale = std::move(v);
        else if (key == "overrides")
        {
            if (d.templatePath.empty())
                error("\"overrides\" only apply to template instances");
            else if (!v.is_array())
                error("\"overrides\" must be a list");
            else
                d.overrides = std::move(v);
        }
        else if (key == "components")
        {
            if (!d.templatePath.empty())
            {
                error("a template instance takes overrides, not components");
                continue;
            }
            if (!v.is_array())
            {
                error("\"components\" must be a list");
                continue;
            }
            for (Json& c : v)
            {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                {
                    error("a component needs a \"type\" name");
                    continue;
                }
                ComponentDesc cd;
                cd.typeName = c["type"].get<std::string>();
                // The type is resolved while parsing, and types without a factory are refused
                // below, so the build can call createComponent without looking anything up or
                // checking again.
                cd.type = TypeRegistry::Instance().Find(cd.typeName);
                if (!cd.type || cd.type->kind != TypeKind::Component || !cd.type->createComponent)
                {
                    error("unknown component type '" + cd.typeName + "'");
                    continue;
                }
                // The order of tests matters: a known key with the right kind of value is taken
                // first, so one that gets past those tests has the wrong kind. "enabled": 1 is
                // reported as a wrong value, "enable": true as an unknown key.
                for (auto ci = c.begin(); ci != c.end(); ++ci)
                {
                    const std::string& ck = ci.key();
                    if (ck == "type")
                        continue;
                    if (ck == "id")
                        cd.id = IdKey(ci.value());
                    else if (ck == "enabled" && ci.value().is_boolean())
                        cd.enabled = ci.value().get<bool>();
                    else if (ck == "fields" && ci.value().is_object())
                        cd.fields = std::move(ci.value());
                    else if (ck == "enabled" || ck == "fields")
                        error("component '" + cd.typeName + "': \"" + ck + "\" has the wrong kind of value");
                    else
                        error("component '" + cd.typeName + "': unknown key '" + ck + "'");
                }
                d.components.push_back(std::move(cd));
            }
        }
        else
            error("unknown key '" + key + "'");
    }
    return true;
}

// Keeps only the subtree of the template's first root and records its index.
void SelectTemplateRoot(ContentFile& f)
{
    std::vector<size_t> roots;
    for (size_t i = 0; i < f.objects.size(); ++i)
        if (f.objects[i].parentId.empty())
            roots.push_back(i);
    if (roots.empty())
    {
        Log::ContentError(f.filePath, "",
                          "a template needs exactly one root object (one without a parent); it has none");
        // ExpandInstance treats a negative index as a template that cannot be instantiated.
        f.rootIndex = -1;
        return;
    }
    if (roots.size() > 1)
    {
        std::string names;
        for (size_t r : roots)
            names += (names.empty() ? "'" : ", '") + f.objects[r].DisplayName() + "'";
        Log::ContentError(f.filePath, "",
                          "a template needs exactly one root object; it has " + std::to_string(roots.size()) +
                              " (" + names + "), only the first is used");
    }
    // emplace keeps the first entry of a duplicated id, as the build does when it resolves
    // parents.
    std::unordered_map<std::string, size_t> byId;
    for (size_t i = 0; i < f.objects.size(); ++i)
        if (!f.objects[i].id.empty())
            byId.emplace(f.objects[i].id, i);
    const size_t root = roots.front();
    // Decide membership for every entry before moving any of them.
    std::vector<bool> underRoot(f.objects.size(), false);
    for (size_t i = 0; i < f.objects.size(); ++i)
    {
        // Walk up the parent chain; the step limit guards against cycles of parents.
        size_t at = i;
        bool found = at == root;
        // Each step moves to the parent until the root is met or no parent is found. If A and B
        // are each other's parent beside a root R, there are 3 entries, so the walk from A stops
        // after 4 steps with found still false and A is left out.
        for (size_t steps = 0; !found && steps <= f.objects.size(); ++steps)
        {
            const std::string& parent = f.objects[at].parentId;
            auto it = parent.empty() ? byId.end() : byId.find(parent);
            if (it == byId.end())
                break;
            at = it->second;
            found = at == root;
        }
        underRoot[i] = found;
    }
    std::vector<ObjectDesc> kept;
    for (size_t i = 0; i < f.objects.size(); ++i)
    {
        if (!underRoot[i])
        {
            if (f.objects[i].parentId.empty())
                continue;  // another root: reported above
            Log::ContentError(f.filePath, f.objects[i].DisplayName(),
                              "is not under the template's root (parent '" + f.objects[i].parentId +
                                  "' missing or in a cycle) and is left out");
            continue;
        }
        // The index refers to the shortened list: if the entry before the root was dropped, the
        // root at 1 is recorded as 0.
        if (i == root)
            f.rootIndex = static_cast<int>(kept.size());
        kept.push_back(std::move(f.objects[i]));
    }
    f.objects = std::move(kept);
}
}  // namespace

// Returns nullptr only when there is no "objects" list. Otherwise the caller gets a file even if
// entries were left out, and a template may come back with rootIndex -1. Values are moved out of
// `doc`, so it must not be used afterwards.
std::shared_ptr<const ContentFile> ParseContent(Json&& doc, const std::string& filePath, bool isTemplate)
{
    auto file = std::make_shared<ContentFile>();
    file->filePath = filePath;
    file->isTemplate = isTemplate;
    auto objects = doc.is_object() ? doc.find("objects") : doc.end();
    if (!doc.is_object() || objects == doc.end() || !objects->is_array())
    {
        Log::ContentError(filePath, "",
                          std::string("not a ") + (isTemplate ? "template" : "scene") +
                              " file: expected {\"objects\": [...]}");
        return nullptr;
    }
    try
    {
        file->objects.reserve(objects->size());
        for (size_t i = 0; i < objects->size(); ++i)
        {
            ObjectDesc d;
            // A refused entry is not stored, so positions in file->objects can be lower than those
            // in the JSON list.
            if (ParseObject((*objects)[i], i, filePath, d))
                file->objects.push_back(std::move(d));
        }
    }
    catch (const std::exception& e)
    {
        // The entries read before the exception are kept, and a template still gets its root
        // chosen from them.
        Log::ContentError(filePath, "", std::string("could not be read: ") + e.what());
    }
    if (isTemplate)
        SelectTemplateRoot(*file);
    return file;
}

// ---- 4. building ----

namespace
{
// A null value means the key was absent, and the transform keeps what it has; for an instance that
// is the template's value. A value that cannot be read changes nothing either. currentField is set
// before each read so that an error names the key.
void ApplyTransformValues(const Json& position, const Json& rotation, const Json& scale, GameObject& go,
                          FileContext& ctx)
{
    Transform& t = go.transform();
    if (!position.is_null())
    {
        ctx.currentField = "position";
        Vector3 p;
        if (FieldCodec<Vector3>::Read(position, p, ctx))
            t.SetLocalPosition(p);
    }
    if (!rotation.is_null())
    {
        ctx.currentField = "rotation";
        Quaternion q;
        if (FieldCodec<Quaternion>::Read(rotation, q, ctx))
            t.SetLocalRotation(q);
    }
    if (!scale.is_null())
    {
        ctx.currentField = "scale";
        Vector3 s;
        if (FieldCodec<Vector3>::Read(scale, s, ctx))
            t.SetLocalScale(s);
    }
    // Cleared so that later errors on the same object are not blamed on "scale".
    ctx.currentField.clear();
}

// Expands a template instance; nullptr (reported) when the template is missing, has no root or
// would contain itself.
GameObject* ExpandInstance(const ObjectDesc& d, World& world, SceneHandle scene,
                           std::vector<std::string>& stack, std::vector<GameObject*>& out, FileContext& ctx)
{
    // The stack lists the templates being expanded, outermost first. If A contains B and B
    // contains A, the stack is A, B when A comes up again, and the message shows "A -> B -> A".
    // Without this test the expansion would not end.
    if (std::find(stack.begin(), stack.end(), d.templatePath) != stack.end())
    {
        std::string chain;
        for (const std::string& s : stack)
            chain += s + " -> ";
        ctx.Error("template cycle: " + chain + d.templatePath + "; an empty object stands in");
        return nullptr;
    }
    std::string error;
    // LoadQuiet hands the reason back, so the error can name the file and object holding the
    // instance rather than the content root.
    auto asset = world.assets().LoadQuiet(typeid(Template), d.templatePath, &error);
    auto tmpl = std::dynamic_pointer_cast<Template>(asset);
    if (!tmpl || !tmpl->m_impl->file || tmpl->m_impl->file->rootIndex < 0)
    {
        // An asset without a usable root is told apart from a failed load. An empty error after a
        // failed load means the details were logged already, so a general reason is given here.
        if (tmpl)
            error = "template '" + d.templatePath + "' has no root object";
        else if (error.empty())
            error = "template '" + d.templatePath + "' could not be read";
        ctx.Error("missing template: " + error + "; an empty object stands in");
        return nullptr;
    }
    // The path is on the stack only while its own content is built, so the same template may be
    // used again by a sibling. Build catches standard exceptions itself, so they do not skip the
    // pop. `tmpl` keeps the parsed file alive meanwhile.
    stack.push_back(d.templatePath);
    GameObject* root = Build(*tmpl->m_impl->file, world, scene, stack, out);
    stack.pop_back();
    return root;
}

// The first component of `object` of the registered type `info` (or a type derived from it).
Component* FindComponentOf(GameObject& object, const TypeInfo& info)
{
    for (const auto& c : object.components())
    {
        if (c->IsDestroyed())
            continue;
        // With an isInstance test derived types match too; without one the component's registered
        // type must be `info` itself.
        if (info.isInstance ? info.isInstance(*c) : TypeRegistry::Instance().FindFor(*c) == &info)
            return c.get();
    }
    return nullptr;
}

// Applies the entries in list order, so a later override of the same value wins. A faulty entry is
// reported and skipped, and the rest still apply.
void ApplyOverrides(const ObjectDesc& d, GameObject& root, FileContext& ctx)
{
    const TypeRegistry& registry = TypeRegistry::Instance();
    for (const Json& o : d.overrides)
    {
        ctx.Reset(d.DisplayName());
        if (!o.is_object())
        {
            ctx.Error("an override must be a JSON object");
            continue;
        }
        std::string path;
        if (auto p = o.find("path"); p != o.end())
        {
            if (!p->is_string())
            {
                ctx.Error("an override's \"path\" must be a string");
                continue;
            }
            path = p->get<std::string>();
        }
        // An override without "path" passes an empty string and is meant for the instance's root,
        // so this relies on Find giving the root for it.
        Transform* targetTransform = root.transform().Find(path);
        if (!targetTransform)
        {
            ctx.Error("override path '" + path + "' names no object of the template instance");
            continue;
        }
        GameObject& target = targetTransform->gameObject();
        // Messages then name the object inside the instance, such as "Door/Handle".
        if (!path.empty())
            ctx.objectName = d.DisplayName() + "/" + path;
        // These stay null unless their key is present, which ApplyTransformValues takes as "leave
        // alone".
        Json position, rotation, scale;
        for (auto it = o.begin(); it != o.end(); ++it)
        {
            const std::string& key = it.key();
            const Json& v = it.value();
            // These keys are handled outside this loop, because "enabled" and "fields" need the
            // component to be found first.
            if (key == "path" || key == "component" || key == "fields" || key == "enabled")
                continue;
            if (key == "active" && v.is_boolean())
                target.SetActive(v.get<bool>());
            else if (key == "name" && v.is_string())
                target.SetName(v.get<std::string>());
            else if (key == "tag" && v.is_string())
                target.SetTag(v.get<std::string>());
            else if (key == "layer" && v.is_number_integer() && v.get<long long>() >= 0 &&
                     v.get<long long>() <= 31)
                target.SetLayer(v.get<int>());
            else if (key == "position")
                position = v;
            else if (key == "rotation")
                rotation = v;
            else if (key == "scale")
                scale = v;
            else if (key == "active" || key == "name" || key == "tag" || key == "layer")
                ctx.Error("override \"" + key + "\" has the wrong kind of value");
            else
                ctx.Error("unknown override key '" + key + "'");
        }
        ApplyTransformValues(position, rotation, scale, target, ctx);

        auto component = o.find("component");
        if (component == o.end())
        {
            // Without a component name these two keys have no target, so they are reported rather
            // than dropped silently.
            if (o.contains("fields") || o.contains("enabled"))
                ctx.Error("an override with \"fields\" or \"enabled\" needs a \"component\" type name");
            continue;
        }
        if (!component->is_string())
        {
            ctx.Error("an override's \"component\" must be a type name");
            continue;
        }
        const std::string typeName = component->get<std::string>();
        const TypeInfo* info = registry.Find(typeName);
        if (!info || info->kind != TypeKind::Component)
        {
            ctx.Error("unknown component type '" + typeName + "' in override");
            continue;
        }
        // If the object has several components of this type, only the first is changed.
        Component* c = FindComponentOf(target, *info);
        ctx.componentName = typeName;
        if (!c)
        {
            ctx.Error("the overridden object has no such component");
            continue;
        }
        if (auto e = o.find("enabled"); e != o.end())
        {
            if (e->is_boolean())
                c->SetEnabled(e->get<bool>());
            else
                ctx.Error("override \"enabled\" must be true or false");
        }
        if (auto f = o.find("fields"); f != o.end())
        {
            // The component's own registered type, so fields of a derived type are found too.
            const TypeInfo* actual = registry.FindFor(*c);
            registry.ReadFields(actual ? *actual : *info, static_cast<void*>(c), *f, ctx);
        }
    }
}

// Works in passes over the whole file because a parent or reference may name an entry further
// down; each pass relies on the one before having covered the file. `created` and `components` run
// parallel to file.objects and to each object's component list, so the same indexes reach the
// description and what was built from it.
GameObject* BuildUnguarded(const ContentFile& file, World& world, SceneHandle scene,
                           std::vector<std::string>& stack, std::vector<GameObject*>& out, FileContext& ctx)
{
    const size_t n = file.objects.size();
    std::vector<GameObject*> created(n, nullptr);
    std::vector<std::vector<Component*>> components(n);
    const TypeInfo* transformType = TransformType();

    // 1. Objects (template instances expanded in place, so file order includes their objects).
    for (size_t i = 0; i < n; ++i)
    {
        const ObjectDesc& d = file.objects[i];
        ctx.Reset(d.DisplayName());
        GameObject* go = d.templatePath.empty() ? nullptr : ExpandInstance(d, world, scene, stack, out, ctx);
        if (!go)
        {
            // Also stands in for an instance that could not be expanded, so ids, parents and tags
            // that concern it still work. Only objects made here are added to `out`; those of an
            // instance were added by its own Build.
            go = world.CreateGameObjectInactive(d.name, scene);
            out.push_back(go);
        }
        else if (d.hasName)
            go->SetName(d.name);
        // These values are optional: when unset, an instance keeps what its template gave it.
        if (d.tag)
            go->SetTag(*d.tag);
        if (d.layer)
            go->SetLayer(*d.layer);
        if (d.active)
            go->SetActive(*d.active);
        created[i] = go;
        if (!d.id.empty() && !ctx.objects.emplace(d.id, go).second)
            ctx.Error("duplicate id '" + d.id + "'; references reach the first object with it");
    }

    // 2. Components, without lifecycle calls.
    for (size_t i = 0; i < n; ++i)
    {
        const ObjectDesc& d = file.objects[i];
        GameObject* go = created[i];
        // Slots start as null and stay so for components that could not be made, which lets the
        // fields pass skip them without shifting the indexes.
        components[i].assign(d.components.size(), nullptr);
        bool replacedTransform = false;
        for (size_t j = 0; j < d.components.size(); ++j)
        {
            const ComponentDesc& cd = d.components[j];
            ctx.Reset(d.DisplayName(), cd.typeName);
            Component* raw = nullptr;
            // An object has its transform from the start, so a listed Transform refers to that one
            // and no second is created.
            if (cd.type == transformType)
                raw = &go->transform();
            else
            {
                std::unique_ptr<Component> c = cd.type->createComponent();
                if (!c)
                    continue;
                // Plain transforms were handled above, so this is a type derived from Transform,
                // which takes the place of the built-in one. Replacing it here, before parents are
                // set, means no parent link is made to a transform that then goes away.
                if (dynamic_cast<Transform*>(c.get()))
                {
                    if (replacedTransform)
                    {
                        ctx.Error("an object has only one transform; this one is ignored");
                        continue;
                    }
                    replacedTransform = true;
                    go->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(c.release())));
                    raw = &go->transform();
                }
                else
                    raw = go->AttachComponent(std::move(c), false);
            }
            // A transform's "enabled" value is ignored without a message.
            if (cd.enabled && raw != &go->transform())
                raw->SetEnabled(*cd.enabled);
            components[i][j] = raw;
            if (!cd.id.empty() && !ctx.components.emplace(cd.id, raw).second)
                ctx.Error("duplicate component id '" + cd.id + "'");
        }
    }

    // 3. Parents, then local values (kept as local values under the parent).
    for (size_t i = 0; i < n; ++i)
    {
        const ObjectDesc& d = file.objects[i];
        if (d.parentId.empty())
            continue;
        ctx.Reset(d.DisplayName());
        auto it = ctx.objects.find(d.parentId);
        if (it == ctx.objects.end())
        {
            ctx.Error("dangling parent reference '" + d.parentId + "'; the object stays a root");
            continue;
        }
        Transform* parentTransform = &it->second->transform();
        // A path reaches inside a template instance, whose objects have no ids in this file:
        // {"ref": "car", "path": "Body/Seat"} parents to the seat.
        if (!d.parentPath.empty())
        {
            parentTransform = parentTransform->Find(d.parentPath);
            if (!parentTransform)
            {
                ctx.Error("parent '" + d.parentId + "' has no descendant '" + d.parentPath +
                          "'; the object stays a root");
                continue;
            }
        }
        Transform& parent = *parentTransform;
        Transform& self = created[i]->transform();
        // Parents are set one by one, so a loop shows up at its last link. If A names B and B
        // names A, A goes under B first; then A is already below B, so B is refused and stays a
        // root.
        if (&parent == &self || parent.IsChildOf(self))
        {
            ctx.Error("parent '" + d.parentId + "' would make a cycle; the object stays a root");
            continue;
        }
        self.SetParent(&parent, false);
    }
    // A loop of its own, after the parent links are complete, so the values are applied under the
    // final parent.
    for (size_t i = 0; i < n; ++i)
    {
        const ObjectDesc& d = file.objects[i];
        ctx.Reset(d.DisplayName());
        ApplyTransformValues(d.position, d.rotation, d.scale, *created[i], ctx);
    }

    // 4. Fields: every object and component of the file exists now.
    const TypeRegistry& registry = TypeRegistry::Instance();
    for (size_t i = 0; i < n; ++i)
    {
        const ObjectDesc& d = file.objects[i];
        for (size_t j = 0; j < d.components.size(); ++j)
        {
            const ComponentDesc& cd = d.components[j];
            Component* c = components[i][j];
            if (!c || cd.fields.is_null())
                continue;
            ctx.Reset(d.DisplayName(), cd.typeName);
            // The void pointer is made from a Component*, as in ApplyOverrides, so the code that
            // reads the fields has to cast it back to Component* before going to the derived type.
            registry.ReadFields(*cd.type, static_cast<void*>(c), cd.fields, ctx);
        }
    }

    // 5. Overrides of template instances.
    for (size_t i = 0; i < n; ++i)
    {
        const ObjectDesc& d = file.objects[i];
        // Run last, so overrides win over the values the template's own Build has read, and their
        // references can reach the objects and components of this file.
        if (!d.templatePath.empty() && !d.overrides.is_null())
            ApplyOverrides(d, *created[i], ctx);
    }

    // Only a template has a root to return; a scene's objects are handed over through `out`.
    if (file.isTemplate && file.rootIndex >= 0 && static_cast<size_t>(file.rootIndex) < n)
        return created[static_cast<size_t>(file.rootIndex)];
    return nullptr;
}
}  // namespace

GameObject* Build(const ContentFile& file, World& world, SceneHandle scene,
                  std::vector<std::string>& ioTemplateStack, std::vector<GameObject*>& ioObjects)
{
    // Created outside the try block so that the handler can still name the object, component and
    // field being read when loading stopped.
    FileContext ctx(world, file.filePath);
    try
    {
        return BuildUnguarded(file, world, scene, ioTemplateStack, ioObjects, ctx);
    }
    catch (const std::exception& e)
    {
        // Whatever was created stays (and is activated by the caller); the rest is lost.
        ctx.Error(std::string("loading stopped: ") + e.what());
    }
    // Null is the normal result for a scene. For a nested template it makes the caller put an
    // empty object in its place, while the objects already made stay in ioObjects.
    return nullptr;
}

}  // namespace engine::content
