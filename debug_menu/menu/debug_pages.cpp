/*
 * Turns lists of widget records into live debug widgets and connects their callbacks to logging,
 * camera and canvas state. The base page's Config drives everything: derived pages override the
 * hooks it calls, and those hooks may rely on the template handles being filled in already.
 * Created widgets are tracked through handles, so lookups and bulk switching work on what was
 * really made. The hidden-UI and button-visibility flags are static and outlive a page instance.
 * Logging switches go from the save store through a merge with the defaults into toggles and the
 * Debugger, and are written back as a whole list.
 */
#include "debug_menu/menu/debug_pages.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/debugging/debugger.h"
#include "core/save_data/builtin_buckets.h"
#include "core/services/bootstrap.h"
#include "core/services/nexum.h"
#include "core/ui/screen_manager.h"
#include "engine/content/type_registry.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"
#include "engine/ui/event_system.h"

namespace VXCore::Debugging
{
// nlohmann::json finds this pair by argument-dependent lookup, so both functions must stay in
// DebuggerSetting's own namespace.
void to_json(nlohmann::json& j, const DebuggerSetting& setting)
{
    // Only the numeric system id identifies a stored switch; the name is not saved. Renumbering
    // the systems would therefore attach existing saved switches to different ones.
    j = nlohmann::json{{"m_debugSystem", setting.DebugSystem()}, {"m_isEnabled", setting.IsEnabled()}};
}

void from_json(const nlohmann::json& j, DebuggerSetting& setting)
{
    // at() throws when a key is missing and get() throws on a wrong type. Both values are read
    // before the assignment, so a malformed entry leaves the target setting unchanged.
    setting = DebuggerSetting(j.at("m_debugSystem").get<int>(), j.at("m_isEnabled").get<bool>());
}
}  // namespace VXCore::Debugging

