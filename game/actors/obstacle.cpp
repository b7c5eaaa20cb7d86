#include "game/actors/obstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

using namespace engine;

void Obstacle::Reflect(TypeBuilder<Obstacle>& b)
{
    b.Field("m_size", &Obstacle::m_size).Field("m_radius", &Obstacle::m_radius);
}

void Obstacle::OnEnable()
{
    GetWorld().GetSystem<Obstacles>().Add(this);
}

void Obstacle::OnDisable()
{
    if (Obstacles* obstacles = GetWorld().FindSystem<Obstacles>())
        obstacles->Remove(this);
}

Vector2 Obstacle::ToLocal(const Vector3& point) const
{
    const Transform& self = transform();
    const Vector3 local = Quaternion::Inverse(self.rotation()) * (point - self.position());
    return {local.x, local.z};
}

Vector2 Obstacle::HalfExtents() const
{
    const Vector3 scale = transform().lossyScale();
    return {0.5f * m_size.x * std::abs(scale.x), 0.5f * m_size.y * std::abs(scale.z)};
}

float Obstacle::Reach() const
{
    const Vector3 scale = transform().lossyScale();
    return m_radius * std::max(std::abs(scale.x), std::abs(scale.z));
}

bool Obstacle::Contains(const Vector3& point, float clearance) const
{
    const Vector2 q = ToLocal(point);
    if (m_radius > 0.0f)
    {
        const float reach = Reach() + clearance;
        return q.x * q.x + q.y * q.y < reach * reach;
    }
    const Vector2 half = HalfExtents();
    const float dx = std::max(std::abs(q.x) - half.x, 0.0f);
    const float dz = std::max(std::abs(q.y) - half.y, 0.0f);
    return dx * dx + dz * dz < clearance * clearance;
}

Vector3 Obstacle::PushOut(const Vector3& point, float clearance) const
{
    if (!Contains(point, clearance))
        return point;
    Vector2 q = ToLocal(point);
    if (m_radius > 0.0f)
    {
        const float reach = Reach() + clearance;
        const float length = std::sqrt(q.x * q.x + q.y * q.y);
        // Dead on the centre there is no nearest way out; leave along the piece's forward.
        q = length > 1e-6f ? Vector2{q.x * reach / length, q.y * reach / length} : Vector2{0.0f, reach};
    }
    else
    {
        const Vector2 half = HalfExtents();
        const Vector2 onBox{std::clamp(q.x, -half.x, half.x), std::clamp(q.y, -half.y, half.y)};
        const float dx = q.x - onBox.x;
        const float dz = q.y - onBox.y;
        const float gap = std::sqrt(dx * dx + dz * dz);
        if (gap > 1e-6f)
        {
            // Beside the box: out along the line from its nearest point (round at the corners).
            q = {onBox.x + dx * clearance / gap, onBox.y + dz * clearance / gap};
        }
        else
        {
            // Inside the box itself: out through the nearer side.
            if (half.x - std::abs(q.x) <= half.y - std::abs(q.y))
                q.x = (q.x < 0.0f ? -1.0f : 1.0f) * (half.x + clearance);
            else
                q.y = (q.y < 0.0f ? -1.0f : 1.0f) * (half.y + clearance);
        }
    }
    const Transform& self = transform();
    Vector3 out = self.position() + self.rotation() * Vector3(q.x, 0.0f, q.y);
    out.y = point.y;
    return out;
}

Vector2 Obstacle::LocalNormal(const Vector2& local) const
{
    if (m_radius > 0.0f)
    {
        const float length = std::sqrt(local.x * local.x + local.y * local.y);
        return length > 1e-6f ? Vector2{local.x / length, local.y / length} : Vector2{0.0f, 1.0f};
    }
    const Vector2 half = HalfExtents();
    const Vector2 onBox{std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y)};
    const Vector2 d{local.x - onBox.x, local.y - onBox.y};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 1e-6f)
        return {d.x / length, d.y / length};
    // On or inside the box: the nearer side's normal.
    if (half.x - std::abs(local.x) <= half.y - std::abs(local.y))
        return {local.x < 0.0f ? -1.0f : 1.0f, 0.0f};
    return {0.0f, local.y < 0.0f ? -1.0f : 1.0f};
}

