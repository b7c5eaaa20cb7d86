// UpgradeData: a designer-authored data asset describing one purchasable upgrade: display texts,
// a cost curve, a value ("benefit") curve and an optional level cap. Curves are manual tables or
// exponential, quadratic or linear formulas (see GetCost / GetValue).
//
//   {"type": "UpgradeData", "fields": {"m_name": "Coin value", "m_costFormat": "${0}",
//     "m_cost": {"initialValue": 50, "increaseValue": 1.5, "exponential": true},
//     "m_value": {"initialValue": 1, "increaseValue": 1}, "m_levelCap": {"isCapped": false}}}
//
// Loading reports, naming the file and field: a missing m_cost or m_value, an empty manual
// table (the curve is used instead), a negative cap level (the upgrade is then uncapped) and a
// caption format without its "{0}" (the default format is used instead).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"

namespace VXGameplay
{
struct UpgradeCost
{
    bool exponential = false;
    // Only looked at when exponential is false.
    bool quadratic = false;
    // Cost at level 0.
    int64_t initialValue = 0;
    // Growth factor (exponential) or step (quadratic, linear).
    float increaseValue = 0.0f;
    // Carried for callers; no behaviour here.
    int gamesPlayedThisBootBeforeAdsOffered = 0;
    // Times the upgrade must have been seen affordable before the purchase hint shows; -1 never.
    int attemptsWhilstAvailableBeforeUpgradeHint = -1;
    // Per-level table; when non-empty it replaces the curve.
    std::vector<float> manualEntry;
    // Set when the content file wrote a manualEntry (for the empty-table check).
    bool manualEntryInFile = false;

    static void Reflect(engine::TypeBuilder<UpgradeCost>& b);
};

struct UpgradeValue
{
    bool exponential = false;
    bool quadratic = false;
    float initialValue = 0.0f;
    float increaseValue = 0.0f;
    std::vector<float> manualEntry;
    bool manualEntryInFile = false;

    static void Reflect(engine::TypeBuilder<UpgradeValue>& b);
};

struct UpgradeLevelCap
{
    bool isCapped = false;
    // True: the cap only stops the value from growing and buying goes on; false: buying stops.
    bool cappedInternal = false;
    int maxLevel = 0;

    static void Reflect(engine::TypeBuilder<UpgradeLevelCap>& b);
};

class UpgradeData : public engine::DataAsset
{
public:
    static constexpr const char* DEFAULT_COST_FORMAT = "${0}";
    static constexpr const char* DEFAULT_BENEFIT_FORMAT = "{0}s";

    // Cost of buying `level` (the first rule that applies: table, exponential, quadratic, linear).
    // A negative level reads a manual table at level 0.
    int64_t GetCost(int level) const;
    // Value at `level`; with `capped`, an internal cap holds it at the cap level's value.
    float GetValue(int level, bool capped) const;
    // True when buying has stopped: a hard cap (not internal) and `level` at or above it.
    bool IsAtLevelCap(int level) const;
    // The cost written with the numeric pattern `formatOption`, put into m_costFormat.
    std::string GetCostFormatted(int level, const std::string& formatOption) const;
    // The uncapped value in general form, put into m_benefitFormat.
    std::string GetValueFormatted(int level) const;

    const std::string& GetName() const { return m_name; }
    int GetOrder() const { return m_order; }
    bool GetFreeUpgradeAfterUpgrading() const { return m_freeUpgradeAfterUpgrading; }
    int GetGamesPlayedThisBootForVideoReward() const { return m_cost.gamesPlayedThisBootBeforeAdsOffered; }
    int GetAttemptsWhilstAvailableBeforeUpgradeHint() const
    {
        return m_cost.attemptsWhilstAvailableBeforeUpgradeHint;
    }

    void SetCostFormatString(const std::string& format) { m_costFormat = format; }
    void SetBenefitFormatString(const std::string& format) { m_benefitFormat = format; }
    void SetName(const std::string& upgradeName) { m_name = upgradeName; }
    void SetUpgradeCostObject(const UpgradeCost& cost) { m_cost = cost; }
    void SetUpgradeValueObject(const UpgradeValue& value) { m_value = value; }
    void SetUpgradeLevelCapObject(const UpgradeLevelCap& cap) { m_levelCap = cap; }
    void SetFreeUpgradeAfterUpgrading(bool freeUpgradeAfterUpgrading)
    {
        m_freeUpgradeAfterUpgrading = freeUpgradeAfterUpgrading;
    }
    void SetOrder(int order) { m_order = order; }

    // Checks the loaded fields (see the file comment).
    void OnLoaded() override;
    static void Reflect(engine::TypeBuilder<UpgradeData>& b);

    std::string m_costFormat = DEFAULT_COST_FORMAT;
    std::string m_benefitFormat = DEFAULT_BENEFIT_FORMAT;
    std::string m_name = "override me";
    UpgradeCost m_cost;
    UpgradeValue m_value;
    UpgradeLevelCap m_levelCap;
    bool m_freeUpgradeAfterUpgrading = false;
    // Position among the upgrade buttons; negative leaves the button in place.
    int m_order = -1;

private:
    // Which fields the content file named (for the load checks).
    bool m_hasCost = false;
    bool m_hasValue = false;
};
}  // namespace VXGameplay
