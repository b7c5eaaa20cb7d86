#include "gameplay_kit/ranking/ranking.h"

#include <algorithm>
#include <cctype>

#include "gameplay_kit/ranking/ranked_player.h"

namespace VXGameplay
{
namespace
{
// Culture-like order: letters compared without case first, then by case, so "ada" and "Ada"
// sit together instead of every capital sorting before every small letter.
int CompareNames(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}
}  // namespace

void Ranking::RegisterElement(RankedPlayer* rankedElement)
{
    if (!rankedElement || std::find(s_ranking->begin(), s_ranking->end(), rankedElement) != s_ranking->end())
        return;
    s_ranking->push_back(rankedElement);
    ScoreChanged();
}

void Ranking::DeregisterElement(RankedPlayer* rankedElement)
{
    auto it = std::find(s_ranking->begin(), s_ranking->end(), rankedElement);
    if (it != s_ranking->end())
        s_ranking->erase(it);
}

void Ranking::Clear()
{
    s_ranking->clear();
}

void Ranking::ClearAllForTests()
{
    s_ranking->clear();
    RankingChanged.Clear();
}

void Ranking::ScoreChanged()
{
    if (Ranking* instance = Instance())
        instance->m_scoreChanged = true;
}

int Ranking::Compare(const RankedPlayer* x, const RankedPlayer* y)
{
    if (x->Points() != y->Points())
        return y->Points() < x->Points() ? -1 : 1;
    if (x == y)
        return 0;
    // (Two local players fall through to their names, which keeps the order strict.)
    if (x->IsLocalPlayer() != y->IsLocalPlayer())
        return x->IsLocalPlayer() ? -1 : 1;
    return CompareNames(y->Name(), x->Name());
}

void Ranking::LateUpdate()
{
    if (!m_scoreChanged)
        return;
    std::stable_sort(s_ranking->begin(), s_ranking->end(),
                     [](const RankedPlayer* a, const RankedPlayer* b) { return Compare(a, b) < 0; });
    m_scoreChanged = false;
    SendRankingChangedEvent();
}
}  // namespace VXGameplay
