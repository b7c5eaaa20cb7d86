/*
 * Keeps usage counters by reading a value from the save store, adding to it and writing it back,
 * with 0 or an empty text standing for a value not yet recorded. RecordBoot comes first at
 * start-up and opens a session; DoOnApplicationPause then closes and reopens sessions. Only the
 * running session's start time and flag live in this object, so a run that ends without a pause
 * adds no session time.
 */
#include "core/periphery/use_stats_manager.h"

#include <chrono>

#include "core/save_data/builtin_buckets.h"
#include "core/save_data/save_data_manager.h"
#include "engine/platform/application.h"

namespace VXCore
{
using SaveData::BucketUseStats;

namespace
{
std::optional<std::string>& VersionOverride()
{
    static std::optional<std::string> s_override;
    return s_override;
}
}  // namespace

UseStatsManager::UseStatsManager(SaveData::SaveDataManager& saveData) : m_saveData(saveData) {}

std::string UseStatsManager::GetApplicationVersion()
{
    // The test is whether an override is set, not what it holds, so an empty text counts as one.
    return VersionOverride() ? *VersionOverride() : engine::Application::version();
}

void UseStatsManager::SetVersionOverrideForTests(std::optional<std::string> version)
{
    VersionOverride() = std::move(version);
}

int64_t UseStatsManager::NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void UseStatsManager::RecordBoot()
{
    // A stored 0 means no install time yet; later boots find a value and leave the first one.
    if (m_saveData.GetLong(BucketUseStats::STATS_INSTALL_TIME, "", 0) == 0)
        m_saveData.SetLong(BucketUseStats::STATS_INSTALL_TIME, "", NowMilliseconds());
    m_saveData.SetInt(BucketUseStats::STATS_BOOT_COUNT, "",
                      m_saveData.GetInt(BucketUseStats::STATS_BOOT_COUNT, "", 0) + 1);
    m_saveData.SetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, "",
                      m_saveData.GetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, "", 0) + 1);
    const std::string version = GetApplicationVersion();
    // A first boot comes this way too, as the stored version is still empty and differs from a
    // real one.
    if (m_saveData.GetString(BucketUseStats::CURRENT_INSTALL_VERSION, "", "") != version)
    {
        // The per-version counters restart after an update, so this boot is not counted in them.
        m_saveData.SetInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, "", 0);
        m_saveData.SetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, "", 0);
        m_saveData.SetString(BucketUseStats::CURRENT_INSTALL_VERSION, "", version);
    }
    // Filled once and then kept through updates, unlike the current version above.
    if (m_saveData.GetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, "", "").empty())
        m_saveData.SetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, "", version);
    // Must follow the version check, whose reset would otherwise wipe this session. After an
    // update the per-version session count is 1 and the per-version boot count 0.
    StartSession();
}

void UseStatsManager::StartSession()
{
    m_sessionStartMs = NowMilliseconds();
    m_inSession = true;
    m_saveData.SetInt(BucketUseStats::STATS_SESSION_COUNT, "",
                      m_saveData.GetInt(BucketUseStats::STATS_SESSION_COUNT, "", 0) + 1);
    m_saveData.SetInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, "",
                      m_saveData.GetInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, "", 0) + 1);
}

void UseStatsManager::DoOnApplicationPause(bool pause)
{
    if (!pause)
    {
        // RecordBoot has already opened a session, so a resume that follows no pause must not
        // count a second one.
        if (!m_inSession)
            StartSession();
        return;
    }
    // A repeated pause stops here; otherwise the same stretch of time would be added twice.
    if (!m_inSession)
        return;
    m_inSession = false;
    const int64_t now = NowMilliseconds();
    // The device clock can be set back during a session, which then counts as 0 instead of a
    // negative time. Part seconds are dropped: 90,500 ms adds 90 and 900 ms adds 0.
    const int64_t seconds = now > m_sessionStartMs ? (now - m_sessionStartMs) / 1000 : 0;
    m_saveData.SetLong(BucketUseStats::STATS_SESSION_FINISHED_TIME_STAMP, "", now);
    m_saveData.SetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, "",
                       m_saveData.GetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, "", 0) + seconds);
}

void UseStatsManager::RecordPlay()
{
    m_saveData.SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, "", GetTotalNumberOfPlays() + 1);
}

void UseStatsManager::RecordInterstitialWatched()
{
    m_saveData.SetInt(BucketUseStats::INTERSTITIALS_WATCHED, "",
                      m_saveData.GetInt(BucketUseStats::INTERSTITIALS_WATCHED, "", 0) + 1);
}

int UseStatsManager::GetBootCount() const
{
    return m_saveData.GetInt(BucketUseStats::STATS_BOOT_COUNT, "", 0);
}
int UseStatsManager::GetBootCountThisVersion() const
{
    return m_saveData.GetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, "", 0);
}
int UseStatsManager::GetSessionCount() const
{
    return m_saveData.GetInt(BucketUseStats::STATS_SESSION_COUNT, "", 0);
}
int UseStatsManager::GetSessionCountThisVersion() const
{
    return m_saveData.GetInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, "", 0);
}
int UseStatsManager::GetTotalNumberOfPlays() const
{
    return m_saveData.GetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, "", 0);
}
int64_t UseStatsManager::GetInstallTime() const
{
    return m_saveData.GetLong(BucketUseStats::STATS_INSTALL_TIME, "", 0);
}
int64_t UseStatsManager::GetAccumulativeSessionTime() const
{
    return m_saveData.GetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, "", 0);
}
std::string UseStatsManager::GetCurrentInstallVersion() const
{
    return m_saveData.GetString(BucketUseStats::CURRENT_INSTALL_VERSION, "", "");
}
std::string UseStatsManager::GetOriginalInstallVersion() const
{
    return m_saveData.GetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, "", "");
}

}  // namespace VXCore
