/*
 * Reads an upgrade's tuning from content, repairs what it can, and turns a level into a cost, a
 * value and their captions. Reflect binds the fields and also notes which of them the file wrote;
 * OnLoaded uses those notes to report gaps and to replace settings that cannot work. The getters
 * then calculate from the fields on each call and keep no state. Costs end as whole numbers, while
 * values stay floating point.
 */
#include "gameplay_kit/upgrades/upgrade_data.h"

#include <cmath>

#include "engine/platform/log.h"
#include "gameplay_kit/upgrades/number_format.h"

namespace VXGameplay
{
namespace
{
// A field whose presence in the file is noted in `flag` before it is read as usual.
template <class T, class M>
void TrackedField(engine::TypeBuilder<T>& b, const char* name, M T::*member, bool T::*flag)
{
    // The flag is raised before the codec runs, so a field that is present but fails to read is
    // not reported as missing.
    b.info().fields.push_back(
        {name, [member, flag](void* instance, const engine::Json& value, engine::LoadContext& ctx)
         {
             T* self = static_cast<T*>(instance);
             self->*flag = true;
             return engine::FieldCodec<M>::Read(value, self->*member, ctx);
         }});
}

// The square of a level as the curves form it: a single-precision product, truncated.
int64_t Square(int level)
{
    // A float holds whole numbers exactly up to 16,777,216, so squares are exact up to level 4096;
    // 4097 gives 16,785,408 instead of 16,785,409.
    const float product = static_cast<float>(level) * static_cast<float>(level);
    return static_cast<int64_t>(product);
}

// The table must not be empty, which both callers check first. Levels past the end repeat the last
// entry: with {10, 25, 60}, level 2 and level 7 both give 60.
float TableEntry(const std::vector<float>& table, int level)
{
    if (level < 0)
        level = 0;
    const size_t index = static_cast<size_t>(level);
    return index >= table.size() ? table.back() : table[index];
}
}  // namespace

void UpgradeCost::Reflect(engine::TypeBuilder<UpgradeCost>& b)
{
    b.Field("exponential", &UpgradeCost::exponential)
        .Field("quadratic", &UpgradeCost::quadratic)
        .Field("initialValue", &UpgradeCost::initialValue)
        .Field("increaseValue", &UpgradeCost::increaseValue)
        .Field("gamesPlayedThisBootBeforeAdsOffered", &UpgradeCost::gamesPlayedThisBootBeforeAdsOffered)
        .Field("attemptsWhilstAvailableBeforeUpgradeHint",
               &UpgradeCost::attemptsWhilstAvailableBeforeUpgradeHint);
    // Tracked because a table written as empty and a table left out both end as an empty vector;
    // only the flag tells them apart.
    TrackedField(b, "manualEntry", &UpgradeCost::manualEntry, &UpgradeCost::manualEntryInFile);
}

void UpgradeValue::Reflect(engine::TypeBuilder<UpgradeValue>& b)
{
    b.Field("exponential", &UpgradeValue::exponential)
        .Field("quadratic", &UpgradeValue::quadratic)
        .Field("initialValue", &UpgradeValue::initialValue)
        .Field("increaseValue", &UpgradeValue::increaseValue);
    TrackedField(b, "manualEntry", &UpgradeValue::manualEntry, &UpgradeValue::manualEntryInFile);
}

void UpgradeLevelCap::Reflect(engine::TypeBuilder<UpgradeLevelCap>& b)
{
    b.Field("isCapped", &UpgradeLevelCap::isCapped)
        .Field("cappedInternal", &UpgradeLevelCap::cappedInternal)
        .Field("maxLevel", &UpgradeLevelCap::maxLevel);
}

void UpgradeData::Reflect(engine::TypeBuilder<UpgradeData>& b)
{
    b.Field("m_costFormat", &UpgradeData::m_costFormat)
        .Field("m_benefitFormat", &UpgradeData::m_benefitFormat)
        .Field("m_name", &UpgradeData::m_name)
        .Field("m_levelCap", &UpgradeData::m_levelCap)
        .Field("m_freeUpgradeAfterUpgrading", &UpgradeData::m_freeUpgradeAfterUpgrading)
        .Field("m_order", &UpgradeData::m_order);
    // Tracked because an omitted object leaves the defaults, which look the same as zeros written
    // on purpose.
    TrackedField(b, "m_cost", &UpgradeData::m_cost, &UpgradeData::m_hasCost);
    TrackedField(b, "m_value", &UpgradeData::m_value, &UpgradeData::m_hasValue);
}

void UpgradeData::OnLoaded()
{
    const std::string file = "resources/" + path() + ".json";
    auto report = [&](const std::string& what) { engine::Log::ContentError(file, "UpgradeData", what); };
    if (!m_hasCost)
        report("field 'm_cost' is missing: the cost stays 0 at every level");
    if (!m_hasValue)
        report("field 'm_value' is missing: the value stays 0 at every level");
    // An empty table written in the file is a slip: the curve is what applies then.
    if (m_cost.manualEntryInFile && m_cost.manualEntry.empty())
        report("field 'm_cost.manualEntry' is an empty table: the cost curve is used instead");
    if (m_value.manualEntryInFile && m_value.manualEntry.empty())
        report("field 'm_value.manualEntry' is an empty table: the value curve is used instead");
    if (m_levelCap.isCapped && m_levelCap.maxLevel < 0)
    {
        report("field 'm_levelCap.maxLevel' is negative (" + std::to_string(m_levelCap.maxLevel) +
               "): the upgrade is treated as uncapped");
        // Left capped, a maxLevel of -1 would already count as reached at level 0, and a hard cap
        // would block every purchase.
        m_levelCap.isCapped = false;
    }
    if (!NumberFormat::HasPlaceholder(m_costFormat))
    {
        report("field 'm_costFormat' (\"" + m_costFormat + "\") has no {0} placeholder: using \"" +
               DEFAULT_COST_FORMAT + "\"");
        // Without a placeholder Substitute would have nowhere to put the number, and the caption
        // would never show the cost.
        m_costFormat = DEFAULT_COST_FORMAT;
    }
    if (!NumberFormat::HasPlaceholder(m_benefitFormat))
    {
        report("field 'm_benefitFormat' (\"" + m_benefitFormat + "\") has no {0} placeholder: using \"" +
               DEFAULT_BENEFIT_FORMAT + "\"");
        m_benefitFormat = DEFAULT_BENEFIT_FORMAT;
    }
}

int64_t UpgradeData::GetCost(int level) const
{
    const UpgradeCost& c = m_cost;
    // A filled table wins over every curve flag, and its entries lose their fraction: 99.9 costs
    // 99.
    if (!c.manualEntry.empty())
        return static_cast<int64_t>(TableEntry(c.manualEntry, level));
    // The product is truncated, not rounded: 50 with factor 1.5 gives 50, 75, then 112 (from
    // 112.5) at levels 0, 1 and 2.
    if (c.exponential)
        return static_cast<int64_t>(std::pow(c.increaseValue, static_cast<float>(level)) *
                                    static_cast<float>(c.initialValue));
    // Truncated after the sum: start 10 and step 2.5 at level 3 give 2.5 * 9 + 10 = 32.5, so 32.
    if (c.quadratic)
        return static_cast<int64_t>(c.increaseValue * static_cast<float>(Square(level)) +
                                    static_cast<float>(c.initialValue));
    // The linear step is taken to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4).
    const int64_t step = static_cast<int64_t>(std::nearbyint(static_cast<double>(c.increaseValue)));
    // Rounding happens once, on the step, and not on the total: start 10 and step 2.5 at level 3
    // give 10 + 2 * 3 = 16.
    return c.initialValue + step * level;
}

float UpgradeData::GetValue(int level, bool capped) const
{
    // The level is clamped before any rule is chosen, so an internal cap holds tables and curves
    // alike: with maxLevel 10, level 14 is read as level 10.
    if (capped && m_levelCap.isCapped && m_levelCap.cappedInternal && level > m_levelCap.maxLevel)
        level = m_levelCap.maxLevel;
    const UpgradeValue& v = m_value;
    if (!v.manualEntry.empty())
        return TableEntry(v.manualEntry, level);
    if (v.exponential)
        return v.initialValue * std::pow(v.increaseValue, static_cast<float>(level));
    if (v.quadratic)
        return v.initialValue + v.increaseValue * static_cast<float>(Square(level));
    // Unlike costs, values keep their fraction: 1 plus 0.25 per level gives 1.75 at level 3.
    return v.initialValue + v.increaseValue * static_cast<float>(level);
}

bool UpgradeData::IsAtLevelCap(int level) const
{
    // With a hard cap of 5, level 4 can still be raised to 5, and at 5 buying stops.
    return m_levelCap.isCapped && level >= m_levelCap.maxLevel && !m_levelCap.cappedInternal;
}

std::string UpgradeData::GetCostFormatted(int level, const std::string& formatOption) const
{
    // Two steps: 1250 with "#,##0" becomes "1,250", and "${0}" then makes it "$1,250". The integer
    // overload keeps large costs exact.
    return NumberFormat::Substitute(m_costFormat, NumberFormat::Format(GetCost(level), formatOption));
}

std::string UpgradeData::GetValueFormatted(int level) const
{
    // A value of 1.75 with "{0}s" reads "1.75s". Past an internal cap this caption can differ from
    // the value GetValue returns with capping on.
    return NumberFormat::Substitute(m_benefitFormat, NumberFormat::General(GetValue(level, false)));
}
}  // namespace VXGameplay
