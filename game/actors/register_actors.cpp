#include "game/actors/register_actors.h"

#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/content/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/actors/bodyguard.h"
#include "game/actors/bodyguard_range.h"
#include "game/actors/camera_controller.h"
#include "game/actors/car.h"
#include "game/actors/crowd_group.h"
#include "game/actors/enemy_base.h"
#include "game/actors/enemy_range.h"
#include "game/actors/gun.h"
#include "game/actors/gunman.h"
#include "game/actors/president.h"
#include "game/actors/route_controls.h"
#include "game/actors/sniper.h"
#include "game/actors/spectator.h"
#include "game/actors/thug.h"

void RegisterActorTypes()
{
    engine::LayerMask::SetLayerName(ACTOR_LAYER_ENEMY, "Enemy");
    engine::LayerMask::SetLayerName(ACTOR_LAYER_CHARACTER, "Character");
    engine::LayerMask::SetLayerName(ACTOR_LAYER_RAGDOLL, "Ragdoll");

    // RegisterComponent returns the existing entry for a type registered before, so a second
    // call changes nothing. Bases go first: the derived types inherit their fields.
    auto& registry = engine::TypeRegistry::Instance();
    // The characters' animation wrapper; the framework may have registered it already, in which
    // case these calls return its entries.
    registry.RegisterRecord<VXCore::UI::UIAnimState>("UIAnimState");
    registry.RegisterComponent<VXCore::UI::UIAnimator>("UIAnimator");
    registry.RegisterComponent<Gun>("Gun");
    registry.RegisterComponent<Bodyguard>("Bodyguard");
    registry.RegisterComponent<BodyguardRange>("BodyguardRange");
    registry.RegisterComponent<RouteControls>("RouteControls");
    registry.RegisterComponent<EnemyBase>("EnemyBase");
    registry.RegisterComponent<Gunman>("Gunman");
    registry.RegisterComponent<Thug>("Thug");
    registry.RegisterComponent<EnemyRange>("EnemyRange");
    registry.RegisterComponent<Sniper>("Sniper");
    registry.RegisterComponent<President>("President");
    registry.RegisterComponent<Car>("Car");
    registry.RegisterComponent<Spectator>("Spectator");
    registry.RegisterComponent<CrowdGroup>("CrowdGroup");
    registry.RegisterComponent<CameraController>("CameraController");
}
