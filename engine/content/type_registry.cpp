// Type registry: lookups, binding calls, field reading, and the codecs of the basic field types.
//
//   1. TypeInfo searches
//   2. TypeRegistry: registration, lookups, Invoke, ReadFields
//   3. detail helpers shared by the codec templates
//   4. codecs: bool, string, vectors, quaternion, colour, rect, curve
#include "engine/content/type_registry.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "engine/content/asset_database.h"
#include "engine/content/content_loader.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine
{
// ---- 1. TypeInfo ----

const FieldInfo* TypeInfo::FindField(std::string_view field) const
{
    // Goes from the type itself up its registered bases, so a field of a derived type hides one of
    // the same name further up.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == field)
                return &f;
    return nullptr;
}

const BindingInfo* TypeInfo::FindBinding(std::string_view binding) const
{
    // Same order as FindField: the nearest type that has the name wins.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const BindingInfo& b : t->bindings)
            if (b.name == binding)
                return &b;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const
{
    // Compares addresses, which works because the registry keeps each TypeInfo at one fixed place.
    // A type counts as being itself.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other)
            return true;
    return false;
}

// ---- 2. TypeRegistry ----

namespace
{
// A Transform field that goes through the transform's setters (its values are private and a
// change must bump the transform's version).
template <class V>
FieldInfo TransformField(std::string name, void (Transform::*set)(const V&))
{
    // The value is read into a temporary and handed to the setter only when it is valid, so a bad
    // value leaves the transform and its version unchanged.
    return {std::move(name), [set](void* instance, const Json& value, LoadContext& ctx)
            {
                V v{};
                if (!FieldCodec<V>::Read(value, v, ctx))
                    return false;
                (static_cast<Transform*>(static_cast<Component*>(instance))->*set)(v);
                return true;
            }};
}
}  // namespace

TypeRegistry& TypeRegistry::Instance()
{
    // The transform is registered here, not by a layer, because every content file relies on it
    // and derived transforms (UI rectangles) name it as their base. Never destroyed, so that
    // objects torn down during static destruction can still ask for their type.
    static TypeRegistry* s_instance = []
    {
        // Works on the local pointer throughout: calling Instance() in here would enter the
        // initialisation of s_instance a second time, which is undefined.
        auto* registry = new TypeRegistry();
        TypeBuilder<Transform> b = registry->RegisterComponent<Transform>("Transform");
        b.info().fields.push_back(TransformField<Vector3>("localPosition", &Transform::SetLocalPosition));
        b.info().fields.push_back(TransformField<Quaternion>("localRotation", &Transform::SetLocalRotation));
        b.info().fields.push_back(TransformField<Vector3>("localScale", &Transform::SetLocalScale));
        return registry;
    }();
    return *s_instance;
}

TypeInfo& TypeRegistry::Add(TypeInfo info)
{
    // Each TypeInfo lives in its own allocation, so the base pointers, the map entries and the
    // reference returned here stay valid while m_types grows.
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo* raw = owned.get();
    m_types.push_back(std::move(owned));
    // The two maps treat a repeat differently: registering a class again replaces its entry by
    // type, while a name stays with the type that took it first. A type that lost its name this
    // way can still be found by its class.
    m_byType[raw->type] = raw;
    auto [it, inserted] = m_byName.emplace(raw->name, raw);
    if (!inserted)
        Log::Error("type registry: the name '" + raw->name + "' is already registered for another type");
    {
        // The mutex covers m_derivedCache alone. The type list and the name and type maps have no
        // lock, so types must be registered while no other thread looks anything up.
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_derivedCache.clear();  // a new type may be nearer to some unregistered class
    }
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const
{
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const
{
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindDerived(const Component& component) const
{
    // The run-time class of the object, not the static type of the parameter, is the key of the
    // cache.
    const std::type_index exact = typeid(component);
    {
        // Held just for the lookup, so the search below runs its isInstance calls without the
        // lock. Two threads may both search for the same class; they reach the same answer and
        // store it twice.
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // Tested against end() and not against nullptr, because "no registered type fits" is
        // cached as a null entry too and must not start the search again.
        if (auto it = m_derivedCache.find(exact); it != m_derivedCache.end())
            return it->second;
    }
    // The component's class is not registered: take the registered component type it derives
    // from that has the longest registered base chain (a derived type registered with Base<>
    // wins over its base). Ties go to the later registration, as bases register first.
    const TypeInfo* best = nullptr;
    // Below any real depth, so that a match without a base (depth 0) is still taken.
    int bestDepth = -1;
    for (const auto& t : m_types)
    {
        if (t->kind != TypeKind::Component || !t->isInstance || !t->isInstance(component))
            continue;
        // Counts the links up to the root: a type without a registered base has depth 0, one
        // registered with Transform as its base has depth 1. An unregistered class derived from
        // the latter matches both and gets the one of depth 1.
        int depth = 0;
        for (const TypeInfo* b = t->base; b; b = b->base)
            ++depth;
        if (depth >= bestDepth)
        {
            best = t.get();
            bestDepth = depth;
        }
    }
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_derivedCache[exact] = best;
    return best;
}

const TypeInfo* TypeRegistry::FindFor(const Component& component) const
{
    // The exact class is a single map lookup. Only unregistered classes go on to FindDerived,
    // whose first call per class walks all types.
    if (const TypeInfo* exact = Find(std::type_index(typeid(component))))
        return exact;
    return FindDerived(component);
}

bool TypeRegistry::Invoke(Component& component, std::string_view binding, const BindingArg& arg) const
{
    // fromBase takes an untyped pointer, so it has to be given the address of the Component part;
    // it then yields the pointer the binding expects.
    void* base = static_cast<void*>(&component);
    if (const TypeInfo* info = FindFor(component))
    {
        for (const TypeInfo* t = info; t; t = t->base)
            for (const BindingInfo& b : t->bindings)
                if (b.name == binding)
                {
                    // The pointer is converted for `t`, the type that declares the binding, and
                    // not for `info`, as the binding may belong to a base.
                    b.invoke(t->fromBase(base), arg);
                    return true;
                }
    }
    // A derived type registered without Base<>() still offers the bindings of its registered
    // C++ bases.
    for (const auto& t : m_types)
    {
        // This pass follows the order of registration and stops at the first type that has the
        // binding. Types already seen above are tried again without effect, since none of them had
        // it.
        if (t->kind != TypeKind::Component || !t->isInstance || !t->isInstance(component))
            continue;
        for (const BindingInfo& b : t->bindings)
            if (b.name == binding)
            {
                b.invoke(t->fromBase(base), arg);
                return true;
            }
    }
    // Nothing is logged here, so a caller that needs the binding has to act on the result.
    return false;
}

std::optional<long long> TypeRegistry::EnumValue(std::type_index enumType, std::string_view name) const
{
    // An enumeration without a table and a name missing from its table give the same empty result;
    // the caller reports it.
    auto table = m_enums.find(enumType);
    if (table == m_enums.end())
        return std::nullopt;
    auto it = table->second.find(std::string(name));
    if (it == table->second.end())
        return std::nullopt;
    return it->second;
}

bool TypeRegistry::ReadFields(const TypeInfo& info, void* instance, const Json& fields,
                              LoadContext& ctx) const
{
    // Kept so that the place can be put back at the end. ReadFields calls itself through
    // ReadRecord when a field is a record, and each level adds its own name to the context.
    const std::string outerField = ctx.currentField;
    if (!fields.is_object())
    {
        ctx.Error("expected an object of fields for '" + info.name + "'");
        return false;
    }
    bool ok = true;
    for (auto it = fields.begin(); it != fields.end(); ++it)
    {
        const std::string& name = it.key();
        // Nested records name their place: "m_levels.m_speed".
        ctx.currentField = outerField.empty() ? name : outerField + "." + name;
        // The search is written out instead of using FindField because the type that owns the
        // field is needed too: its fromBase must convert the instance pointer before the field is
        // read.
        const FieldInfo* field = nullptr;
        const TypeInfo* owner = nullptr;
        for (const TypeInfo* t = &info; t && !field; t = t->base)
            for (const FieldInfo& f : t->fields)
                if (f.name == name)
                {
                    field = &f;
                    owner = t;
                    break;
                }
        if (!field)
        {
            ctx.Error("unknown field of '" + info.name + "'");
            ok = false;
            // One bad field does not stop the others. The result tells that something failed,
            // while the valid fields have been written all the same.
            continue;
        }
        // The JSON library throws on a type mismatch, and a field reader may throw as well. Caught
        // here, the error is reported with the name of the field and the remaining fields are
        // still read.
        try
        {
            if (!field->read(owner->fromBase(instance), it.value(), ctx))
                ok = false;
        }
        catch (const std::exception& e)
        {
            ctx.Error(std::string("could not be read: ") + e.what());
            ok = false;
        }
    }
    // Without this, after reading "m_levels.m_speed" the outer level would report its next error
    // for "m_levels" under the inner name.
    ctx.currentField = outerField;
    return ok;
}

// ---- 3. detail ----

namespace detail
{
bool IsNull(const Json& v)
{
    return v.is_null();
}

bool ReadEnum(const Json& v, std::type_index enumType, long long& out, LoadContext& ctx)
{
    // A name is looked up in the table registered for this enumeration type. An unknown one is an
    // error and leaves `out` as it was.
    if (v.is_string())
    {
        const auto value = TypeRegistry::Instance().EnumValue(enumType, v.get<std::string>());
        if (!value)
        {
            ctx.Error("unknown enumeration name '" + v.get<std::string>() + "'");
            return false;
        }
        out = *value;
        return true;
    }
    double d = 0;
    if (!ReadNumber(v, d, ctx))
        return false;
    out = static_cast<long long>(d);
    return true;
}

// Turns a JSON list into calls: `size` once with the number of entries, then `element` for each
// entry in order. The result says only that the value was a list; whether the elements could be
// read has to be recorded by the callback itself.
bool ReadList(const Json& v, LoadContext& ctx, const std::function<void(size_t)>& size,
              const std::function<void(const Json&)>& element)
{
    if (!v.is_array())
    {
        ctx.Error("expected a list");
        return false;
    }
    // Called before any element, and with 0 for an empty list, so the receiver can make room or
    // clear old content.
    size(v.size());
    for (const Json& entry : v)
        element(entry);
    return true;
}

bool ReadAssetPath(const Json& v, std::string& out, LoadContext& ctx)
{
    out.clear();
    // Null is a valid value meaning "no asset" and gives an empty path. LoadAssetForField reports
    // an empty path as an error, so a caller that allows null must test for it before loading.
    if (v.is_null())
        return true;
    if (!v.is_string())
    {
        ctx.Error("expected an asset path");
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool ReadRecord(const Json& v, std::type_index type, void* record, LoadContext& ctx)
{
    // The lookup is by exact C++ type, and `record` must point to an object of that type, since
    // the fields are written through an untyped pointer.
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    if (!info)
    {
        ctx.Error("record type is not registered");
        return false;
    }
    if (!v.is_object())
    {
        ctx.Error("expected an object for record '" + info->name + "'");
        return false;
    }
    // Back into ReadFields, which appends the names of the record's fields to the current one, so
    // records may be nested.
    return TypeRegistry::Instance().ReadFields(*info, record, v, ctx);
}

bool ReadNumber(const Json& v, double& out, LoadContext& ctx)
{
    if (!v.is_number())
    {
        ctx.Error("expected a number, got " + std::string(v.type_name()));
        return false;
    }
    const double d = v.get<double>();
    // A Json value built in memory can hold an infinity or NaN, and comparisons with NaN are
    // false, so the range checks of the callers would let it through.
    if (!std::isfinite(d))
    {
        ctx.Error("expected a finite number");
        return false;
    }
    out = d;
    return true;
}

namespace
{
// A whole number of a field whose range is [min, max]: a JSON integer, or a number written with
// a point or an exponent that has no fraction (3.0, 1e3). Anything else, in or out of range, is
// reported: no fraction is dropped and no number wraps.
template <class I>
bool ReadWholeNumber(const Json& v, I min, I max, I& out, LoadContext& ctx)
{
    const auto outOfRange = [&]
    {
        ctx.Error(v.dump() + " is out of the range of the field (" + std::to_string(min) + " to " +
                  std::to_string(max) + ")");
        return false;
    };
    // Asked first because is_number_integer is true for unsigned values as well. The parser stores
    // non-negative integers as unsigned, so they are compared exactly here; through a double,
    // values above 2^53 could lose their last digits. Only `max` is checked, which is why the
    // range must contain 0.
    if (v.is_number_unsigned())
    {
        const auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(max))
            return outOfRange();
        out = static_cast<I>(u);
        return true;
    }
    if (v.is_number_integer())
    {
        const auto i = v.get<long long>();
        // A negative number is refused outright when `min` is 0, so -1 never wraps into a huge
        // unsigned value. With a range of -128 to 127, -129 fails the first comparison and 200 the
        // second. The casts to unsigned keep the comparison right for a `max` beyond long long.
        if (i < 0 ? (min >= 0 || i < static_cast<long long>(min))
                  : static_cast<unsigned long long>(i) > static_cast<unsigned long long>(max))
            return outOfRange();
        out = static_cast<I>(i);
        return true;
    }
    double d = 0;
    if (!ReadNumber(v, d, ctx))
        return false;
    // 1e3 is 1000 and passes; 2.5 differs from its truncated value 2 and is reported.
    if (d != std::trunc(d))
    {
        ctx.Error("expected a whole number, got " + v.dump());
        return false;
    }
    // max + 1 is a power of two, so double(max) + 1 is exactly the first value above the range.
    if (d < static_cast<double>(min) || d >= static_cast<double>(max) + 1.0)
        return outOfRange();
    // The cast is defined only because of the check above. For a `max` of 9223372036854775807 the
    // conversion to double already gives 2^63 and adding 1 changes nothing, so `>=` still refuses
    // 2^63 itself.
    out = static_cast<I>(d);
    return true;
}
}  // namespace

bool ReadSignedInteger(const Json& v, long long min, long long max, long long& out, LoadContext& ctx)
{
    return ReadWholeNumber(v, min, max, out, ctx);
}

bool ReadUnsignedInteger(const Json& v, unsigned long long max, unsigned long long& out, LoadContext& ctx)
{
    // Written as 0ull so that both bounds have the type of `max`; the template takes one integer
    // type for all of them.
    return ReadWholeNumber(v, 0ull, max, out, ctx);
}

bool ReadFloat(const Json& v, float& out, LoadContext& ctx)
{
    double d = 0;
    if (!ReadNumber(v, d, ctx))
        return false;
    // Narrowing a double beyond the float range is undefined, and an infinity is no field value.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    {
        ctx.Error(v.dump() + " is out of the range of a float");
        return false;
    }
    // Rounds to the nearest float: 16777217 is stored as 16777216. That is accepted without a
    // message; only the range is checked.
    out = static_cast<float>(d);
    return true;
}

bool ReadFloats(const Json& v, float* out, int minCount, int maxCount, LoadContext& ctx, int* outCount)
{
    // Gives "expected a list of 2 numbers" for a fixed count and "expected a list of 3 to 4
    // numbers" for a range.
    auto expected = [&]
    {
        std::string what = "expected a list of ";
        what += std::to_string(minCount);
        if (maxCount != minCount)
            what += " to " + std::to_string(maxCount);
        what += " numbers";
        return what;
    };
    if (!v.is_array() || static_cast<int>(v.size()) < minCount || static_cast<int>(v.size()) > maxCount)
    {
        ctx.Error(expected());
        return false;
    }
    // Holds the values until all have been read. A caller's maxCount must not exceed these 16
    // places; the codecs below ask for 4 at most.
    float values[16] = {};
    const int n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i)
    {
        const Json& e = v[static_cast<size_t>(i)];
        // Tested before ReadFloat so that a wrong entry is reported with the shape of the whole
        // list rather than as a single bad number.
        if (!e.is_number())
        {
            ctx.Error(expected());
            return false;
        }
        if (!ReadFloat(e, values[i], ctx))
            return false;
    }
    // Only a fully valid value is written, so a bad one leaves the field's default.
    for (int i = 0; i < n; ++i)
        out[i] = values[i];
    if (outCount)
        *outCount = n;
    return true;
}

// Gives the first match in the object's component order, passing over components that are
// destroyed but still listed. The object keeps the ownership.
Component* FindComponentOfType(GameObject& object, const std::function<bool(Component*)>& match)
{
    for (const auto& c : object.components())
        if (!c->IsDestroyed() && match(c.get()))
            return c.get();
    return nullptr;
}

GameObject* HandleTargetObject(const Json& v, LoadContext& ctx, Component** outComponent)
{
    // Cleared first, so on any failure, and when the reference names an object and not a
    // component, the caller sees nullptr.
    if (outComponent)
        *outComponent = nullptr;
    if (!v.is_object() || !v.contains("ref"))
    {
        ctx.Error("expected a reference {\"ref\": id}");
        return nullptr;
    }
    // An id may name a component or an object. Components are tried first; the object returned is
    // then the one that carries the component.
    if (Component* c = ctx.ResolveComponentId(v))
    {
        if (outComponent)
            *outComponent = c;
        return &c->gameObject();
    }
    return ctx.ResolveObject(v);
}

std::shared_ptr<Asset> LoadAssetForField(std::type_index type, const std::string& path, LoadContext& ctx)
{
    if (path.empty())
    {
        ctx.Error("empty asset path");
        return nullptr;
    }
    World* world = content::ContextWorld(ctx);
    if (!world)
    {
        ctx.Error("no world to load asset '" + path + "' into");
        return nullptr;
    }
    std::string error;
    // The loader hands its message back instead of logging it, so the error can be reported
    // through the context together with the field being read. If it gave no message, one naming
    // the path is made up here.
    auto asset = world->assets().LoadQuiet(type, path, &error);
    if (!asset)
        ctx.Error(error.empty() ? "asset '" + path + "' could not be loaded" : error);
    return asset;
}
}  // namespace detail

// ---- 4. codecs ----

bool FieldCodec<bool>::Read(const Json& v, bool& out, LoadContext& ctx)
{
    if (v.is_boolean())
    {
        out = v.get<bool>();
        return true;
    }
    // Some exporters write flags as 0 and 1.
    if (v.is_number_integer() && (v.get<long long>() == 0 || v.get<long long>() == 1))
    {
        out = v.get<long long>() == 1;
        return true;
    }
    // Reached by 2 and also by 1.0, since only integer 0 and 1 are taken as flags.
    ctx.Error("expected true or false, got " + std::string(v.type_name()));
    return false;
}

bool FieldCodec<std::string>::Read(const Json& v, std::string& out, LoadContext& ctx)
{
    if (v.is_string())
    {
        out = v.get<std::string>();
        return true;
    }
    // Null stands for the empty string and counts as a successful read.
    if (v.is_null())
    {
        out.clear();
        return true;
    }
    ctx.Error("expected a string, got " + std::string(v.type_name()));
    return false;
}

bool FieldCodec<Vector2>::Read(const Json& v, Vector2& out, LoadContext& ctx)
{
    // Needs no initial values: ReadFloats either fills every element or fails, and then the array
    // is not used.
    float f[2];
    if (!detail::ReadFloats(v, f, 2, 2, ctx, nullptr))
        return false;
    out = Vector2{f[0], f[1]};
    return true;
}

bool FieldCodec<Vector3>::Read(const Json& v, Vector3& out, LoadContext& ctx)
{
    float f[3];
    if (!detail::ReadFloats(v, f, 3, 3, ctx, nullptr))
        return false;
    out = Vector3{f[0], f[1], f[2]};
    return true;
}

bool FieldCodec<Vector4>::Read(const Json& v, Vector4& out, LoadContext& ctx)
{
    float f[4];
    if (!detail::ReadFloats(v, f, 4, 4, ctx, nullptr))
        return false;
    out = Vector4{f[0], f[1], f[2], f[3]};
    return true;
}

bool FieldCodec<Quaternion>::Read(const Json& v, Quaternion& out, LoadContext& ctx)
{
    float f[4];
    int n = 0;
    if (!detail::ReadFloats(v, f, 3, 4, ctx, &n))
        return false;
    // The length of the list decides its meaning: three numbers are Euler angles, such as [45, 0,
    // 0], four are the quaternion's own components.
    if (n == 3)
    {
        out = Quaternion::Euler(f[0], f[1], f[2]);
        return true;
    }
    const Quaternion q{f[0], f[1], f[2], f[3]};
    // The dot product is the squared length, so this refuses lengths below about 0.000001, which
    // cannot be normalised in a meaningful way.
    if (Quaternion::Dot(q, q) < 1e-12f)
    {
        ctx.Error("a rotation quaternion must not be zero");
        return false;
    }
    // Files need not give unit length: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    out = Quaternion::Normalize(q);
    return true;
}

bool FieldCodec<Color>::Read(const Json& v, Color& out, LoadContext& ctx)
{
    if (v.is_string())
    {
        const std::string text = v.get<std::string>();
        // Only the long forms: "#RGB" in a content file is more likely a typo than intended.
        const bool longForm = !text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9);
        // The length and the '#' are settled before FromHex is asked, and its empty result covers
        // text it cannot parse.
        auto parsed = longForm ? Color::FromHex(text) : std::nullopt;
        if (!parsed)
        {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + text + "\"");
            return false;
        }
        out = *parsed;
        return true;
    }
    // The last value is the default alpha. ReadFloats writes only as many numbers as the list has,
    // so a colour of three numbers stays opaque.
    float f[4] = {0, 0, 0, 1};
    if (!detail::ReadFloats(v, f, 3, 4, ctx, nullptr))
        return false;
    out = Color{f[0], f[1], f[2], f[3]};
    return true;
}

bool FieldCodec<Rect>::Read(const Json& v, Rect& out, LoadContext& ctx)
{
    float f[4];
    if (!detail::ReadFloats(v, f, 4, 4, ctx, nullptr))
        return false;
    out = Rect{f[0], f[1], f[2], f[3]};
    return true;
}

bool FieldCodec<Curve>::Read(const Json& v, Curve& out, LoadContext& ctx)
{
    // The list of keys may stand alone or inside an object under "keys"; from here on both forms
    // are read the same way.
    const Json* keys = &v;
    if (v.is_object())
    {
        auto it = v.find("keys");
        if (it == v.end())
        {
            ctx.Error("expected a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}");
            return false;
        }
        keys = &*it;
    }
    if (!keys->is_array())
    {
        ctx.Error("expected a curve: a list of keys [time, value(, inTangent, outTangent)]");
        return false;
    }
    std::vector<Keyframe> frames;
    // Runs parallel to `frames`: entry i tells whether key i came without tangents and needs them
    // computed.
    std::vector<bool> needsSmoothing;
    for (const Json& k : *keys)
    {
        Keyframe frame;
        bool smooth = false;
        if (k.is_object())
        {
            if (!k.contains("time") || !k.contains("value") || !k["time"].is_number() ||
                !k["value"].is_number())
            {
                ctx.Error("a curve key needs numeric \"time\" and \"value\"");
                return false;
            }
            if (!detail::ReadFloat(k["time"], frame.time, ctx) ||
                !detail::ReadFloat(k["value"], frame.value, ctx))
                return false;
            // Smoothed only if both tangents are absent. A key that gives just one keeps the
            // default of Keyframe for the other.
            smooth = !k.contains("inTangent") && !k.contains("outTangent");
            if (k.contains("inTangent") && k["inTangent"].is_number() &&
                !detail::ReadFloat(k["inTangent"], frame.inTangent, ctx))
                return false;
            if (k.contains("outTangent") && k["outTangent"].is_number() &&
                !detail::ReadFloat(k["outTangent"], frame.outTangent, ctx))
                return false;
        }
        else
        {
            float f[4] = {0, 0, 0, 0};
            int n = 0;
            if (!detail::ReadFloats(k, f, 2, 4, ctx, &n))
                return false;
            // Three numbers would leave open which tangent is meant, so they are refused although
            // ReadFloats lets the count pass.
            if (n == 3)
            {
                ctx.Error("a curve key is [time, value] or [time, value, inTangent, outTangent]");
                return false;
            }
            frame = Keyframe{f[0], f[1], f[2], f[3]};
            smooth = n == 2;
        }
        frames.push_back(frame);
        needsSmoothing.push_back(smooth);
    }
    Curve curve;
    // Keys are remembered by time, not by their place in the file, as the index of a key in the
    // curve may differ. Times identify keys because a second key at the same time fails below.
    std::vector<float> smoothTimes;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (curve.AddKey(frames[i]) < 0)
        {
            ctx.Error("two curve keys at time " + std::to_string(frames[i].time));
            return false;
        }
        if (needsSmoothing[i])
            smoothTimes.push_back(frames[i].time);
    }
    // Tangents are smoothed once every key is in place, since they depend on both neighbours.
    if (curve.length() >= 2)
        for (int i = 0; i < curve.length(); ++i)
            for (float t : smoothTimes)
                if (curve[i].time == t)
                {
                    // For [[0, 0], [1, 5, 0, 0], [2, 3]] this is reached for the keys at 0 and 2,
                    // while the key at 1 keeps the tangents from the file. Comparing floats
                    // exactly is fine here, as both sides come from the same value.
                    curve.SmoothTangents(i, 0.0f);
                    break;
                }
    // Assigned only at the end, so an error in any key leaves the field's previous curve in place.
    // An empty list is valid and gives a curve without keys.
    out = std::move(curve);
    return true;
}

}  // namespace engine
