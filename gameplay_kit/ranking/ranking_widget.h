// Ranking tables. RankingWidget builds a full table once, when it starts, from a row template;
// RealTimeRankingWidget keeps a fixed set of rows up to date after every re-sort and shows an
// extra row for the local player when he ranks below them.
#pragma once

#include <memory>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "gameplay_kit/ranking/ranking_cell.h"

namespace VXGameplay
{
class RankingWidget : public engine::Component
{
public:
    void Start() override;

    // Content fields: m_cellModel (a template with a RankingCell), m_layout.
    static void Reflect(engine::TypeBuilder<RankingWidget>& b);

    std::shared_ptr<engine::Template> m_cellModel;
    engine::Handle<engine::GameObject> m_layout;
};

class RealTimeRankingWidget : public engine::Component
{
public:
    // Refreshes the rows from the current ranking order.
    void UpdateScore();

    void Awake() override;
    void OnDestroy() override;

    // Content fields: m_elements, m_extraElement.
    static void Reflect(engine::TypeBuilder<RealTimeRankingWidget>& b);

    std::vector<engine::Handle<RankingCell>> m_elements;
    engine::Handle<RankingCell> m_extraElement;
};
}  // namespace VXGameplay
