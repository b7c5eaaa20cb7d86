// The win zoom, its slow motion in real time, and the restart pose.
#include "actor_fixture.h"

namespace actor_test
{
namespace
{
class CameraControllerTest : public ActorTest
{
public:
    CameraController* MakeController()
    {
        GameObject* go = Root("LevelCamera", {0, 15, -8});
        go->transform().SetRotation(Quaternion::Euler(60, 0, 0));
        auto* c = go->AddComponent<CameraController>();
        go->SetActive(true);
        return c;
    }
};

TEST_F(CameraControllerTest, PlainZoomNeverTouchesTimeScale)
{
    CameraController* c = MakeController();
    GameplayEvents::SendLevelCompleteZoomEvent(false);
    for (int i = 0; i < 60; ++i)
    {
        Step();
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
    EXPECT_LT(Vector3::Distance(c->transform().position(), CameraController::ZOOM_POSITION), 1e-4f);
    EXPECT_LT(Quaternion::Angle(c->transform().rotation(), Quaternion::Euler(45, 0, 0)), 0.1f);
}

TEST_F(CameraControllerTest, SlowMotionRunsInRealTime)
{
    CameraController* c = MakeController();
    GameplayEvents::SendLevelCompleteZoomEvent(true);
    // Half-way through the 0.75 s move the slow-down is complete.
    Step(23);
    EXPECT_NEAR(Time::timeScale(), 0.1f, 0.01f);
    Step(23);  // the move is done at 45 frames of real time despite the slow game time
    EXPECT_LT(Vector3::Distance(c->transform().position(), CameraController::ZOOM_POSITION), 1e-4f);
    RunSeconds(0.6);
    EXPECT_NEAR(Time::timeScale(), 0.1f, 1e-4f);  // holding
    RunSeconds(0.45);
    EXPECT_NEAR(Time::timeScale(), 1.0f, 1e-4f);
}

TEST_F(CameraControllerTest, RecoveryStepsAtLeastOnceEvenAfterALongFrame)
{
    MakeController();
    GameplayEvents::SendLevelCompleteZoomEvent(true);
    RunSeconds(0.75 + 0.7);
    ASSERT_NEAR(Time::timeScale(), 0.1f, 1e-4f);
    world->RunFrame(0.5);  // capped at 1/3 s: the whole recovery in one step
    world->RunFrame(1.0 / 60);
    EXPECT_NEAR(Time::timeScale(), 1.0f, 1e-4f);
}

TEST_F(CameraControllerTest, RestartSnapsBackButARunningZoomGoesOn)
{
    CameraController* c = MakeController();
    GameplayEvents::SendLevelCompleteZoomEvent(false);
    Step(20);
    GameplayEvents::SendRestartGameEvent();
    EXPECT_EQ(c->transform().position(), Vector3(0, 15, -8));
    Step(1);
    EXPECT_NE(c->transform().position(), Vector3(0, 15, -8));
    RunSeconds(1.0);
    EXPECT_LT(Vector3::Distance(c->transform().position(), CameraController::ZOOM_POSITION), 1e-4f);
    GameplayEvents::SendRestartGameEvent();
    EXPECT_EQ(c->transform().position(), Vector3(0, 15, -8));
}
}  // namespace
}  // namespace actor_test
