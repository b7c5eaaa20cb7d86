// World points to positions on a UI canvas.
#pragma once

#include "engine/math/vector3.h"
#include "engine/render/fwd.h"
#include "engine/ui/fwd.h"

class CanvasPositioningExtensions
{
public:
    CanvasPositioningExtensions() = delete;
    // The canvas-local point over `worldPosition` as `camera` (nullptr: the main camera) sees it,
    // relative to the canvas centre in canvas units (z 0). Zero without a camera or a canvas
    // rectangle.
    static engine::Vector3 WorldToCanvasPosition(const engine::Canvas* canvas, engine::Vector3 worldPosition,
                                                 const engine::Camera* camera);
};
