// What the characters wear on screen beyond their own templates: a soft blob shadow under
// everyone, a reticle over a marked attacker (the template's solid glow, which hid him, is
// switched off so that he stays visible inside the ring at his feet), and the drawn route as a
// thicker line with a round end cap and a start dot.
//
// CharacterDecor sits in the persistent scene and follows the level's actors each frame
// through their read-only views; its own objects are made in code and dropped with the actors
// they follow. Headless nothing is made. Main thread only.
#pragma once

#include <unordered_map>

#include "engine/content/type_registry.h"
#include "engine/render/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"

class CharacterDecor : public engine::Component
{
public:
    // Route line width (world units) and the end cap's size as a multiple of it.
    static constexpr float ROUTE_WIDTH = 0.3f;
    static constexpr float ROUTE_CAP_SCALE = 2.4f;
    // Shadow diameter (world units) and darkness.
    static constexpr float SHADOW_SIZE = 1.15f;
    static constexpr float SHADOW_ALPHA = 0.38f;

    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<CharacterDecor>& b);

    // Number of shadows and reticles currently shown (tests).
    int ShadowCount() const;
    int ReticleCount() const;

private:
    struct Decor
    {
        engine::Handle<engine::Component> actor;
        engine::Handle<engine::SpriteRenderer> shadow;
        engine::Handle<engine::SpriteRenderer> reticle;
        engine::Handle<engine::SpriteRenderer> capEnd;
        engine::Handle<engine::SpriteRenderer> capStart;
        bool glowHidden = false;
    };
    Decor& DecorFor(engine::Component* actor);
    void FollowShadow(Decor& decor, const engine::Component& actor, bool alive);

    std::unordered_map<const void*, Decor> m_decor;
    float m_clock = 0.0f;
};
