/*
 * Enters the physics components, the joint limits record and the constraint flags into the type
 * registry under fixed text names, so that content files can refer to them by name.
 */
#include "engine/physics/register_physics_types.h"

#include "engine/content/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace engine
{
void RegisterPhysicsTypes()
{
    TypeRegistry& registry = TypeRegistry::Instance();
    // RegisterComponent and RegisterRecord return the existing entry when called again.
    registry.RegisterRecord<JointLimits>("JointLimits");
    // The template argument selects the C++ type and the string is the name it is registered
    // under. The two are independent: a class can be renamed freely, but changing a string breaks
    // content that uses the old name.
    registry.RegisterComponent<BoxCollider>("BoxCollider");
    registry.RegisterComponent<SphereCollider>("SphereCollider");
    registry.RegisterComponent<CapsuleCollider>("CapsuleCollider");
    registry.RegisterComponent<PlaneCollider>("PlaneCollider");
    registry.RegisterComponent<Rigidbody>("Rigidbody");
    registry.RegisterComponent<FixedJoint>("FixedJoint");
    registry.RegisterComponent<HingeJoint>("HingeJoint");
    registry.RegisterComponent<CharacterJoint>("CharacterJoint");
    // Each name is paired with its constant explicitly, so the order of the entries carries no
    // meaning. Rigidbody::ApplyMaterial tests the single-axis constants as bits of one integer
    // mask.
    registry.RegisterEnum<RigidbodyConstraints>({{"None", RIGIDBODY_CONSTRAINTS_NONE},
                                                 {"FreezePositionX", FREEZE_POSITION_X},
                                                 {"FreezePositionY", FREEZE_POSITION_Y},
                                                 {"FreezePositionZ", FREEZE_POSITION_Z},
                                                 {"FreezeRotationX", FREEZE_ROTATION_X},
                                                 {"FreezeRotationY", FREEZE_ROTATION_Y},
                                                 {"FreezeRotationZ", FREEZE_ROTATION_Z},
                                                 {"FreezePosition", FREEZE_POSITION},
                                                 {"FreezeRotation", FREEZE_ROTATION},
                                                 {"FreezeAll", FREEZE_ALL}});
}
}  // namespace engine
