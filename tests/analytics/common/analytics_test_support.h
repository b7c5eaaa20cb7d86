#pragma once
// Shared helpers of the analytics tests: a world with a registered save store, a Cognito double
// on loopback, and bounded polling.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "analytics/schemas/base_schema.h"
#include "common/net/loopback_server.h"
#include "common/world/world_fixture.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/nexum.h"
#include "core/utils/json_serializer.h"

namespace AnalyticsTest
{

// A world plus a save store registered with Nexum (as start-up leaves them). Restart() keeps the
// data folder and reloads the store from it, as a new launch would.
class AnalyticsWorldTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        StartStore();
    }
    void TearDown() override
    {
        VXCore::Nexum::Reset();
        store.reset();
        VXAnalytics::Analytics::OpenSchema::ResetJointKey();
        WorldTest::TearDown();
    }
    void StartStore()
    {
        VXCore::Nexum::Reset();
        store = std::make_unique<VXCore::SaveData::SaveDataManager>();
        store->Initialise(nullptr);
        VXCore::Nexum::InitialiseCoreNexum(store.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // Saves to disk, then starts a new world and store over the same folder.
    void Restart()
    {
        store->Save();
        VXCore::Nexum::Reset();
        store.reset();
        Reset();
        StartStore();
    }
    // Runs frames until `done` or `seconds` of wall time pass; true when done.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            world->RunFrame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::unique_ptr<VXCore::SaveData::SaveDataManager> store;
};

// Answers GetId and GetCredentialsForIdentity like an identity pool of unauthenticated identities.
inline TestNet::ServerResponse CognitoDouble(const TestNet::ServerRequest& request)
{
    TestNet::ServerResponse response;
    response.headers.emplace_back("Content-Type", "application/x-amz-json-1.1");
    const std::string* target = request.Header("X-Amz-Target");
    if (target != nullptr && *target == "AWSCognitoIdentityService.GetId")
    {
        response.body = R"({"IdentityId": "us-west-2:11111111-2222-3333-4444-555555555555"})";
    }
    else if (target != nullptr && *target == "AWSCognitoIdentityService.GetCredentialsForIdentity")
    {
        const double expiry = static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                                      std::chrono::system_clock::now().time_since_epoch())
                                                      .count()) +
                              3600.0;
        response.body =
            R"({"IdentityId": "us-west-2:11111111-2222-3333-4444-555555555555", "Credentials": )"
            R"({"AccessKeyId": "ASIATESTKEY", "SecretKey": "test-secret", "SessionToken": "test-token", )"
            R"("Expiration": )" +
            std::to_string(static_cast<long long>(expiry)) + "}}";
    }
    else
    {
        response.status = 400;
        response.body = R"({"__type": "InvalidParameterException", "message": "unknown target"})";
    }
    return response;
}

// The pool id the tests configure.
inline constexpr const char* TEST_POOL = "us-west-2:11111111-2222-3333-4444-555555555555";

}  // namespace AnalyticsTest
