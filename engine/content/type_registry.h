// Reflection of component, data-asset and record types for content files and named bindings.
//
// Each type registers once (see RegisterEngineTypes and the layers' Register...Types functions):
//
//   class Bodyguard : public engine::Component {
//   public:
//       static void Reflect(engine::TypeBuilder<Bodyguard>& b) {
//           b.Field("m_runSpeed", &Bodyguard::m_runSpeed).Binding("ResetLevel", &Bodyguard::ResetLevel);
//       }
//   };
//   engine::TypeRegistry::Instance().RegisterComponent<Bodyguard>("Bodyguard");
//
// A field of any type with a FieldCodec can be read from JSON: numbers, bools, strings, enums
// (by number or registered name), vectors, quaternions (Euler degrees [x,y,z] or [x,y,z,w]),
// colours, rectangles, curves, std::vector of any of these, registered record types (a JSON
// object), handles to objects and components of the same file ({"ref": id} or
// {"ref": id, "path": "Child/Name"}), asset references (a resource path string) and event
// bindings. The registry is process-wide metadata, filled before the first world runs.
//
// This header sees only nlohmann's forward declarations: the codecs here reach JSON values
// through the detail functions below (type_registry.cpp), and a source file that reads or
// builds Json values itself includes <nlohmann/json.hpp>.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/scene/component.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"

namespace engine
{
class LoadContext;

using Json = nlohmann::json;

// Argument of a named binding call: none, bool (toggles), int, float, string (input fields).
using BindingArg = std::variant<std::monostate, bool, int, float, std::string>;

struct FieldInfo
{
    std::string name;
    // Reads `value` into the field of `instance`; reports errors through the context.
    std::function<bool(void* instance, const Json& value, LoadContext& ctx)> read;
};

struct BindingInfo
{
    std::string name;
    std::function<void(void* instance, const BindingArg& arg)> invoke;
};

enum class TypeKind
{
    Component,
    DataAsset,
    Record
};

// What the registry knows of one type.
struct TypeInfo
{
    std::string name;
    std::type_index type = typeid(void);
    TypeKind kind = TypeKind::Component;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::shared_ptr<DataAsset>()> createDataAsset;
    // Converts a Component* or DataAsset* (as void*) of an object of this type, or of a type
    // derived from it, to void* of T. For records the instance pointer is T* already.
    std::function<void*(void*)> fromBase;
    // Components only: whether a live component is of this type (or derived from it). Lets the
    // registry map unregistered derived classes to their nearest registered type.
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<BindingInfo> bindings;

    // Searches this type, then its registered bases.
    const FieldInfo* FindField(std::string_view field) const;
    const BindingInfo* FindBinding(std::string_view binding) const;
    bool IsA(const TypeInfo& other) const;
};

template <class T>
class TypeBuilder;

class TypeRegistry
{
public:
    static TypeRegistry& Instance();

    // Registers a component type (default-constructible); calls T::Reflect(builder) if T has one.
    template <class T>
    TypeBuilder<T> RegisterComponent(std::string name);
    // Registers a data-asset type (derived from DataAsset).
    template <class T>
    TypeBuilder<T> RegisterDataAsset(std::string name);
    // Registers a plain record type read from a JSON object (entries of lists in data assets).
    template <class T>
    TypeBuilder<T> RegisterRecord(std::string name);
    // Names of an enumeration's values, so content may write "DIFFICULTY_EASY" instead of 0.
    template <class E>
    void RegisterEnum(std::vector<std::pair<std::string, E>> names);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    // The registered type of a live component (its most derived registered type).
    const TypeInfo* FindFor(const Component& component) const;
    // Calls the named binding on a component; false when the component's type offers none.
    bool Invoke(Component& component, std::string_view binding, const BindingArg& arg = {}) const;
    // Enumeration value of a registered name.
    std::optional<long long> EnumValue(std::type_index enumType, std::string_view name) const;
    // Reads the fields of a JSON object into an instance of a registered type; unknown fields
    // and bad values are reported through the context and skipped (the field keeps its value),
    // and reading goes on. `instance` is the Component* or DataAsset* (converted to void*) for
    // those kinds, the record itself for records. False when anything was reported.
    bool ReadFields(const TypeInfo& info, void* instance, const Json& fields, LoadContext& ctx) const;

