/*
 * Binds the dialog's body text field to content and sets its text while that element is alive.
 */
#include "core/ui/pop_up_info.h"

#include "engine/ui/graphic.h"

namespace VXCore::UI
{
void PopUpInfo::Reflect(engine::TypeBuilder<PopUpInfo>& b)
{
    b.Base<PopUpBase>().Field("m_bodyText", &PopUpInfo::m_bodyText);
}

void PopUpInfo::SetBodyText(const std::string& text)
{
    if (engine::Text* body = m_bodyText.Get())
        body->SetText(text);
}
}  // namespace VXCore::UI
