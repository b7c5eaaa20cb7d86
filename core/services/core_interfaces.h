// Editor-made configuration assets of the start-up component: input-gate settings and the
// framework's pop-up templates and canvas.
#pragma once

#include <memory>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/fwd.h"

namespace VXCore
{
// Input-gate settings.
class CoreInputInterface : public engine::DataAsset
{
public:
    // Fingers the gate tracks (indices 0 to m_maxFingerCount - 1).
    int m_maxFingerCount = 1;
    // Whether an interstitial advertisement blocks input.
    bool m_stopInputDuringAds = true;
    // Pop-up templates whose open instances block input.
    std::vector<std::shared_ptr<engine::Template>> m_popUpsToStopInput;

    // Content fields: m_maxFingerCount, m_stopInputDuringAds, m_popUpsToStopInput.
    static void Reflect(engine::TypeBuilder<CoreInputInterface>& b);
};

// Templates of the framework's own pop-ups and the canvas they go on.
class CoreUIInterface : public engine::DataAsset
{
public:
    std::shared_ptr<engine::Template> m_prefabDebugMenu;
    std::shared_ptr<engine::Template> m_prefabInfoPopUp;
    std::shared_ptr<engine::Template> m_prefabForceConnectionPopUp;
    // Template of the canvas that framework pop-ups are placed on.
    std::shared_ptr<engine::Template> m_canvas;

    // Content fields: the four templates above (resource paths).
    static void Reflect(engine::TypeBuilder<CoreUIInterface>& b);
};

}  // namespace VXCore
