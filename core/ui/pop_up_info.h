// The framework's information pop-up: a dialog with one body text.
#pragma once

#include <string>

#include "core/ui/pop_up_base.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace VXCore::UI
{
class PopUpInfo : public PopUpBase
{
public:
    // The body text element, or nullptr when the template has none.
    engine::Text* GetBodyText() const { return m_bodyText.Get(); }
    // Sets the body text (nothing without a body text element).
    void SetBodyText(const std::string& text);

    // Content fields: m_bodyText; bindings of PopUpBase.
    static void Reflect(engine::TypeBuilder<PopUpInfo>& b);

    engine::Handle<engine::Text> m_bodyText;
};
}  // namespace VXCore::UI
