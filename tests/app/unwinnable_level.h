// A level nobody can win, for the solver's tests: level 1 (B03) with its gunman's area made to
// take in the President where he stands, so the gunman shoots him before any bodyguard can
// reach him. Registered in the content cache under `name`; false when that fails.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/content_cache.h"

namespace testing_support
{
inline bool RegisterUnwinnableLevel(const std::string& name)
{
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/scenes/B03.json");
    nlohmann::json level = nlohmann::json::parse(in);
    for (auto& object : level["objects"])
        if (object.value("id", "") == "gunman")
        {
            object["overrides"][0]["fields"]["m_radius"] = 14.0;
            object["position"] = {1.0, 0, 3.0};
        }
    return engine::ContentCache::Instance().RegisterScene(name, std::move(level));
}
}  // namespace testing_support
