/*
 * Supplies the one shared list of log system names that RegisterGameSpineTypes hands to the debug
 * log.
 */
#include "game/save/shared_systems.h"

const std::vector<std::string>& SharedSystems::SystemNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers. Positions count from 0: "SERVER" is 0 and "MAX_SYSTEMS", the last entry,
    // is 45.
    static const std::vector<std::string> s_names = {
        "SERVER",        "OS_MESSAGES",      "HTTP_REQUEST",    "HTTP_RESPONSE",  "SERVER_OBJECT",
        "SERVER_CACHE",  "ANALYTICS",        "UA_ANALYTICS",    "AUDIO",          "SCREEN_MANAGER",
        "POPUP_MANAGER", "DRAG_AND_DROP",    "QUEST",           "UIIMAGE_PICKER", "CAMERA_FEED",
        "CORE",          "WEB_IMAGE",        "FACEBOOK_HELPER", "MARKET",         "ADS",
        "GDPR",          "TEXT_MANAGER",     "UPGRADES_SERVER", "APPS_FLYER",     "DEBUG_UTILS",
        "MENU_MEDIATOR", "NOTIFICATIONS",    "SAVE_DATA",       "EVERYPLAY",      "CROSS_PROMOTION",
        "GAME_SETTINGS", "MUTATION_HISTORY", "SPECIAL_OFFER",   "XPSYSTEM",       "ECONOMY",
        "THEME_MANAGER", "NETWORK_MANAGER",  "SUBSCRIPTIONS",   "PLAYER",         "HAPTICS",
        "FORCE_AB_TEST", "CLIENT_AB",        "MOTOR_GAMETUNE",  "ATTRIBUTION",    "RATING",
        "MAX_SYSTEMS",
    };
    return s_names;
}
