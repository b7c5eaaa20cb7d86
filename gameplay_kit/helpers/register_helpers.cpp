/*
 * Tells the engine's type registry about the kit's small components and the painter's enums and
 * record, each under a text name. The enums and the record that PrefabPainter's fields use are
 * registered before the component itself.
 */
#include "gameplay_kit/helpers/register_helpers.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/helpers/scene_components.h"
#include "gameplay_kit/helpers/text_writer.h"

namespace VXGameplay
{
void RegisterGameplayKitHelperTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // Each enumerator is paired with its text by hand, so one added to the enum stays unknown to
    // the registry until it is listed here as well.
    registry.RegisterEnum<PrefabPainter::HandleShape>({{"CIRCLE", PrefabPainter::HandleShape::CIRCLE},
                                                       {"CUBE", PrefabPainter::HandleShape::CUBE},
                                                       {"SPHERE", PrefabPainter::HandleShape::SPHERE}});
    registry.RegisterEnum<PrefabPainter::SpawnOrigin>(
        {{"CENTRE", PrefabPainter::SpawnOrigin::CENTRE}, {"BOTTOM", PrefabPainter::SpawnOrigin::BOTTOM}});
    registry.RegisterEnum<PrefabPainter::RotationDirection>(
        {{"UP", PrefabPainter::RotationDirection::UP},
         {"DOWN", PrefabPainter::RotationDirection::DOWN},
         {"FORWARD", PrefabPainter::RotationDirection::FORWARD},
         {"BACK", PrefabPainter::RotationDirection::BACK},
         {"RIGHT", PrefabPainter::RotationDirection::RIGHT},
         {"LEFT", PrefabPainter::RotationDirection::LEFT}});
    // The registered name differs from the C++ name PaintObject, so a search for one does not find
    // the other.
    registry.RegisterRecord<PrefabPainter::PaintObject>("PrefabPainterObject");
    registry.RegisterComponent<TextWriter>("TextWriter");
    registry.RegisterComponent<KillMePlease>("KillMePlease");
    registry.RegisterComponent<ExecuteOnTrigger>("ExecuteOnTrigger");
    // The leading :: marks a type declared in the global namespace, as Billboard is too; the other
    // components registered here belong to VXGameplay.
    registry.RegisterComponent<::EventPropagator>("EventPropagator");
    registry.RegisterComponent<CameraAutoFit>("CameraAutoFit");
    registry.RegisterComponent<::Billboard>("Billboard");
    registry.RegisterComponent<MatchBoxCollider>("MatchBoxCollider");
    registry.RegisterComponent<AutomatedLightingHelper>("AutomatedLightingHelper");
    registry.RegisterComponent<PrefabPainter>("PrefabPainter");
}
}  // namespace VXGameplay
