/*
 * Makes the UI types known by name to three tables: the type registry, the asset loaders and the
 * animated properties. RegisterUiTypes does the work once, in a fixed order: enum names, records,
 * components with bases first, the sprite loader, then the animation channels. The strings are the
 * keys under which things are found, so they are separate from the C++ names and changing one
 * breaks whatever refers to it. The two templates above it turn short tables into registry entries
 * and per-channel accessors.
 */
#include "engine/ui/register_ui.h"

#include "engine/animation/animated_property.h"
#include "engine/content/asset_database.h"
#include "engine/content/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"

namespace engine
{
namespace
{
// Registers four float properties for T, named prefix.color.r to prefix.color.a. T needs color()
// and SetColor(); the prefix is passed separately because a template cannot derive the type's name
// as text.
template <class T>
void RegisterColorChannels(const std::string& prefix)
{
    // The order must match the indices of Color, since the same i picks both the name and the
    // component.
    static const char* const CHANNELS[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
    {
        // The index is captured by value: the accessors outlive the loop, and a reference to i
        // would dangle.
        AnimatedProperties::Register<T>(
            prefix + ".color." + CHANNELS[i], [i](const T& g) { return g.color()[i]; },
            [i](T& g, float v)
            {
                // A track drives one channel, but the setter takes a whole colour, so the other
                // three are read back first. Setting alpha to 0.25 on (1, 1, 1, 1) gives (1, 1, 1,
                // 0.25), and tracks for different channels can run side by side without undoing
                // each other.
                Color c = g.color();
                c[i] = v;
                g.SetColor(c);
            });
    }
}

// Callers have to spell out E, as it cannot be deduced from nested braces.
template <class E>
void RegisterEnumNames(TypeRegistry& registry, std::initializer_list<std::pair<const char*, E>> names)
{
    // An initializer list gives only const access, so the names are copied into owned strings
    // here; the finished list can then be moved.
    std::vector<std::pair<std::string, E>> list;
    for (const auto& [n, v] : names)
        list.emplace_back(n, v);
    registry.RegisterEnum<E>(std::move(list));
}
}  // namespace

void RegisterUiTypes()
{
    // The static's initialiser does the registering, so later calls do nothing and a concurrent
    // first call waits for it to finish. If it throws, the static stays uninitialised and the next
    // call starts again from the top. Nothing inside may call RegisterUiTypes again, as
    // re-entering the initialisation is undefined.
    static const bool once = []
    {
        auto& r = TypeRegistry::Instance();

        RegisterEnumNames<RenderMode>(r, {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                          {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                          {"WorldSpace", RenderMode::WorldSpace}});
        RegisterEnumNames<CanvasScaler::ScaleMode>(
            r, {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
                {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}});
        RegisterEnumNames<CanvasScaler::ScreenMatchMode>(
            r, {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});
        RegisterEnumNames<TextAnchor>(r, {{"UpperLeft", TextAnchor::UpperLeft},
                                          {"UpperCenter", TextAnchor::UpperCenter},
                                          {"UpperRight", TextAnchor::UpperRight},
                                          {"MiddleLeft", TextAnchor::MiddleLeft},
                                          {"MiddleCenter", TextAnchor::MiddleCenter},
                                          {"MiddleRight", TextAnchor::MiddleRight},
                                          {"LowerLeft", TextAnchor::LowerLeft},
                                          {"LowerCenter", TextAnchor::LowerCenter},
                                          {"LowerRight", TextAnchor::LowerRight}});
        // Only the values listed get a name, so a new enumerator needs its own entry here before
        // it can be found by name.
        RegisterEnumNames<ImageType>(r, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
        RegisterEnumNames<FillMethod>(r, {{"Horizontal", FillMethod::Horizontal},
                                          {"Vertical", FillMethod::Vertical},
                                          {"Radial360", FillMethod::Radial360}});
        RegisterEnumNames<FontStyle>(r, {{"Normal", FontStyle::Normal},
                                         {"Bold", FontStyle::Bold},
                                         {"Italic", FontStyle::Italic},
                                         {"BoldAndItalic", FontStyle::BoldAndItalic}});
        RegisterEnumNames<HorizontalWrapMode>(
            r, {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
        // "Overflow" also appears in the list before this. Each list is registered under its own
        // enum type, so both can use the same word for different values.
        RegisterEnumNames<VerticalWrapMode>(
            r, {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
        RegisterEnumNames<Selectable::Transition>(r, {{"None", Selectable::Transition::None},
                                                      {"ColorTint", Selectable::Transition::ColorTint},
                                                      {"SpriteSwap", Selectable::Transition::SpriteSwap},
                                                      {"Animation", Selectable::Transition::Animation}});
        using CT = InputField::ContentType;
        RegisterEnumNames<CT>(r, {{"Standard", CT::Standard},
                                  {"Autocorrected", CT::Autocorrected},
                                  {"IntegerNumber", CT::IntegerNumber},
                                  {"DecimalNumber", CT::DecimalNumber},
                                  {"Alphanumeric", CT::Alphanumeric},
                                  {"Name", CT::Name},
                                  {"EmailAddress", CT::EmailAddress},
                                  {"Password", CT::Password},
                                  {"Pin", CT::Pin},
                                  {"Custom", CT::Custom}});
        RegisterEnumNames<ScrollRect::MovementType>(r,
                                                    {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                                     {"Elastic", ScrollRect::MovementType::Elastic},
                                                     {"Clamped", ScrollRect::MovementType::Clamped}});
        RegisterEnumNames<GridLayoutGroup::Corner>(r, {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                                                       {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                                                       {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                                                       {"LowerRight", GridLayoutGroup::Corner::LowerRight}});
        // This is the grid's own axis type. RectTransform::Axis has the same two names but gets no
        // entry, being just an argument of SetSizeWithCurrentAnchors.
        RegisterEnumNames<GridLayoutGroup::Axis>(r, {{"Horizontal", GridLayoutGroup::Axis::Horizontal},
                                                     {"Vertical", GridLayoutGroup::Axis::Vertical}});
        RegisterEnumNames<GridLayoutGroup::Constraint>(
            r, {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});
        RegisterEnumNames<ContentSizeFitter::FitMode>(
            r, {{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                {"MinSize", ContentSizeFitter::FitMode::MinSize},
                {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}});

        // Value types rather than components, entered like the enums before the component types
        // that follow.
        r.RegisterRecord<ColorBlock>("ColorBlock");
        r.RegisterRecord<RectOffset>("RectOffset");

        // Bases before the types that inherit their fields.
        r.RegisterComponent<RectTransform>("RectTransform");
        r.RegisterComponent<Canvas>("Canvas");
        r.RegisterComponent<CanvasScaler>("CanvasScaler");
        r.RegisterComponent<CanvasGroup>("CanvasGroup");
        // Order matters from here on: a new component type goes below the type it inherits fields
        // from, not simply at the end of its group.
        r.RegisterComponent<Graphic>("Graphic");
        r.RegisterComponent<Image>("Image");
        r.RegisterComponent<Text>("Text");
        r.RegisterComponent<Selectable>("Selectable");
        r.RegisterComponent<Button>("Button");
        r.RegisterComponent<ToggleGroup>("ToggleGroup");
        r.RegisterComponent<Toggle>("Toggle");
        r.RegisterComponent<InputField>("InputField");
        r.RegisterComponent<Mask>("Mask");
        r.RegisterComponent<RectMask2D>("RectMask2D");
        r.RegisterComponent<ScrollRect>("ScrollRect");
        r.RegisterComponent<LayoutElement>("LayoutElement");
        // The two general layout types stay ahead of the horizontal, vertical and grid ones, for
        // the same reason as above.
        r.RegisterComponent<LayoutGroup>("LayoutGroup");
        r.RegisterComponent<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup");
        r.RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
        r.RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
        r.RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
        r.RegisterComponent<ContentSizeFitter>("ContentSizeFitter");
        r.RegisterComponent<EventSystem>("EventSystem");

        // Ties the ".json" extension to Sprite assets. The lambda states its return type so that
        // the sprite pointer is converted to the Asset pointer the loader table works with;
        // whatever LoadFile returns is handed on without a check here.
        AssetDatabase::RegisterLoader<Sprite>(
            ".json",
            [](const std::string& resourcePath, const std::string& filePath) -> std::shared_ptr<Asset>
            { return Sprite::LoadFile(resourcePath, filePath); },
            "Sprite");

        // The same four channels are entered once per type, giving twelve names such as
        // "Graphic.color.r" and "Image.color.r". A further graphic type would need its own line to
        // be animated under its own name.
        RegisterColorChannels<Graphic>("Graphic");
        RegisterColorChannels<Image>("Image");
        RegisterColorChannels<Text>("Text");
        // A plain float needs no read-back. The value is passed to the setter as it comes, with no
        // limit applied here, and the same holds for the fill amount below.
        AnimatedProperties::Register<CanvasGroup>(
            "CanvasGroup.alpha", [](const CanvasGroup& g) { return g.alpha(); },
            [](CanvasGroup& g, float v) { g.SetAlpha(v); });
        AnimatedProperties::Register<Image>(
            "Image.fillAmount", [](const Image& i) { return i.fillAmount(); },
            [](Image& i, float v) { i.SetFillAmount(v); });
        // Index 0 is x and 1 is y, the same order Vector2 uses for its subscript.
        static const char* const AXES[] = {"x", "y"};
        for (int axis = 0; axis < 2; ++axis)
        {
            AnimatedProperties::Register<RectTransform>(
                std::string("RectTransform.anchoredPosition.") + AXES[axis],
                [axis](const RectTransform& t) { return t.anchoredPosition()[axis]; },
                [axis](RectTransform& t, float v)
                {
                    // Reading the whole vector first keeps the other axis: animating x to 50 from
                    // (10, 20) gives (50, 20). Going through SetAnchoredPosition also updates the
                    // Transform's local position, which a direct write to the member would not do.
                    Vector2 p = t.anchoredPosition();
                    p[axis] = v;
                    t.SetAnchoredPosition(p);
                });
            // The animated number is the delta, which equals the size just for point anchors. With
            // anchors 0 and 1 in a parent 800 wide, a value of -100 shows as a width of 700.
            AnimatedProperties::Register<RectTransform>(
                std::string("RectTransform.sizeDelta.") + AXES[axis],
                [axis](const RectTransform& t) { return t.sizeDelta()[axis]; },
                [axis](RectTransform& t, float v)
                {
                    Vector2 s = t.sizeDelta();
                    s[axis] = v;
                    t.SetSizeDelta(s);
                });
        }
        // The value itself carries no meaning; the static needs something to be initialised with.
        return true;
    }();
    (void)once;
}

}  // namespace engine
