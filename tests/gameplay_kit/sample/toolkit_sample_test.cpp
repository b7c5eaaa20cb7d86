// The toolkit's sample scene: it loads without content errors and every piece works in it (the
// closed spline drawn and dotted with markers, the rider ping-ponging along it, the pattern chain,
// the pool on its timer, the state machine, the typewriter and the billboard); and a window
// screenshot shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "app/game_setup.h"
#include "common/world/world_fixture.h"
#include "common/xvfb/picture.h"
#include "common/xvfb/xvfb_fixture.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "gameplay_kit/helpers/text_writer.h"
#include "gameplay_kit/patterns/pattern.h"
#include "gameplay_kit/pool/timed_pool_spawner.h"
#include "gameplay_kit/sample/world_label.h"
#include "gameplay_kit/state_machine/state_cycler.h"

using engine::Vector3;

namespace
{
// Loads the sample scene afresh for each world test and checks its pieces by observing them over
// time. Find fetches objects by scene path, so renaming or moving one in the scene breaks the
// tests that look it up. One test collects states, counts and positions over many frames, because
// a single frame cannot show that something moves or changes; another compares labels with the
// projected positions of their targets. The window test is separate: it runs the game executable
// on a display and counts coloured pixels in the saved picture.
class ToolkitSampleTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        guardline::RegisterAllTypes();
        WorldTest::SetUp();
        // Reset just before loading, so the count checked afterwards belongs to this scene alone.
        engine::Log::ResetContentErrorCount();
        ASSERT_TRUE(guardline::LoadFirstScene(*world, "ToolkitSample"));
        ASSERT_EQ(engine::Log::ContentErrorCount(), 0);
    }
    // A missing object is recorded as a failure with its name, but the null pointer is still
    // returned and the test goes on, so callers have to check it themselves.
    engine::GameObject* Find(const std::string& name) const
    {
        engine::GameObject* go = world->Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
};

TEST_F(ToolkitSampleTest, EveryPieceRunsInTheScene)
{
    Step(2);
    engine::GameObject* track = Find("Track");
    ASSERT_NE(track, nullptr);
    auto* line = track->GetComponentInChildren<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    // 121 points make 120 segments; the last point, index 120, lies on the first to close the
    // loop.
    EXPECT_EQ(line->positionCount(), 121);
    EXPECT_LT(Vector3::Distance(line->GetPosition(0), line->GetPosition(120)), 1e-4f) << "a closed loop";
    int markers = 0;
    // Looks at direct children of the track only, and picks the markers by the name that their
    // instantiated copies carry.
    for (engine::Transform* child : track->transform().children())
        if (child->gameObject().name() == "SplineMarker(Clone)")
            ++markers;
    EXPECT_EQ(markers, 10);

    engine::GameObject* rider = Find("Track/Rider");
    engine::GameObject* chain = Find("PatternChain");
    auto* pool = Find("Pool")->GetComponent<VXGameplay::TimedPoolSpawner>();
    auto* cycler = Find("StateCube")->GetComponent<VXGameplay::StateCycler>();
    auto* writer = Find("Canvas/Typewriter/TypedText")->GetComponent<VXGameplay::TextWriter>();
    engine::GameObject* sign = Find("BillboardSign");
    ASSERT_TRUE(rider && chain && pool && cycler && writer && sign);

    // Sets keep each distinct value once, so their sizes tell how many different states and pool
    // counts were seen.
    std::set<int> states;
    std::set<int> poolCounts;
    float farthestLap = 0.0f;
    const Vector3 start = rider->transform().localPosition();
    for (int frame = 0; frame < 6 * 60; ++frame)
    {
        Step();
        states.insert(cycler->Machine().GetState());
        poolCounts.insert(pool->ActiveCount());
        const Vector3 p = rider->transform().localPosition();
        // The rider's local position is measured from the track's centre in the ground plane;
        // height is left out. A radius of 2.4 with 0.1 to spare must hold on each of the 360
        // frames.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 2.4f, 0.1f) << "the rider stays on the track";
        farthestLap = std::max(farthestLap, Vector3::Distance(p, start));
    }
    // Two points on a circle of radius 2.4 are at most 4.8 apart, so more than 4.0 means the rider
    // got well towards the far side and did not just jitter near its start.
    EXPECT_GT(farthestLap, 4.0f) << "the rider went round";
    EXPECT_EQ(states.size(), 3u) << "idle, hop and spin";
    EXPECT_GE(poolCounts.size(), 2u);
    // The set is sorted, so its last element is the highest number of active objects seen.
    EXPECT_LE(*poolCounts.rbegin(), 5);
    EXPECT_NE(chain->GetComponent<VXGameplay::Pattern>()->Current(), -1);
    EXPECT_GT(writer->TextComponent()->text().size(), 40u);
    const Vector3 toCamera = engine::Camera::main()->transform().position() - sign->transform().position();
    // Both are unit vectors: a distance near 0 means the sign faces the camera, while facing away
    // would give 2.
    EXPECT_NEAR(Vector3::Distance(sign->transform().forward(), toCamera.normalized()), 0.0f, 1e-3f);
}

