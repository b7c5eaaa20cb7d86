// An analytics front end that takes everything and does nothing, for test stand-ins to derive
// from and override only what they record.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/services/service_access.h"

namespace testing_support
{
class NullAnalytics : public VXCore::AnalyticsAccess
{
public:
    using SchemaPtr = std::shared_ptr<VXAnalytics::Analytics::BaseSchema>;

    void SendEvent(const std::string&) override {}
    void SendEvent(const std::string&, const std::string&, const VXCore::Utils::Value&) override {}
    void SendEvent(const std::string&, const std::vector<VXCore::Param>&) override {}
    void SendProgressionEvent(int, int, int, int, int) override {}
    void SetPlayerID(const std::string&) override {}
    void AddEvent(SchemaPtr) override {}
    void AddOpenEvent(SchemaPtr) override {}
    int AddEventWithKey(SchemaPtr) override { return -1; }
    SchemaPtr GetOrJoinEvent(std::type_index, const std::function<SchemaPtr()>&) override { return nullptr; }
    SchemaPtr GetOrJoinEventWithKey(int, const std::function<SchemaPtr()>&) override { return nullptr; }
    void CloseEvent(std::type_index) override {}
    void CloseEventWithKey(int) override {}
};
}  // namespace testing_support
