/*
 * Copies one player's data into the row's text and image elements, using settings that content
 * fills in through Reflect. Each element is optional: an unset handle skips its own part and the
 * rest is still drawn. Init may run many times on the same cell with different players.
 */
#include "gameplay_kit/ranking/ranking_cell.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/ranking/ranked_player.h"

namespace VXGameplay
{
void RankingCell::Reflect(engine::TypeBuilder<RankingCell>& b)
{
    b.Field("m_pointsFormat", &RankingCell::m_pointsFormat)
        .Field("m_background", &RankingCell::m_background)
        .Field("m_icon", &RankingCell::m_icon)
        .Field("m_nameText", &RankingCell::m_nameText)
        .Field("m_pointsText", &RankingCell::m_pointsText)
        .Field("m_positionText", &RankingCell::m_positionText)
        .Field("m_fontSizeChangePerPosition", &RankingCell::m_fontSizeChangePerPosition)
        .Field("m_colorLocalPlayerDifferent", &RankingCell::m_colorLocalPlayerDifferent)
        .Field("m_otherBackgroundColor", &RankingCell::m_otherBackgroundColor)
        .Field("m_playeBackgroundrColor", &RankingCell::m_playeBackgroundrColor)
        .Field("m_otherTextColor", &RankingCell::m_otherTextColor)
        .Field("m_playerTextColor", &RankingCell::m_playerTextColor)
        .Field("m_colorWinningPositions", &RankingCell::m_colorWinningPositions)
        .Field("m_firstColor", &RankingCell::m_firstColor)
        .Field("m_secondColor", &RankingCell::m_secondColor)
        .Field("m_thirdColor", &RankingCell::m_thirdColor)
        .Field("m_normalColor", &RankingCell::m_normalColor);
}

void RankingCell::Init(const RankedPlayer& player, int position)
{
    engine::Text* name = m_nameText.Get();
    if (name)
        name->SetText(player.Name());
    if (engine::Text* points = m_pointsText.Get())
    {
        // Works on a copy so that m_pointsFormat keeps its placeholder for the next Init. Only the
        // first {0} is replaced, so "{0}pts" with 12 points gives "12pts"; a format without it is
        // shown unchanged.
        std::string text = m_pointsFormat;
        const std::string number = std::to_string(player.Points());
        if (size_t at = text.find("{0}"); at != std::string::npos)
            text.replace(at, 3, number);
        points->SetText(text);
    }
    if (m_colorLocalPlayerDifferent)
    {
        // Both outcomes set a colour, because a reused row may have shown the local player before
        // and would otherwise keep that look.
        const bool local = player.IsLocalPlayer();
        if (engine::Image* background = m_background.Get())
            background->SetColor(local ? m_playeBackgroundrColor : m_otherBackgroundColor);
        if (name)
            name->SetColor(local ? m_playerTextColor : m_otherTextColor);
    }
    if (engine::Text* positionText = m_positionText.Get())
        positionText->SetText(std::to_string(position + 1));
    // Lower places get a smaller limit, counted from the text's font size: size 40 with a step of
    // 2 gives 40 at position 0 and 34 at position 3.
    if (name)
        name->SetResizeTextMaxSize(name->fontSize() - position * m_fontSizeChangePerPosition);
    // The normal colour is written from the fourth place down, which clears a medal colour left
    // from an earlier Init.
    if (m_colorWinningPositions)
        if (engine::Image* icon = m_icon.Get())
            icon->SetColor(position == 0   ? m_firstColor
                           : position == 1 ? m_secondColor
                           : position == 2 ? m_thirdColor
                                           : m_normalColor);
}
}  // namespace VXGameplay
