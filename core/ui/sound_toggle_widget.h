// SoundToggleWidget: one control that switches music and sound effects together. It shows the
// music switch only (its "on" or "off" look); pressing it sets both switches to the opposite of
// the music switch. Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
class SoundToggleWidget : public engine::Component
{
public:
    // m_on active exactly while music is enabled, m_off exactly while it is not.
    void UpdateVisuals();
    // Binding of the widget's control: music and sound effects both become not-music-enabled.
    void OnMusicTooglePressed();

    void Start() override;

    // Content fields: m_on, m_off; bindings UpdateVisuals, OnMusicTooglePressed.
    static void Reflect(engine::TypeBuilder<SoundToggleWidget>& b);

    engine::Handle<engine::GameObject> m_on;
    engine::Handle<engine::GameObject> m_off;
};
}  // namespace VXGameplay