Vector3 Obstacle::AlongEdge(const Vector3& edgePoint, int side) const
{
    const Vector2 n = LocalNormal(ToLocal(edgePoint));
    // The normal turned a quarter round (x, z) -> (-z, x): counter-clockwise seen from above.
    const float sign = side < 0 ? -1.0f : 1.0f;
    return transform().rotation() * Vector3(-n.y * sign, 0.0f, n.x * sign);
}

int Obstacle::WayRound(const Vector3& edgePoint, const Vector3& step) const
{
    const Vector3 along = AlongEdge(edgePoint, 1);
    const Vector3 flatStep{step.x, 0.0f, step.z};
    const float length = flatStep.magnitude();
    if (length > 1e-6f)
    {
        const float lean = Vector3::Dot(flatStep, along) / length;
        // A step that leans along the edge goes the way it leans.
        if (std::abs(lean) > 0.1f)
            return lean > 0.0f ? 1 : -1;
    }
    // Head on: towards the nearer end of the side (the first way from the very middle).
    return Vector3::Dot(edgePoint - transform().position(), along) >= 0.0f ? 1 : -1;
}

// ---- Obstacles ----

void Obstacles::Add(Obstacle* obstacle)
{
    Remove(obstacle);
    m_obstacles.emplace_back(obstacle);
}

void Obstacles::Remove(Obstacle* obstacle)
{
    const Handle<Obstacle> handle(obstacle);
    std::erase_if(m_obstacles, [&](const Handle<Obstacle>& h) { return h == handle || !h.IsAlive(); });
}

std::vector<Obstacle*> Obstacles::All() const
{
    std::vector<Obstacle*> out;
    for (const Handle<Obstacle>& h : m_obstacles)
        if (Obstacle* o = h.Get())
            out.push_back(o);
    return out;
}

bool Obstacles::Blocks(const Vector3& point, float clearance) const
{
    for (const Handle<Obstacle>& h : m_obstacles)
        if (const Obstacle* o = h.Get(); o && o->Contains(point, clearance))
            return true;
    return false;
}

Vector3 Obstacles::Move(const Vector3& from, const Vector3& to, float clearance, Detour& ioDetour) const
{
    const Obstacle* blocking = nullptr;
    for (const Handle<Obstacle>& h : m_obstacles)
        if (const Obstacle* o = h.Get(); o && o->Contains(to, clearance))
        {
            blocking = o;
            break;
        }
    if (!blocking)
    {
        ioDetour = {};
        return to;
    }
    const Vector3 step = to - from;
    const float length = Vector3(step.x, 0.0f, step.z).magnitude();
    // Where he meets the edge: from where he stands when he is on it already.
    const Vector3 contact = blocking->Contains(from, clearance + 1e-3f) ? blocking->PushOut(from, clearance)
                                                                        : blocking->PushOut(to, clearance);
    if (ioDetour.piece.Get() != blocking)
    {
        ioDetour.piece = Handle<Obstacle>(const_cast<Obstacle*>(blocking));
        ioDetour.side = blocking->WayRound(contact, step);
    }
    const Vector3 along = contact + blocking->AlongEdge(contact, ioDetour.side) * length;
    return KeepOut(blocking->PushOut(along, clearance), clearance);
}

Vector3 Obstacles::KeepOut(const Vector3& point, float clearance) const
{
    // Pushed out of one piece into a neighbour, the point is tried against them all again; a
    // few rounds settle any layout a level has (pieces stand apart).
    Vector3 p = point;
    for (int round = 0; round < 3; ++round)
    {
        bool moved = false;
        for (const Handle<Obstacle>& h : m_obstacles)
            if (const Obstacle* o = h.Get(); o && o->Contains(p, clearance))
            {
                p = o->PushOut(p, clearance);
                moved = true;
            }
        if (!moved)
            break;
    }
    return p;
}