// Each piece carries a caption kept over it on screen, and the typewriter's whole message fits
// the box it is typed in.
TEST_F(ToolkitSampleTest, EveryPieceIsLabelledAndTheTypewriterFitsItsBox)
{
    Step(2);
    auto* writer = Find("Canvas/Typewriter/TypedText")->GetComponent<VXGameplay::TextWriter>();
    ASSERT_NE(writer, nullptr);
    // Puts the whole message in place without waiting for the typing; the canvas update after it
    // brings the layout up to date before the box is measured.
    writer->FinishMessage();
    engine::Canvas::ForceUpdateCanvases();
    engine::Text* typed = writer->TextComponent();
    const engine::Rect box = static_cast<engine::RectTransform&>(typed->transform()).rect();
    EXPECT_LE(typed->preferredWidth(), box.width) << "a line runs out of the box";
    EXPECT_LE(typed->preferredHeight(), box.height) << "the lines run out of the box";

    const std::pair<const char*, const char*> labels[] = {
        {"SplineLabel", "Track"},      {"RiderLabel", "Rider"}, {"ChainLabel", "PatternChain"},
        {"SliderLabel", "Slider"},     {"PoolLabel", "Pool"},   {"StateLabel", "StateCube"},
        {"SignLabel", "BillboardSign"}};
    const float width = static_cast<float>(world->input().screenWidth());
    const float height = static_cast<float>(world->input().screenHeight());
    // Checked after the first frame and again 90 frames later, when the rider has moved, so a
    // label placed once and then left behind would fail.
    for (int frames : {1, 90})
    {
        Step(frames);
        for (const auto& [labelName, targetName] : labels)
        {
            SCOPED_TRACE(labelName);
            engine::GameObject* label = Find(std::string("Canvas/") + labelName);
            ASSERT_NE(label, nullptr);
            auto* place = label->GetComponent<VXGameplay::WorldLabel>();
            ASSERT_NE(place, nullptr);
            ASSERT_NE(place->m_target.Get(), nullptr);
            EXPECT_EQ(place->m_target->gameObject().name(), targetName);
            // The offset is added in world space before projecting. The label's own position is
            // then compared directly in screen pixels, with one pixel of tolerance.
            const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(
                place->m_target->position() + place->m_worldOffset);
            const engine::Vector3 shown = label->transform().position();
            EXPECT_NEAR(shown.x, at.x, 1.0f);
            EXPECT_NEAR(shown.y, at.y, 1.0f);
            EXPECT_TRUE(shown.x > 0 && shown.x < width && shown.y > 0 && shown.y < height) << "off screen";
            EXPECT_FALSE(label->GetComponent<engine::Text>()->text().empty());
        }
    }
}

class ToolkitSampleWindowTest : public testing_support::XvfbTest
{
};

TEST_F(ToolkitSampleWindowTest, ScreenshotShowsTheSample)
{
    testing_support::TempDir dir;
    const std::string out = dir.File("toolkit.png");
    // The run lasts 151 frames so that the frame asked for, 150, is reached. The data directory is
    // temporary too, which keeps stored preferences out of the run.
    ASSERT_EQ(RunWithDisplay(GUARDLINE_EXE,
                             {"--scene", "ToolkitSample", "--data-dir", dir.path(), "--screenshot", out,
                              "--screenshot-frame", "150", "--frames", "151"},
                             180),
              0);
    const testing_support::Picture shot = testing_support::LoadPicture(out);
    ASSERT_TRUE(shot.ok());
    const int w = shot.w, h = shot.h;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // Colours of the pieces: the markers (cyan), the pool's balls and ring (orange), the white
    // spline line and sign, the title text.
    int cyan = 0, orange = 0, white = 0;
    // Walks all 518,400 pixels, four bytes each in the order red, green, blue, alpha. The three
    // colour tests cannot overlap: cyan needs red below 120, orange needs red above 200 with blue
    // below 90, and white needs blue above 225. A pixel of (230, 140, 60), for example, counts as
    // orange.
    for (int i = 0; i < w * h; ++i)
    {
        const unsigned char* p = shot.rgba.data() + static_cast<size_t>(i) * 4;
        if (p[0] < 120 && p[1] > 170 && p[2] > 190)
            ++cyan;
        if (p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 90)
            ++orange;
        if (p[0] > 235 && p[1] > 235 && p[2] > 225)
            ++white;
    }
    // The minimums are tiny shares of the picture: they show that a piece was drawn at all, not
    // that it has the right shape or place.
    EXPECT_GT(cyan, 300) << "spline markers";
    EXPECT_GT(orange, 300) << "pool";
    EXPECT_GT(white, 1000) << "line, sign and text";
}
}  // namespace
