// One row of a ranking table: name, points, position badge and background, coloured for the
// local player and for the first three places when configured so.
#pragma once

#include <string>

#include "engine/content/type_registry.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
class RankedPlayer;

class RankingCell : public engine::Component
{
public:
    // Shows `player` at 0-based `position`.
    void Init(const RankedPlayer& player, int position);

    // Content fields: every field below.
    static void Reflect(engine::TypeBuilder<RankingCell>& b);

    std::string m_pointsFormat = "{0}pts";
    engine::Handle<engine::Image> m_background;
    engine::Handle<engine::Image> m_icon;
    engine::Handle<engine::Text> m_nameText;
    engine::Handle<engine::Text> m_pointsText;
    engine::Handle<engine::Text> m_positionText;
    int m_fontSizeChangePerPosition = 0;
    bool m_colorLocalPlayerDifferent = false;
    engine::Color m_otherBackgroundColor{0, 0, 0, 1};
    engine::Color m_playeBackgroundrColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color m_otherTextColor{0, 0, 0, 1};
    engine::Color m_playerTextColor{0.5f, 0.5f, 0.5f, 1};
    bool m_colorWinningPositions = true;
    engine::Color m_firstColor{1, 0.9215686f, 0.01568628f, 1};
    engine::Color m_secondColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color m_thirdColor{1, 0, 1, 1};
    engine::Color m_normalColor{0, 0, 0, 1};
};
}  // namespace VXGameplay
