// The short step of a Bullet world in which nothing is simulated, against Bullet's full step:
// two identical worlds of sleeping static and kinematic solids, some of them moving, one
// stepped in full and one by the short step, must keep the same broadphase trees, and then
// simulate bodies dropped into both bit for bit alike.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/detail/bullet_context.h"
#include "engine/physics/detail/bullet_math.h"

namespace
{
using engine::detail::BulletContext;
using namespace engine::detail;

// Builds the same Bullet scene twice and checks that the short step leaves behind the state a full
// step would. Sway makes identical edits to both copies before each step, and Broadphase flattens
// the collision trees into a list that can be compared by value. The copies are stepped
// differently for 90 steps, then both receive falling cubes and take only full steps, so any
// difference left over from the first phase shows up as poses that part.
constexpr btScalar DT = btScalar(1.0 / 60.0);

struct Scene
{
    BulletContext bullet;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> kinematic;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    Scene()
    {
        // The slab's half height is 0.5 and its centre lies at y = -0.5, so its top is at y = 0.
        // The capsules stand exactly on it, since half of 1.2 plus the radius 0.3 gives their
        // centre height of 0.9.
        Add(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)), btVector3(0, -0.5f, 0), false);
        // Kinematic capsules close enough to overlap their neighbours' boxes, and static boxes.
        for (int i = 0; i < 64; ++i)
            Add(std::make_unique<btCapsuleShape>(0.3f, 1.2f),
                btVector3(btScalar(i % 8) * 0.7f - 2.5f, 0.9f, btScalar(i / 8) * 0.7f - 2.5f), true);
        for (int i = 0; i < 8; ++i)
            Add(std::make_unique<btBoxShape>(btVector3(0.4f, 0.4f, 0.4f)),
                btVector3(btScalar(i) - 4, 0.4f, 4), false);
    }

    // Pose and flags are set before the object joins the world, because Bullet creates the
    // broadphase proxy from the pose it finds then. The object and the world hold raw pointers;
    // moving the unique_ptrs into the vectors leaves those addresses unchanged.
    void Add(std::unique_ptr<btCollisionShape> shape, const btVector3& at, bool moving)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        object->setCollisionFlags(moving ? btCollisionObject::CF_KINEMATIC_OBJECT
                                         : btCollisionObject::CF_STATIC_OBJECT);
        bullet.world.addCollisionObject(object.get(), GROUP_SOLID, MASK_SOLID);
        object->forceActivationState(ISLAND_SLEEPING);
        if (moving)
            kinematic.push_back(object.get());
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(object));
    }

    // A third of the kinematic objects sway each step; their boxes are pushed as PhysicsWorld does.
    void Sway(int step)
    {
        // Step 0 moves objects 0, 3, 6 and so on, step 1 moves 1, 4, 7, so each object moves every
        // third step.
        for (size_t i = static_cast<size_t>(step % 3); i < kinematic.size(); i += 3)
        {
            btTransform pose = kinematic[i]->getWorldTransform();
            // The x shift flips sign every three steps and cancels out over two moves of an
            // object, while z keeps growing: 30 moves in 90 steps add 0.9.
            pose.getOrigin() += btVector3(btScalar(0.05 * ((step / 3) % 2 ? 1 : -1)), 0, btScalar(0.03));
            kinematic[i]->setWorldTransform(pose);
            bullet.world.updateSingleAabb(kinematic[i]);
        }
    }

    void DropBodies()
    {
        for (int i = 0; i < 6; ++i)
        {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.25f, 0.25f, 0.25f)));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1, inertia);
            // There is no motion state, so the body takes its first pose from
            // m_startWorldTransform, which must be set before the body is constructed.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
            info.m_startWorldTransform = btTransform(btQuaternion(btScalar(0.3 * i), 0.2f, 0),
                                                     btVector3(btScalar(i) * 0.6f - 1.5f, 3, 0.2f));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            bullet.world.addRigidBody(bodies.back().get(), GROUP_DYNAMIC_BODY, MASK_DYNAMIC_BODY);
        }
    }

    // The broadphase's trees, depth first: each node's box, and each leaf's proxy.
    std::vector<float> Broadphase()
    {
        std::vector<float> out;
        // The lambda receives itself as a parameter because it cannot name itself for the
        // recursion. Inner nodes are written too, so two trees with equal leaves but a different
        // shape compare as different.
        const auto walk = [&](const auto& self, const btDbvtNode* node) -> void
        {
            for (int i = 0; i < 3; ++i)
            {
                out.push_back(node->volume.Mins()[i]);
                out.push_back(node->volume.Maxs()[i]);
            }
            if (node->isleaf())
                out.push_back(static_cast<float>(static_cast<btBroadphaseProxy*>(node->data)->m_uniqueId));
            else
                for (const btDbvtNode* child : node->childs)
                    self(self, child);
        };
        for (const btDbvt& set : bullet.broadphase.m_sets)
        {
            // Marks the start of each set even when it is empty, so a leaf that changed sets
            // cannot go unnoticed.
            out.push_back(-1);
            if (set.m_root)
                walk(walk, set.m_root);
        }
        // The stage counter decides when resting leaves migrate between the sets, so it has to
        // agree for later steps to agree.
        out.push_back(static_cast<float>(bullet.broadphase.m_stageCurrent));
        return out;
    }
};

// Compares bits, not values, so even 0 and -0 differ. Only three floats per vector count, as the
// fourth is padding.
bool SamePose(const btTransform& a, const btTransform& b)
{
    const btVector3 pa[4] = {a.getOrigin(), a.getBasis()[0], a.getBasis()[1], a.getBasis()[2]};
    const btVector3 pb[4] = {b.getOrigin(), b.getBasis()[0], b.getBasis()[1], b.getBasis()[2]};
    for (int i = 0; i < 4; ++i)
        if (std::memcmp(pa[i].m_floats, pb[i].m_floats, sizeof(btScalar) * 3) != 0)
            return false;
    return true;
}

TEST(BulletStepTest, ShortStepsLeaveTheLaterSimulationUnchanged)
{
    Scene full, shortened;
    for (int step = 0; step < 90; ++step)
    {
        full.Sway(step);
        shortened.Sway(step);
        // With zero substeps allowed, Bullet advances exactly once by the given time and does not
        // accumulate a remainder.
        full.bullet.world.stepSimulation(DT, 0, DT);
        ASSERT_TRUE(engine::detail::NothingSimulated(shortened.bullet.world));
        engine::detail::StepWithoutBodies(shortened.bullet.world);
        ASSERT_EQ(full.Broadphase(), shortened.Broadphase()) << "step " << step;
    }

    full.DropBodies();
    shortened.DropBodies();
    EXPECT_FALSE(engine::detail::NothingSimulated(shortened.bullet.world));
    int contacts = 0;
    // Both copies now take full steps, so a mismatch can only stem from state that the first phase
    // left behind.
    for (int step = 0; step < 240; ++step)
    {
        full.Sway(step);
        shortened.Sway(step);
        full.bullet.world.stepSimulation(DT, 0, DT);
        shortened.bullet.world.stepSimulation(DT, 0, DT);
        for (size_t i = 0; i < full.bodies.size(); ++i)
            ASSERT_TRUE(
                SamePose(full.bodies[i]->getWorldTransform(), shortened.bodies[i]->getWorldTransform()))
                << "body " << i << " at step " << step;
        contacts += full.bullet.dispatcher.getNumManifolds();
    }
    EXPECT_GT(contacts, 0);  // the bodies landed on the objects
}
}  // namespace