    // Adds a type (the Register... templates call this). A name already taken by another type is
    // reported and keeps its first owner.
    TypeInfo& Add(TypeInfo info);

private:
    const TypeInfo* FindDerived(const Component& component) const;

    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::unordered_map<std::string, TypeInfo*> m_byName;
    std::unordered_map<std::type_index, TypeInfo*> m_byType;
    std::unordered_map<std::type_index, std::unordered_map<std::string, long long>> m_enums;
    // Unregistered component classes mapped to their nearest registered base (nullptr: none).
    mutable std::unordered_map<std::type_index, const TypeInfo*> m_derivedCache;
    mutable std::mutex m_cacheMutex;
};

// Reports errors and resolves references while one content file is read. Implemented by the
// content loader; codecs use only this interface.
class LoadContext
{
public:
    virtual ~LoadContext() = default;
    // Reports a content error naming the file, the object being read and the field.
    virtual void Error(std::string_view what) = 0;
    // The object named by a reference value ({"ref": id[, "path": "A/B"]}), or nullptr (error
    // reported when the id is unknown).
    virtual GameObject* ResolveObject(const Json& reference) = 0;
    // The component named by a reference to a component id, if the id names a component.
    virtual Component* ResolveComponentId(const Json& reference) = 0;
    // The field currently read (for messages).
    std::string currentField;
};

// ---- Field codecs ----
template <class T, class Enable = void>
struct FieldCodec;  // static bool Read(const Json&, T& out, LoadContext&)

namespace detail
{
bool ReadNumber(const Json& v, double& out, LoadContext& ctx);
// A whole number in [min, max] (errors reported: a fraction, a value out of range).
bool ReadSignedInteger(const Json& v, long long min, long long max, long long& out, LoadContext& ctx);
bool ReadUnsignedInteger(const Json& v, unsigned long long max, unsigned long long& out, LoadContext& ctx);
// A number within the float range (errors reported).
bool ReadFloat(const Json& v, float& out, LoadContext& ctx);
bool ReadFloats(const Json& v, float* out, int minCount, int maxCount, LoadContext& ctx, int* outCount);
Component* FindComponentOfType(GameObject& object, const std::function<bool(Component*)>& match);
GameObject* HandleTargetObject(const Json& v, LoadContext& ctx, Component** outComponent);
std::shared_ptr<Asset> LoadAssetForField(std::type_index type, const std::string& path, LoadContext& ctx);
bool IsNull(const Json& v);
// An enumeration value by number or registered name (errors reported).
bool ReadEnum(const Json& v, std::type_index enumType, long long& out, LoadContext& ctx);
// Calls `element` for each entry of a JSON list, after `size` with the entry count. False (error
// reported) when `v` is not a list.
bool ReadList(const Json& v, LoadContext& ctx, const std::function<void(size_t)>& size,
              const std::function<void(const Json&)>& element);
// An asset path string; false (error reported) when `v` is neither a string nor null. A null
// value gives an empty path.
bool ReadAssetPath(const Json& v, std::string& out, LoadContext& ctx);
// Reads a JSON object into a record of the registered `type` (errors reported).
bool ReadRecord(const Json& v, std::type_index type, void* record, LoadContext& ctx);

template <class T>
concept HasReflect = requires(TypeBuilder<T>& b)
{
    T::Reflect(b);
};
}  // namespace detail

template <>
struct FieldCodec<bool>
{
    static bool Read(const Json& v, bool& out, LoadContext& ctx);
};
template <>
struct FieldCodec<std::string>
{
    static bool Read(const Json& v, std::string& out, LoadContext& ctx);
};
// Numbers: a whole number within its type's range for an integer field, a number within the
// float range for a float field; anything else is an error naming the value (nothing is rounded,
// truncated or wrapped into the field).
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
{
    static bool Read(const Json& v, T& out, LoadContext& ctx)
    {
        if constexpr (std::is_same_v<T, float>)
            return detail::ReadFloat(v, out, ctx);
        else if constexpr (std::is_floating_point_v<T>)
        {
            double d = 0;
            if (!detail::ReadNumber(v, d, ctx))
                return false;
            out = static_cast<T>(d);
            return true;
        }
        else if constexpr (std::is_signed_v<T>)
        {
            long long value = 0;
            if (!detail::ReadSignedInteger(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                                           value, ctx))
                return false;
            out = static_cast<T>(value);
            return true;
        }
        else
        {
            unsigned long long value = 0;
            if (!detail::ReadUnsignedInteger(v, std::numeric_limits<T>::max(), value, ctx))
                return false;
            out = static_cast<T>(value);
            return true;
        }
    }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static bool Read(const Json& v, E& out, LoadContext& ctx)
    {
        long long value = 0;
        if (!detail::ReadEnum(v, typeid(E), value, ctx))
            return false;
        out = static_cast<E>(value);
        return true;
    }
};
template <>
struct FieldCodec<Vector2>
{
    static bool Read(const Json& v, Vector2& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector3>
{
    static bool Read(const Json& v, Vector3& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector4>
{
    static bool Read(const Json& v, Vector4& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Quaternion>
{
    static bool Read(const Json& v, Quaternion& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Color>
{
    static bool Read(const Json& v, Color& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Rect>
{
    static bool Read(const Json& v, Rect& out, LoadContext& ctx);
};
// A curve: {"keys": [[time, value, inTangent, outTangent], ...]} or [[time, value], ...] with
// smooth tangents.
template <>
struct FieldCodec<Curve>
{
    static bool Read(const Json& v, Curve& out, LoadContext& ctx);
};
template <class T>
struct FieldCodec<std::vector<T>>
{
    static bool Read(const Json& v, std::vector<T>& out, LoadContext& ctx)
    {
        bool ok = true;
        const bool list = detail::ReadList(
            v, ctx,
            [&](size_t count)
            {
                out.clear();  // only a list replaces the field's value
                out.reserve(count);
            },
            [&](const Json& element)
            {
                T item{};
                if (FieldCodec<T>::Read(element, item, ctx))
                    out.push_back(std::move(item));
                else
                    ok = false;
            });
        return list && ok;
    }
};
// Handles to objects and components of the same file.
template <class T>
struct FieldCodec<Handle<T>>
{
    static bool Read(const Json& v, Handle<T>& out, LoadContext& ctx)
    {
        out.Reset();
        if (detail::IsNull(v))
            return true;
        Component* direct = nullptr;
        GameObject* object = detail::HandleTargetObject(v, ctx, &direct);
        if constexpr (std::is_same_v<T, GameObject>)
        {
            out = Handle<T>(object);
            return object != nullptr;
        }
        else
        {
            if (auto* typed = dynamic_cast<T*>(direct))
            {
                out = Handle<T>(typed);
                return true;
            }
            if (!object)
                return false;
            Component* found = detail::FindComponentOfType(
                *object, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
            if (!found)
            {
                ctx.Error("the referenced object has no component of the field's type");
                return false;
            }
            out = Handle<T>(dynamic_cast<T*>(found));
            return true;
        }
    }
};
// Asset references: a resource path string (or null).
template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>>
{
    static bool Read(const Json& v, std::shared_ptr<A>& out, LoadContext& ctx)
    {
        out.reset();
        std::string path;
        if (!detail::ReadAssetPath(v, path, ctx))
            return false;
        if (path.empty())
            return true;
        auto asset = detail::LoadAssetForField(typeid(A), path, ctx);
        out = std::dynamic_pointer_cast<A>(asset);
        if (asset && !out)
            ctx.Error("asset '" + path + "' is not of the field's type");
        return out != nullptr;
    }
};
// Registered record types (plain structs) read from a JSON object.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && detail::HasReflect<T> &&
                                      !std::is_base_of_v<Component, T> && !std::is_base_of_v<Asset, T>>>
{
    static bool Read(const Json& v, T& out, LoadContext& ctx)
    {
        return detail::ReadRecord(v, typeid(T), &out, ctx);
    }
};

// ---- Builder ----
template <class T>
class TypeBuilder
{
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    // A serialised field read with its FieldCodec.
    template <class M>
    TypeBuilder& Field(std::string name, M T::*member)
    {
        m_info.fields.push_back(
            {std::move(name), [member](void* instance, const Json& value, LoadContext& ctx)
             { return FieldCodec<M>::Read(value, static_cast<T*>(instance)->*member, ctx); }});
        return *this;
    }
    // Inherit the fields and bindings of a registered base type (register the base first).
    template <class B>
    TypeBuilder& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        m_info.base = TypeRegistry::Instance().Find(typeid(B));
        return *this;
    }
    // Named operations callable from buttons, toggles, input fields and clip events.
    TypeBuilder& Binding(std::string name, void (T::*fn)())
    {
        m_info.bindings.push_back(
            {std::move(name), [fn](void* i, const BindingArg&) { (static_cast<T*>(i)->*fn)(); }});
        return *this;
    }
    TypeBuilder& Binding(std::string name, void (T::*fn)(bool))
    {
        m_info.bindings.push_back({std::move(name), [fn](void* i, const BindingArg& a)
                                   {
                                       const bool* b = std::get_if<bool>(&a);
                                       (static_cast<T*>(i)->*fn)(b ? *b : false);
                                   }});
        return *this;
    }
    TypeBuilder& Binding(std::string name, void (T::*fn)(int))
    {
        m_info.bindings.push_back({std::move(name), [fn](void* i, const BindingArg& a)
                                   {
                                       int v = 0;
                                       if (auto* p = std::get_if<int>(&a))
                                           v = *p;
                                       else if (auto* f = std::get_if<float>(&a))
                                           v = static_cast<int>(*f);
                                       (static_cast<T*>(i)->*fn)(v);
                                   }});
        return *this;
    }
    TypeBuilder& Binding(std::string name, void (T::*fn)(float))
    {
        m_info.bindings.push_back({std::move(name), [fn](void* i, const BindingArg& a)
                                   {
                                       float v = 0;
                                       if (auto* p = std::get_if<float>(&a))
                                           v = *p;
                                       else if (auto* n = std::get_if<int>(&a))
                                           v = static_cast<float>(*n);
                                       (static_cast<T*>(i)->*fn)(v);
                                   }});
        return *this;
    }
    TypeBuilder& Binding(std::string name, void (T::*fn)(const std::string&))
    {
        m_info.bindings.push_back({std::move(name), [fn](void* i, const BindingArg& a)
                                   {
                                       const std::string* s = std::get_if<std::string>(&a);
                                       (static_cast<T*>(i)->*fn)(s ? *s : std::string());
                                   }});
        return *this;
    }
    TypeInfo& info() { return m_info; }

private:
    TypeInfo& m_info;
};

template <class T>
TypeBuilder<T> TypeRegistry::RegisterComponent(std::string name)
{
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    if (const TypeInfo* existing = Find(typeid(T)))
        return TypeBuilder<T>(const_cast<TypeInfo&>(*existing));
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    info.kind = TypeKind::Component;
    info.createComponent = []
    {
        auto component = std::make_unique<T>();
        detail::ComponentHooks::Stamp(*component);
        return std::unique_ptr<Component>(std::move(component));
    };
    info.fromBase = [](void* p) -> void* { return static_cast<T*>(static_cast<Component*>(p)); };
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    TypeBuilder<T> builder(Add(std::move(info)));
    if constexpr (detail::HasReflect<T>)
        T::Reflect(builder);
    return builder;
}

template <class T>
TypeBuilder<T> TypeRegistry::RegisterDataAsset(std::string name)
{
    static_assert(std::is_base_of_v<DataAsset, T>, "data assets derive from engine::DataAsset");
    if (const TypeInfo* existing = Find(typeid(T)))
        return TypeBuilder<T>(const_cast<TypeInfo&>(*existing));
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    info.kind = TypeKind::DataAsset;
    info.createDataAsset = [] { return std::shared_ptr<DataAsset>(std::make_shared<T>()); };
    info.fromBase = [](void* p) -> void* { return static_cast<T*>(static_cast<DataAsset*>(p)); };
    TypeBuilder<T> builder(Add(std::move(info)));
    if constexpr (detail::HasReflect<T>)
        T::Reflect(builder);
    return builder;
}

template <class T>
TypeBuilder<T> TypeRegistry::RegisterRecord(std::string name)
{
    if (const TypeInfo* existing = Find(typeid(T)))
        return TypeBuilder<T>(const_cast<TypeInfo&>(*existing));
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    info.kind = TypeKind::Record;
    info.fromBase = [](void* p) -> void* { return p; };
    TypeBuilder<T> builder(Add(std::move(info)));
    if constexpr (detail::HasReflect<T>)
        T::Reflect(builder);
    return builder;
}

template <class E>
void TypeRegistry::RegisterEnum(std::vector<std::pair<std::string, E>> names)
{
    auto& table = m_enums[typeid(E)];
    for (auto& [n, v] : names)
        table[n] = static_cast<long long>(v);
}

}  // namespace engine