namespace VXDebug::DebugMenu
{
using VXCore::Debugging::Debugger;
using VXCore::Debugging::DebuggerSetting;
using Config = VorlixDebugMenu;

namespace
{
// Fallback prefabs, loaded by Copy when the page has no template of that kind or the template has
// no source.
constexpr const char* BUTTON_PREFAB = "Prefabs/Debug/DebugButton";
constexpr const char* TOGGLE_PREFAB = "Prefabs/Debug/DebugToggle";
constexpr const char* TEXT_PREFAB = "Prefabs/Debug/DebugText";
constexpr const char* INPUT_PREFAB = "Prefabs/Debug/DebugInputField";
}  // namespace

// ---- VorlixDebugPage ----

Config::DebugTextConfig VorlixDebugPage::TextLine(const std::string& text)
{
    Config::DebugTextConfig config;
    config.m_textString = text;
    return config;
}

// Any handle may stay empty, and later steps allow for it: a missing widget template falls back to
// a prefab, a missing grid makes the page itself the parent, and a missing toggle template is what
// HasToggleTemplate reports.
void VorlixDebugPage::FindTemplates()
{
    m_debugButton = engine::Handle<VorlixDebugButton>(GetComponentInChildren<VorlixDebugButton>(true));
    m_debugToggle = engine::Handle<VorlixDebugToggle>(GetComponentInChildren<VorlixDebugToggle>(true));
    m_textObject = engine::Handle<VorlixDebugText>(GetComponentInChildren<VorlixDebugText>(true));
    m_scrollView = engine::Handle<engine::ScrollRect>(GetComponentInChildren<engine::ScrollRect>(true));
    m_grid = engine::Handle<engine::GridLayoutGroup>(GetComponentInChildren<engine::GridLayoutGroup>(true));
    m_inputField = engine::Handle<VorlixDebugInputField>(GetComponentInChildren<VorlixDebugInputField>(true));
}

void VorlixDebugPage::Config(const std::string& title)
{
    if (engine::Transform* titleObject = transform().Find(TITLE_NAME))
        if (auto* text = titleObject->gameObject().GetComponent<engine::Text>())
            text->SetText(title);
    // Must come before the hooks: some read m_debugToggle or m_grid, and a hook that calls
    // CreateButton directly needs the button template and the grid.
    FindTemplates();
    AddFunctionButtonsToList();
    AddFunctionTogglesToList();
    AddInputFieldsToList();
    AddTextStringsToList();
    // Widgets are made kind by kind, in the order buttons, toggles, input fields, texts, whatever
    // order the hooks ran in. A widget that a hook creates itself comes before all of these.
    // Records are moved out here, so the lists hold only spent entries until they are cleared.
    for (auto& config : m_debugButtons)
        CreateButton(std::move(config));
    for (auto& config : m_debugToggles)
        CreateToggle(std::move(config));
    for (auto& config : m_inputFields)
        CreateInputField(std::move(config));
    for (const auto& config : m_debugText)
        CreateText(config);
    // CleanUp empties the other three lists but not this one. Without this line, configuring the
    // page again would create fields from the moved-from records as well.
    m_inputFields.clear();
    gameObject().SetName(title);
    CleanUp();
}

void VorlixDebugPage::CleanUp()
{
    // Only the template objects are switched off; the widgets are separate instances, so they stay
    // visible. This has to follow the creation loops, which still read the record lists cleared
    // below.
    if (m_debugButton)
        m_debugButton->gameObject().SetActive(false);
    if (m_debugToggle)
        m_debugToggle->gameObject().SetActive(false);
    if (m_textObject)
        m_textObject->gameObject().SetActive(false);
    if (m_inputField)
        m_inputField->gameObject().SetActive(false);
    m_debugButtons.clear();
    m_debugToggles.clear();
    m_debugText.clear();
}

void VorlixDebugPage::AddTextStringsToList()
{
    const std::string version = engine::Application::version();
    m_debugText.push_back(TextLine("Version:" + version));
    m_debugText.push_back(TextLine("Editor Version: " + version));
}

// Instantiates the template's source, or the fallback prefab when there is no source, under the
// grid if one was found. Returns nullptr when neither source can be had, and each Create method
// passes that on as "no widget".
engine::GameObject* VorlixDebugPage::Copy(const std::shared_ptr<engine::Template>& source,
                                          const char* fallbackPath)
{
    std::shared_ptr<engine::Template> from = source ? source : engine::Resources::Load(fallbackPath);
    if (!from)
        return nullptr;
    engine::Transform* parent = m_grid ? &m_grid->transform() : &transform();
    engine::GameObject* copy = from->Instantiate(parent);
    if (copy)
        copy->SetActive(true);
    return copy;
}

VorlixDebugButton* VorlixDebugPage::CreateButton(Config::DebugButtonConfig config)
{
    engine::GameObject* copy = Copy(m_debugButton ? m_debugButton->m_source : nullptr, BUTTON_PREFAB);
    auto* button = copy ? copy->GetComponent<VorlixDebugButton>() : nullptr;
    if (!button)
        return nullptr;
    copy->SetName(config.m_buttonDesc);
    button->Config(std::move(config));
    // m_created keeps creation order across all kinds; the typed getters filter it, so each
    // returns its widgets in the order they were made.
    m_created.emplace_back(button);
    return button;
}

VorlixDebugToggle* VorlixDebugPage::CreateToggle(Config::DebugToggleConfig config)
{
    engine::GameObject* copy = Copy(m_debugToggle ? m_debugToggle->m_source : nullptr, TOGGLE_PREFAB);
    auto* toggle = copy ? copy->GetComponent<VorlixDebugToggle>() : nullptr;
    if (!toggle)
        return nullptr;
    copy->SetName(config.m_toggleDesc);
    toggle->Config(std::move(config));
    // Toggles are recorded twice: here for switching them by position in
    // DebuggerSettingsDebugPage, and in m_created for the lookup by type.
    m_toggleInstances.emplace_back(toggle);
    m_created.emplace_back(toggle);
    return toggle;
}

VorlixDebugText* VorlixDebugPage::CreateText(const Config::DebugTextConfig& config)
{
    engine::GameObject* copy = Copy(m_textObject ? m_textObject->m_source : nullptr, TEXT_PREFAB);
    auto* text = copy ? copy->GetComponent<VorlixDebugText>() : nullptr;
    if (!text)
        return nullptr;
    text->Config(config);
    m_created.emplace_back(text);
    return text;
}

VorlixDebugInputField* VorlixDebugPage::CreateInputField(Config::DebugInputFieldConfig config)
{
    engine::GameObject* copy = Copy(m_inputField ? m_inputField->m_source : nullptr, INPUT_PREFAB);
    auto* field = copy ? copy->GetComponent<VorlixDebugInputField>() : nullptr;
    if (!field)
        return nullptr;
    field->Config(std::move(config));
    m_created.emplace_back(field);
    return field;
}

namespace
{
template <class T>
std::vector<T*> CreatedOf(const std::vector<engine::Handle<engine::Component>>& created)
{
    std::vector<T*> out;
    // A handle whose Get() gives null is skipped, because dynamic_cast of a null pointer yields
    // null. The result can thus be shorter than the number of widgets once created.
    for (const auto& handle : created)
        if (auto* typed = dynamic_cast<T*>(handle.Get()))
            out.push_back(typed);
    return out;
}
}  // namespace

std::vector<VorlixDebugButton*> VorlixDebugPage::Buttons() const
{
    return CreatedOf<VorlixDebugButton>(m_created);
}
std::vector<VorlixDebugToggle*> VorlixDebugPage::Toggles() const
{
    return CreatedOf<VorlixDebugToggle>(m_created);
}
std::vector<VorlixDebugText*> VorlixDebugPage::Texts() const
{
    return CreatedOf<VorlixDebugText>(m_created);
}
std::vector<VorlixDebugInputField*> VorlixDebugPage::InputFields() const
{
    return CreatedOf<VorlixDebugInputField>(m_created);
}

// Compares the label in the button's record, not the text on display, and returns the first match.
// The open-button switch is therefore found as "Button is visible" even while it reads "Button is
// invisible".
VorlixDebugButton* VorlixDebugPage::FindButton(const std::string& label) const
{
    for (VorlixDebugButton* button : Buttons())
        if (button->GetConfig().m_buttonDesc == label)
            return button;
    return nullptr;
}

void VorlixDebugPage::Reflect(engine::TypeBuilder<VorlixDebugPage>&) {}

// ---- OstrelDebugPage ----

void OstrelDebugPage::AddTextStringsToList()
{
    // Replaces the base hook without calling it, so the version lines do not appear on this page.
    m_debugText.push_back(TextLine("Ostrel debug: Example text"));
}

void OstrelDebugPage::Reflect(engine::TypeBuilder<OstrelDebugPage>& b)
{
    b.Base<VorlixDebugPage>();
}

// ---- DebugMenuDebugPage ----

void DebugMenuDebugPage::AddFunctionButtonsToList()
{
    // The first button relabels itself: it is created at once so that its callback can reach it.
    Config::DebugButtonConfig visible;
    visible.m_buttonDesc = BUTTON_VISIBLE_LABEL;
    VorlixDebugButton* visibleButton = CreateButton(visible);
    if (visibleButton)
    {
        // The callback needs a handle to a button that exists, hence the second Config call with
        // the full record. Do not also push this record onto m_debugButtons, or the page would get
        // two such buttons.
        engine::Handle<VorlixDebugButton> self(visibleButton);
        Config::DebugButtonConfig config;
        config.m_buttonDesc = BUTTON_VISIBLE_LABEL;
        config.m_callBack = [self]
        {
            s_buttonVisible = !s_buttonVisible;
            if (VorlixDebugButton* button = self.Get())
                button->SetButtonText(s_buttonVisible ? BUTTON_VISIBLE_LABEL : BUTTON_INVISIBLE_LABEL);
        };
        visibleButton->Config(std::move(config));
    }
    m_debugButtons.push_back(
        {"Toggle All UI", [] { ToggleAllUI(); }, engine::Color::white, engine::Color::black});
    // Black buttons labelled in their colour; pure blue on black cannot be read, so that label
    // takes a lighter blue (the camera still gets pure blue).
    const struct
    {
        const char* label;
        engine::Color colour;
        engine::Color labelColour;
    } colours[] = {
        {"Camera Back Red", engine::Color::red, engine::Color::red},
        {"Camera Back Green", engine::Color::green, engine::Color::green},
        {"Camera Back Blue", engine::Color::blue, engine::Color(0.4f, 0.6f, 1.0f, 1.0f)},
    };
    for (const auto& c : colours)
        m_debugButtons.push_back({c.label, [colour = c.colour] { SetCameraBackground(colour); },
                                  engine::Color::black, c.labelColour});
    // The extra records are copied, so the shared list stays intact for a later page. Records
    // added after this hook has run do not reach a page already built.
    for (const Config::DebugButtonConfig& extra : ExtraButtons())
        m_debugButtons.push_back(extra);
}

std::vector<VorlixDebugMenu::DebugButtonConfig>& DebugMenuDebugPage::ExtraButtons()
{
    static std::vector<VorlixDebugMenu::DebugButtonConfig> buttons;
    return buttons;
}

void DebugMenuDebugPage::AddInputFieldsToList()
{
    Config::DebugInputFieldConfig config;
    config.m_defaultText = "Camera Custom Colour";
    config.m_contentType = engine::InputField::ContentType::Standard;
    config.m_onEndEdit = [](const std::string& text) { OnCustomColour(text); };
    m_inputFields.push_back(std::move(config));
}

namespace
{
// The game's canvases: every root canvas drawn under the debug overlays (the menu's own canvas
// and whatever shares its sorting order or comes above it, such as the analytics listing), and
// the framework's pop-up canvas, made now if it is not there yet.
std::vector<engine::Canvas*> GameCanvases()
{
    engine::World* world = engine::World::Current();
    if (!world)
        return {};
    // Without a menu canvas the limit stays at the largest int, so practically every root canvas
    // counts as the game's.
    int overlayOrder = std::numeric_limits<int>::max();
    if (auto* menu = world->FindObjectOfType<VorlixDebugMenu>())
        if (auto* canvas = menu->GetComponent<engine::Canvas>())
            overlayOrder = canvas->effectiveSortingOrder();
    // Called for its side effect, and before the canvases are listed below, so that a pop-up
    // canvas made by this call is included.
    if (VXCore::Nexum::Core())
        VXCore::Nexum::Core()->GetCanvas();
    std::vector<engine::Canvas*> out;
    for (engine::Canvas* canvas : world->GetSystem<engine::UiSystem>().SortedCanvases())
        if (canvas->isRootCanvas() && canvas->effectiveSortingOrder() < overlayOrder)
            out.push_back(canvas);
    return out;
}
}  // namespace

void DebugMenuDebugPage::ToggleAllUI()
{
    // Flip first: ApplyAllUI takes the target alpha from this flag.
    s_allUiHidden = !s_allUiHidden;
    ApplyAllUI();
}

void DebugMenuDebugPage::ApplyAllUI()
{
    const float alpha = s_allUiHidden ? 0.0f : 1.0f;
    for (engine::Canvas* canvas : GameCanvases())
    {
        auto* group = canvas->GetComponent<engine::CanvasGroup>();
        if (!group)
        {
            // A canvas that has never been hidden needs no group to be shown.
            if (!s_allUiHidden)
                continue;
            group = canvas->gameObject().AddComponent<engine::CanvasGroup>();
        }
        // Writes only on a change, since this runs every frame while the UI is hidden and most
        // calls find the alpha already right.
        if (group->alpha() != alpha)
            group->SetAlpha(alpha);
    }
}

void DebugMenuDebugPage::SetCameraBackground(const engine::Color& colour)
{
    if (engine::Camera* camera = engine::Camera::main())
        camera->SetBackgroundColor(colour);
}

void DebugMenuDebugPage::OnCustomColour(const std::string& text)
{
    if (std::optional<engine::Color> colour = ParseHtmlColour(text))
        SetCameraBackground(*colour);
}

void DebugMenuDebugPage::Reflect(engine::TypeBuilder<DebugMenuDebugPage>& b)
{
    b.Base<VorlixDebugPage>();
}

// Text starting with '#' goes to the hex parser; anything else must match a name exactly apart
// from case. "Red" becomes "red" and then "#FF0000", while "FF0000" without '#' is looked up as a
// name and gives nullopt. Spaces are not trimmed, so " red" fails too.
std::optional<engine::Color> ParseHtmlColour(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    if (text.front() == '#')
        return engine::Color::FromHex(text);
    // "green" is the half-intensity #008000; full green is "lime". Keys must be lower case,
    // because the input is lowered before the lookup.
    static const std::unordered_map<std::string, const char*> names = {
        {"red", "#FF0000"},       {"cyan", "#00FFFF"},   {"blue", "#0000FF"},    {"darkblue", "#0000A0"},
        {"lightblue", "#ADD8E6"}, {"purple", "#800080"}, {"yellow", "#FFFF00"},  {"lime", "#00FF00"},
        {"fuchsia", "#FF00FF"},   {"white", "#FFFFFF"},  {"silver", "#C0C0C0"},  {"grey", "#808080"},
        {"gray", "#808080"},      {"black", "#000000"},  {"orange", "#FFA500"},  {"brown", "#A52A2A"},
        {"maroon", "#800000"},    {"green", "#008000"},  {"olive", "#808000"},   {"navy", "#000080"},
        {"teal", "#008080"},      {"aqua", "#00FFFF"},   {"magenta", "#FF00FF"},
    };
    std::string lower = text;
    // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII input.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto it = names.find(lower);
    if (it == names.end())
        return std::nullopt;
    return engine::Color::FromHex(it->second);
}

// ---- DebuggerSettingsDebugPage ----

std::vector<DebuggerSetting> DebuggerSettingsDebugPage::LoadSettings() const
{
    const std::vector<DebuggerSetting> saved =
        VXCore::Nexum::Core()->GetList<DebuggerSetting>(VXCore::SaveData::BucketDebug::DEBUGGER_SETTINGS);
    if (saved.empty())
        return m_defaultSettings;
    // The larger of the two counts is used, so an id is known if either source covers it. With
    // counts 4 and 6, ids 0 to 5 pass and 6 is dropped.
    const int known =
        std::max(Debugger::GetSystemCount(), static_cast<int>(Debugger::GetRegisteredSystemNames().size()));
    auto exists = [known](const DebuggerSetting& s)
    { return s.DebugSystem() >= 0 && s.DebugSystem() < known; };
    std::vector<DebuggerSetting> merged;
    // Defaults go first and keep their order, which ResetSettings relies on to pair toggles with
    // defaults by index. Example: defaults 0 on and 1 on, saved 0 off, 3 on and 9 on, six known
    // systems: the result is 0 off, 1 on, 3 on.
    for (const DebuggerSetting& def : m_defaultSettings)
    {
        auto it =
            std::find_if(saved.begin(), saved.end(),
                         [&](const DebuggerSetting& s) { return s.DebugSystem() == def.DebugSystem(); });
        merged.push_back(it != saved.end() ? *it : def.Clone());
    }
    // Saved switches of other known systems are kept too; unknown systems are dropped.
    for (const DebuggerSetting& s : saved)
    {
        // Checking against merged rather than the defaults also drops duplicates in the saved
        // list: the first entry for a system wins.
        const bool listed =
            std::any_of(merged.begin(), merged.end(),
                        [&](const DebuggerSetting& m) { return m.DebugSystem() == s.DebugSystem(); });
        if (!listed && exists(s))
            merged.push_back(s);
    }
    return merged;
}

void DebuggerSettingsDebugPage::Config(const std::string& title)
{
    std::shared_ptr<VXCore::Debugging::DebuggerSettingsScriptable> asset;
    if (VXCore::Bootstrap* bootstrap = VXCore::Bootstrap::Instance())
        if (const auto& debugging = bootstrap->GetCoreDebuggingInterface())
            asset = debugging->GetDebuggerSettingsScriptable();
    // With no asset available the defaults are empty, and the page shows only what the save store
    // holds for known systems.
    if (!asset)
        asset =
            std::make_shared<VXCore::Debugging::DebuggerSettingsScriptable>(std::vector<DebuggerSetting>{});
    m_defaultSettings.clear();
    for (const DebuggerSetting& setting : asset->DebuggerSettings())
        m_defaultSettings.push_back(setting.Clone());
    // Order matters: LoadSettings merges over m_defaultSettings, and the base Config then runs the
    // toggle hook, which reads m_debuggerSettings.
    m_debuggerSettings = LoadSettings();
    VorlixDebugPage::Config(title);
    // Applies the merged switches to the log channels straight away, so saved choices take effect
    // without a toggle being touched, even on a page that has no toggles.
    for (const DebuggerSetting& setting : m_debuggerSettings)
        Debugger::SetLoggingEnabled(setting.IsEnabled(), setting.DebugSystem());
}

void DebuggerSettingsDebugPage::AddFunctionButtonsToList()
{
    // The callbacks live in the buttons, so they hold a handle instead of a raw this and do
    // nothing once the page is gone.
    engine::Handle<DebuggerSettingsDebugPage> self(this);
    m_debugButtons.push_back({"Enable All", [self]
                              {
                                  if (self)
                                      self->EnableAll();
                              }});
    m_debugButtons.push_back({"Disable All", [self]
                              {
                                  if (self)
                                      self->DisableAll();
                              }});
    m_debugButtons.push_back({"Reset Settings", [self]
                              {
                                  if (self)
                                      self->ResetSettings();
                              }});
}

void DebuggerSettingsDebugPage::AddFunctionTogglesToList()
{
    // Tests for a template on the page itself; the toggle prefab fallback is deliberately not
    // reached from here. AddTextStringsToList tests the opposite case and shows a message instead.
    if (!HasToggleTemplate())
        return;
    engine::Handle<DebuggerSettingsDebugPage> self(this);
    for (const DebuggerSetting& setting : m_debuggerSettings)
    {
        Config::DebugToggleConfig config;
        config.m_toggleDesc = setting.SystemName();
        config.m_isOn = setting.IsEnabled();
        config.m_callBack = [self](const std::string& name, bool isOn, bool save)
        {
            if (self)
                self->SystemSwitched(name, isOn, save);
        };
        m_debugToggles.push_back(std::move(config));
    }
}

void DebuggerSettingsDebugPage::AddTextStringsToList()
{
    if (HasToggleTemplate())
        return;
    // Enlarges the grid cells to give the long message below room at font size 40.
    if (m_grid)
        m_grid->SetCellSize({1000.0f, 120.0f});
    Config::DebugTextConfig config;
    config.m_textString =
        "This debug menu template has no toggle support: replace it with the current debug menu package";
    config.m_fontSize = 40;
    m_debugText.push_back(config);
}

void DebuggerSettingsDebugPage::SystemSwitched(const std::string& systemName, bool isOn, bool saveToDisk)
{
    // There is no early exit, so every setting sharing the name is switched. A name that matches
    // nothing changes no setting, though the list is still saved when asked.
    for (DebuggerSetting& setting : m_debuggerSettings)
        if (setting.SystemName() == systemName)
        {
            setting.SetEnabled(isOn);
            Debugger::SetLoggingEnabled(isOn, setting.DebugSystem());
        }
    if (saveToDisk)
        Save();
}

// Does not write m_debuggerSettings itself: the settings change only as toggle callbacks reach
// SystemSwitched. Passing false and saving once at the end avoids one write of the whole list per
// toggle.
void DebuggerSettingsDebugPage::SetAll(bool value)
{
    for (const auto& toggle : m_toggleInstances)
        if (VorlixDebugToggle* t = toggle.Get())
            t->SetToggle(value, false);
    Save();
}

void DebuggerSettingsDebugPage::ResetSettings()
{
    m_debuggerSettings.clear();
    for (const DebuggerSetting& setting : m_defaultSettings)
        m_debuggerSettings.push_back(setting.Clone());
    // Toggle i was created from setting i, and the defaults lead the merged list, so equal indices
    // mean the same system. The smaller size keeps both lookups in range when the lists differ in
    // length.
    const size_t count = std::min(m_toggleInstances.size(), m_debuggerSettings.size());
    for (size_t i = 0; i < count; ++i)
        if (VorlixDebugToggle* t = m_toggleInstances[i].Get())
            t->SetToggle(m_debuggerSettings[i].IsEnabled(), false);
    Save();
}

void DebuggerSettingsDebugPage::Save()
{
    // Stores the complete list each time, not just the changed switch, replacing the list that
    // LoadSettings reads.
    VXCore::Nexum::Core()->SetList(VXCore::SaveData::BucketDebug::DEBUGGER_SETTINGS, m_debuggerSettings);
    ++m_saveCount;
}

void DebuggerSettingsDebugPage::Reflect(engine::TypeBuilder<DebuggerSettingsDebugPage>& b)
{
    b.Base<VorlixDebugPage>();
}

}  // namespace VXDebug::DebugMenu
