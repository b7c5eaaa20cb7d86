// Animatable scalar properties of components that the animation part does not know about.
//
// Clips animate transforms and the active flag themselves. Everything else (an image's colour,
// a canvas group's alpha, a renderer's tint) is reached through a binder registered under the
// property name a clip curve uses, "Image.color.a" or "CanvasGroup.alpha":
//
//   engine::AnimatedProperties::Register<Image>("Image.color.a",
//       [](const Image& i) { return i.color().a; },
//       [](Image& i, float a) { auto c = i.color(); c.a = a; i.SetColor(c); });
//
// Register during type registration, before the first world runs. Lookups are thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace engine
{
// Reads and writes one float property of one component type on a target object.
class AnimatedPropertyBinder
{
public:
    virtual ~AnimatedPropertyBinder() = default;
    // The component holding the property on `target`, or nullptr when it has none. Called when
    // an animator binds a clip (not every frame); the result is kept as a weak handle.
    virtual Component* Resolve(GameObject& target) const = 0;
    // The current value (the pose a blend starts from when only one clip animates it).
    virtual float Get(Component& component) const = 0;
    // Writes an animated value.
    virtual void Set(Component& component, float value) const = 0;
};

// The process-wide table of binders by property name.
class AnimatedProperties
{
public:
    // Adds (or replaces) the binder of a property name.
    static void Register(std::string property, std::shared_ptr<const AnimatedPropertyBinder> binder);
    // Convenience: a binder for component type T from a getter and a setter.
    template <class T>
    static void Register(std::string property, std::function<float(const T&)> get,
                         std::function<void(T&, float)> set);
    // The binder of a property name, or nullptr. The pointer stays valid for the process.
    static const AnimatedPropertyBinder* Find(std::string_view property);
};

namespace detail
{
template <class T>
class TypedPropertyBinder final : public AnimatedPropertyBinder
{
public:
    TypedPropertyBinder(std::function<float(const T&)> get, std::function<void(T&, float)> set)
        : m_get(std::move(get)), m_set(std::move(set))
    {
    }
    Component* Resolve(GameObject& target) const override { return target.GetComponent<T>(); }
    float Get(Component& component) const override { return m_get(static_cast<const T&>(component)); }
    void Set(Component& component, float value) const override { m_set(static_cast<T&>(component), value); }

private:
    std::function<float(const T&)> m_get;
    std::function<void(T&, float)> m_set;
};
}  // namespace detail

template <class T>
void AnimatedProperties::Register(std::string property, std::function<float(const T&)> get,
                                  std::function<void(T&, float)> set)
{
    Register(std::move(property),
             std::make_shared<detail::TypedPropertyBinder<T>>(std::move(get), std::move(set)));
}

}  // namespace engine
