// Type registry: lookups through bases, binding calls, field reading and the value codecs.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "content_fixture.h"

using namespace engine;
using namespace content_test;

namespace
{
// Collects codec errors; no references.
class CollectingContext : public LoadContext
{
public:
    // Puts the field name in front, so tests can check which field a message is about as well as
    // its wording.
    void Error(std::string_view what) override { errors.push_back(currentField + ": " + std::string(what)); }
    // With both lookups answering null, no reference can resolve here, so JSON read through this
    // context should leave handle fields out.
    GameObject* ResolveObject(const Json&) override { return nullptr; }
    Component* ResolveComponentId(const Json&) override { return nullptr; }
    std::vector<std::string> errors;
};

class TypeRegistryTest : public ContentTest
{
};

// Lookup goes by the object's actual class and climbs its bases until a registered one is found,
// so an unregistered subclass is treated as its nearest registered base.
TEST_F(TypeRegistryTest, FindForWalksToTheNearestRegisteredType)
{
    GameObject* go = world->CreateGameObject("G");
    auto* plain = go->AddComponent<Bodyguard>();
    auto* elite = go->AddComponent<EliteGuard>();
    auto* unregistered = go->AddComponent<UnregisteredGuard>();
    const TypeRegistry& r = TypeRegistry::Instance();
    EXPECT_EQ(r.FindFor(*plain)->name, "Bodyguard");
    EXPECT_EQ(r.FindFor(*elite)->name, "EliteGuard");
    EXPECT_EQ(r.FindFor(*unregistered)->name, "Bodyguard");
    // The type name follows the same lookup, so it reports the registered base and not the C++
    // class.
    EXPECT_EQ(unregistered->GetTypeName(), "Bodyguard");
    EXPECT_EQ(go->transform().GetTypeName(), "Transform");
    EXPECT_TRUE(r.FindFor(*elite)->IsA(*r.Find("Bodyguard")));
    // IsA runs from derived to base only.
    EXPECT_FALSE(r.FindFor(*plain)->IsA(*r.Find("EliteGuard")));
}

// A binding registered on Bodyguard is reached through both the registered and the unregistered
// subclass. Arguments are converted to the parameter type of the method.
TEST_F(TypeRegistryTest, InvokeReachesBindingsOfBasesAndConvertsArguments)
{
    GameObject* go = world->CreateGameObject("G");
    auto* elite = go->AddComponent<EliteGuard>();
    auto* unregistered = go->AddComponent<UnregisteredGuard>();
    auto* recorder = go->AddComponent<Recorder>();
    const TypeRegistry& r = TypeRegistry::Instance();

    EXPECT_TRUE(r.Invoke(*elite, "SetSpeed", BindingArg{2.5f}));
    EXPECT_FLOAT_EQ(elite->m_runSpeed, 2.5f);
    EXPECT_TRUE(r.Invoke(*unregistered, "SetSpeed", BindingArg{4}));  // int widened to float
    EXPECT_FLOAT_EQ(unregistered->m_runSpeed, 4.0f);
    // Binding arguments are looser than fields: 3.9 becomes 3 here, while an int field refuses 2.5
    // from JSON.
    EXPECT_TRUE(r.Invoke(*recorder, "SetValue", BindingArg{3.9f}));  // float truncated to int
    EXPECT_EQ(recorder->m_value, 3);
    EXPECT_TRUE(r.Invoke(*recorder, "SetText", BindingArg{std::string("hi")}));
    EXPECT_EQ(recorder->m_text, "hi");
    EXPECT_TRUE(r.Invoke(*recorder, "SetFlag", BindingArg{true}));
    EXPECT_TRUE(recorder->m_flag);
    EXPECT_FALSE(r.Invoke(*recorder, "SetSpeed"));
    // The object also carries a Recorder, which has Ping, but Invoke looks only at the component
    // it is given and not at its siblings.
    EXPECT_FALSE(r.Invoke(go->transform(), "Ping"));
}

TEST_F(TypeRegistryTest, ReadFieldsReportsUnknownAndBadFieldsAndGoesOn)
{
    const TypeInfo* info = TypeRegistry::Instance().Find("Level");
    ASSERT_NE(info, nullptr);
    Level level;
    CollectingContext ctx;
    // One unknown name, one value of the wrong kind and two good fields. The unknown name comes
    // first both in the text and alphabetically, which the checks on errors[0] and errors[1] rely
    // on.
    const Json fields = Json::parse(R"({"m_bogus": 1, "m_enemies": "many", "m_speed": 2.5, "m_name": "x"})");
    // False means that at least one field failed, not that nothing was read: the good fields are
    // set all the same.
    EXPECT_FALSE(TypeRegistry::Instance().ReadFields(*info, &level, fields, ctx));
    EXPECT_EQ(level.m_enemies, 0);  // bad value: default kept
    EXPECT_FLOAT_EQ(level.m_speed, 2.5f);
    EXPECT_EQ(level.m_name, "x");
    ASSERT_EQ(ctx.errors.size(), 2u);
    EXPECT_NE(ctx.errors[0].find("m_bogus"), std::string::npos);
    EXPECT_NE(ctx.errors[0].find("unknown field"), std::string::npos);
    EXPECT_NE(ctx.errors[1].find("m_enemies"), std::string::npos);
}

TEST_F(TypeRegistryTest, DerivedTypeReadsInheritedFields)
{
    GameObject* go = world->CreateGameObject("G");
    auto* elite = go->AddComponent<EliteGuard>();
    CollectingContext ctx;
    const TypeInfo* info = TypeRegistry::Instance().FindFor(*elite);
    // A void pointer keeps no type, so it has to be made from the type the reader will take it
    // for. For a component that is Component, hence the inner cast; a record such as Level passes
    // its own address.
    EXPECT_TRUE(TypeRegistry::Instance().ReadFields(*info, static_cast<void*>(static_cast<Component*>(elite)),
                                                    Json::parse(R"({"m_runSpeed": 8, "m_rank": 3})"), ctx));
    EXPECT_FLOAT_EQ(elite->m_runSpeed, 8.0f);
    EXPECT_EQ(elite->m_rank, 3);
}

// The type of the output argument picks the codec. Json::parse throws on malformed text, so the
// strings passed in must be valid JSON even where the codec is meant to refuse them.
template <class T>
bool ReadValue(const char* json, T& out, CollectingContext& ctx)
{
    return FieldCodec<T>::Read(Json::parse(json), out, ctx);
}

TEST_F(TypeRegistryTest, ScalarCodecsAcceptTheirKindOnly)
{
    struct Case
    {
        const char* json;
        bool ok;
    };
    const Case numbers[] = {{"3", true},      {"2.5", true},   {"-1", true},
                            {"\"3\"", false}, {"true", false}, {"null", false}};
    for (const Case& c : numbers)
    {
        CollectingContext ctx;
        // 99 occurs in none of the cases, so finding it afterwards shows that a refused value left
        // the field alone.
        float f = 99;
        EXPECT_EQ(ReadValue(c.json, f, ctx), c.ok) << c.json;
        if (!c.ok)
        {
            EXPECT_EQ(f, 99) << c.json;
        }
    }
    // The numbers 1 and 0 count as booleans, but no other number does.
    const Case bools[] = {{"true", true}, {"false", true}, {"1", true},
                          {"0", true},    {"2", false},    {"\"yes\"", false}};
    for (const Case& c : bools)
    {
        CollectingContext ctx;
        bool b = false;
        EXPECT_EQ(ReadValue(c.json, b, ctx), c.ok) << c.json;
    }
    CollectingContext ctx;
    Mode m = Mode::MODE_SLOW;
    EXPECT_TRUE(ReadValue("\"MODE_FAST\"", m, ctx));
    EXPECT_EQ(m, Mode::MODE_FAST);
    // The variable holds MODE_FAST at this point, so a codec that fell back to the first
    // enumerator on an unknown name would be caught by the next check.
    EXPECT_FALSE(ReadValue("\"MODE_SIDEWAYS\"", m, ctx));
    EXPECT_EQ(m, Mode::MODE_FAST);
    EXPECT_NE(ctx.errors.back().find("MODE_SIDEWAYS"), std::string::npos);
}

// A number field takes what its type holds, and nothing is rounded, truncated or wrapped into it.
TEST_F(TypeRegistryTest, NumberFieldsTakeOnlyValuesTheirTypeHolds)
{
    struct Case
    {
        const char* json;
        bool ok;
        const char* error;  // part of the message when refused
    };
    // The first argument sets the field type under test and its starting value. The lambda returns
    // what the field holds afterwards, for callers that also check the result.
    const auto check = [](auto value, const Case& c) -> decltype(value)
    {
        SCOPED_TRACE(c.json);
        const auto before = value;
        CollectingContext ctx;
        EXPECT_EQ(ReadValue(c.json, value, ctx), c.ok);
        if (!c.ok)
        {
            EXPECT_EQ(value, before) << "the field keeps its value";
            EXPECT_EQ(ctx.errors.size(), 1u);
            // A failed EXPECT does not stop the test, so the index needs a guard. ASSERT is no
            // option here, since it returns without a value and this lambda returns one.
            if (!ctx.errors.empty())
            {
                EXPECT_NE(ctx.errors[0].find(c.error), std::string::npos) << ctx.errors[0];
            }
        }
        return value;
    };
    // Whole numbers count by value and not by spelling, so 3.0 and 1e3 pass. 2147483648 and
    // -2147483649 are each one step outside the range, and 18446744073709551615 would turn into -1
    // if it were simply cast to an int.
    const Case ints[] = {
        {"2147483647", true, ""},
        {"-2147483648", true, ""},
        {"3.0", true, ""},
        {"1e3", true, ""},
        {"2.5", false, "expected a whole number, got 2.5"},
        {"-0.5", false, "expected a whole number"},
        {"1e20", false, "1e+20 is out of the range of the field (-2147483648 to 2147483647)"},
        {"2147483648", false, "out of the range of the field"},
        {"-2147483649", false, "out of the range of the field"},
        {"18446744073709551615", false, "out of the range of the field"},
        {"\"3\"", false, "expected a number"},
    };
    for (const Case& c : ints)
        check(int{-7}, c);
    EXPECT_EQ(check(int{-7}, {"1e3", true, ""}), 1000);
    // As a double, 9223372036854775807 rounds up to 9223372036854775808, which is already out of
    // range, so integers must be checked without that detour.
    const Case wide[] = {
        {"9223372036854775807", true, ""},
        {"-9223372036854775808", true, ""},
        {"9.3e18", false, "out of the range of the field"},
    };
    for (const Case& c : wide)
        check(int64_t{-7}, c);
    // Unchecked, 256 would wrap to 0 and -1 to 255, both of which look like ordinary values.
    const Case unsignedBytes[] = {
        {"255", true, ""},
        {"256", false, "out of the range of the field (0 to 255)"},
        {"-1", false, "out of the range of the field (0 to 255)"},
    };
    for (const Case& c : unsignedBytes)
        check(uint8_t{7}, c);
    // Only too large a magnitude is refused. 1e-50 is too small for a float to tell from zero, yet
    // it is accepted.
    const Case floats[] = {
        {"3.4e38", true, ""},
        {"-3.4e38", true, ""},
        {"1e-50", true, ""},
        {"1e39", false, "1e+39 is out of the range of a float"},
        {"-1e39", false, "out of the range of a float"},
    };
    for (const Case& c : floats)
        check(float{-7}, c);
    // The value refused for a float fits a double, so the limit belongs to the field type and not
    // to the parser.
    EXPECT_EQ(check(double{-7}, {"1e39", true, ""}), 1e39);
}

TEST_F(TypeRegistryTest, VectorQuaternionColourAndRectCodecs)
{
    CollectingContext ctx;
    Vector3 v{9, 9, 9};
    EXPECT_FALSE(ReadValue("[1, 2]", v, ctx));
    // The first two entries are good and only the third is not. The vector still keeps all its old
    // values, as the next line shows, so nothing is written before every entry has been read.
    EXPECT_FALSE(ReadValue("[1, 2, \"3\"]", v, ctx));
    EXPECT_EQ(v, (Vector3{9, 9, 9}));
    EXPECT_TRUE(ReadValue("[1, 2, 3]", v, ctx));
    EXPECT_EQ(v, (Vector3{1, 2, 3}));

    Quaternion q;
    EXPECT_TRUE(ReadValue("[0, 90, 0]", q, ctx));
    EXPECT_EQ(q, Quaternion::Euler(0, 90, 0));
    // The number of entries selects the meaning: three are Euler angles, four are the quaternion's
    // own components. This one has length 2, so w becomes 2 / 2 = 1.
    EXPECT_TRUE(ReadValue("[0, 0, 0, 2]", q, ctx));  // normalised
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    // A quaternion of length zero cannot be normalised, as that would divide by zero.
    EXPECT_FALSE(ReadValue("[0, 0, 0, 0]", q, ctx));
    EXPECT_FALSE(ReadValue("[0, 0]", q, ctx));

    struct ColourCase
    {
        const char* json;
        bool ok;
        Color expected;
    };
    // Lists take three or four numbers and hex strings six or eight digits; without alpha the
    // colour is opaque. The short form "#F00" is not expanded, and colour names are unknown.
    const ColourCase colours[] = {
        {"[1, 0.5, 0]", true, Color{1, 0.5f, 0, 1}},
        {"[0, 0, 1, 0.25]", true, Color{0, 0, 1, 0.25f}},
        {"\"#FF0000\"", true, Color{1, 0, 0, 1}},
        {"\"#00FF0080\"", true, Color{0, 1, 0, 128.0f / 255.0f}},
        {"\"#F00\"", false, {}},
        {"\"red\"", false, {}},
        {"[1, 0]", false, {}},
    };
    for (const ColourCase& c : colours)
    {
        // Starts from a colour that none of the cases yields, to show that a refused value changes
        // nothing.
        Color out{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_EQ(ReadValue(c.json, out, ctx), c.ok) << c.json;
        EXPECT_EQ(out, c.ok ? c.expected : Color(0.1f, 0.2f, 0.3f, 0.4f)) << c.json;
    }

    Rect r;
    EXPECT_TRUE(ReadValue("[1, 2, 30, 40]", r, ctx));
    EXPECT_FLOAT_EQ(r.width, 30);
    EXPECT_FLOAT_EQ(r.height, 40);
    EXPECT_FALSE(ReadValue("[1, 2, 30]", r, ctx));
}

TEST_F(TypeRegistryTest, CurveCodecReadsBothFormsAndSmoothsTangents)
{
    CollectingContext ctx;
    Curve c;
    // A key of four numbers is time, value, in tangent, out tangent, so the first key leaves with
    // slope 2 and the second is entered with slope 3.
    ASSERT_TRUE(ReadValue(R"({"keys": [[0, 0, 0, 2], [1, 1, 3, 0]]})", c, ctx));
    ASSERT_EQ(c.length(), 2);
    EXPECT_FLOAT_EQ(c[0].outTangent, 2);
    EXPECT_FLOAT_EQ(c[1].inTangent, 3);

    // Smooth tangents: the middle key of 0 -> 2 -> 0 is flat, the ends take their segment's slope.
    ASSERT_TRUE(ReadValue("[[0, 0], [1, 2], [2, 0]]", c, ctx));
    ASSERT_EQ(c.length(), 3);
    EXPECT_NEAR(c[1].inTangent, 0.0f, 1e-5f);
    EXPECT_NEAR(c[1].outTangent, 0.0f, 1e-5f);
    // The first segment rises from 0 to 2 over one unit of time, a slope of 2. The last one falls
    // by the same amount, hence -2 below.
    EXPECT_NEAR(c[0].outTangent, 2.0f, 1e-5f);
    EXPECT_NEAR(c[2].inTangent, -2.0f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(1.0f), 2.0f, 1e-5f);

    ASSERT_TRUE(ReadValue(R"({"keys": [{"time": 0, "value": 1}, {"time": 2, "value": 3}]})", c, ctx));
    // Keys written as objects without tangents are smoothed too: (3 - 1) / (2 - 0) = 1.
    EXPECT_NEAR(c[0].outTangent, 1.0f, 1e-5f);

    Curve kept{{0, 5}};
    EXPECT_FALSE(ReadValue("[[0, 1], [0, 2]]", kept, ctx));  // two keys at one time
    // A key has two or four numbers; three would leave open which tangent is meant.
    EXPECT_FALSE(ReadValue("[[0, 1, 2]]", kept, ctx));
    EXPECT_FALSE(ReadValue(R"({"points": []})", kept, ctx));
    // The first refused curve had two keys, so a length of 1 shows that it never replaced the old
    // one.
    EXPECT_EQ(kept.length(), 1);
}

TEST_F(TypeRegistryTest, ListsKeepTheValidEntries)
{
    CollectingContext ctx;
    std::vector<int> list;
    // Unlike a vector, a list is not all or nothing: the bad entry is dropped, the later ones move
    // up, and the false result tells the caller that something was lost.
    EXPECT_FALSE(ReadValue("[1, \"x\", 3]", list, ctx));
    EXPECT_EQ(list, (std::vector<int>{1, 3}));
    EXPECT_FALSE(ReadValue("5", list, ctx));
    std::vector<Level> levels;
    // Each entry starts from Level's defaults, so entries may name different fields.
    EXPECT_TRUE(ReadValue(R"([{"m_enemies": 2}, {"m_name": "b"}])", levels, ctx));
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].m_enemies, 2);
    EXPECT_EQ(levels[1].m_name, "b");
    // A record has to be an object; a bare number is refused.
    EXPECT_FALSE(ReadValue("[3]", levels, ctx));
}

}  // namespace
