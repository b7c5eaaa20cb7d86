"""What every level shares, as templates under Prefabs/Levels/:

- LevelGround: the walkable ground (the drawing ray's target), wide and deep enough to fill the
  portrait frame from the near kerb to the far building line;
- Motorcade: the President, his carpet and the car. Its root is the car's seat, where the
  President's walk ends; he starts MOTORCADE_WALK units before it;
- one scenery template per approach (Plaza, HotelEntrance, StadiumGate, StreetCorner): the
  street, kerbs, buildings and street furniture around the level, all without colliders so
  that routes are drawn over them and characters pass them as the rules say;
- street furniture pieces (Planter, Bench, Bollard, Barrier, LampPost, RopeLine) that a level
  places as cover that its routes go around: each carries an Obstacle footprint that running
  bodyguards and thugs keep out of.
"""
import math

from content_writer import mesh_object, reference, template_instance, write_resource_objects

# ---- Colours of the street ----
PAVEMENT = [0.62, 0.62, 0.58, 1]
PAVEMENT_DARK = [0.55, 0.55, 0.52, 1]
ASPHALT = [0.28, 0.28, 0.3, 1]
KERB = [0.75, 0.75, 0.72, 1]
LANE_PAINT = [0.92, 0.92, 0.85, 1]
CARPET = [0.6, 0.08, 0.1, 1]
GRASS = [0.36, 0.5, 0.3, 1]
PLANT = [0.25, 0.45, 0.22, 1]
WOOD = [0.5, 0.36, 0.22, 1]
METAL = [0.3, 0.31, 0.33, 1]
CONCRETE = [0.7, 0.68, 0.64, 1]
BUILDING_COLOURS = [
    [0.72, 0.66, 0.58, 1],
    [0.6, 0.62, 0.66, 1],
    [0.68, 0.58, 0.5, 1],
    [0.56, 0.6, 0.56, 1],
    [0.76, 0.72, 0.64, 1],
]

# ---- LevelGround ----
# The ground box: centre and size. It reaches from behind the near edge of the frame (z -18)
# to past the far building line (z 42), and 18 units to either side, so that nothing pushed
# or thrown ever leaves it and the frame shows no sky below the horizon.
GROUND_CENTRE = [0, -0.1, 12]
GROUND_SIZE = [36, 0.2, 60]


def level_ground_template():
    ground_components = [
        {"type": "MeshFilter", "fields": {"mesh": "box"}},
        {"type": "MeshRenderer", "fields": {"color": PAVEMENT}},
        {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
    ]
    return [
        {"id": "root", "name": "LevelGround"},
        {"id": "Ground", "name": "Ground", "parent": "root", "position": GROUND_CENTRE, "scale": GROUND_SIZE, "components": ground_components},
    ]


# ---- Motorcade ----
# The President starts this far before the seat (and a little to its left) and walks straight to it.
MOTORCADE_WALK = 9.45
MOTORCADE_PRESIDENT_START = [-0.2, 0, -MOTORCADE_WALK]
# Where the car stands relative to its seat (the seat is at the car's door, see the car template).
CAR_FROM_SEAT = [-0.2, 0, 1.35]


def car_position_for(yaw_degrees):
    """The car's local position under the motorcade root when it is turned by `yaw_degrees`
    about the seat (the seat stays on the root)."""
    angle = math.radians(yaw_degrees)
    x, _, z = CAR_FROM_SEAT
    rotated_x = x * math.cos(angle) + z * math.sin(angle)
    rotated_z = -x * math.sin(angle) + z * math.cos(angle)
    return [round(rotated_x, 4), 0, round(rotated_z, 4)]


def carpet_placement(start, end):
    """Position, yaw and scale of the carpet box running from `start` to `end` (ground points
    in the motorcade's space)."""
    dx = end[0] - start[0]
    dz = end[2] - start[2]
    length = math.hypot(dx, dz)
    centre = [round((start[0] + end[0]) / 2, 4), 0.012, round((start[2] + end[2]) / 2, 4)]
    yaw = round(math.degrees(math.atan2(dx, dz)), 3)
    return centre, yaw, [1.0, 0.01, round(length + 0.6, 4)]


def motorcade_template():
    president_start = MOTORCADE_PRESIDENT_START
    carpet_centre, carpet_yaw, carpet_scale = carpet_placement(president_start, [0, 0, 0])
    president_overrides = [{"component": "President", "fields": {"m_car": reference("Car")}}]
    carpet = mesh_object("Carpet", "root", "box", carpet_centre, carpet_scale, CARPET, rotation=[0, carpet_yaw, 0])
    return [
        {"id": "root", "name": "Motorcade"},
        carpet,
        template_instance("Car", "Prefabs/Props/Car", "root", car_position_for(0), name="Car"),
        template_instance("President", "Prefabs/Characters/President", "root", president_start, name="President", overrides=president_overrides),
    ]


def motorcade_overrides(president_start, car_yaw):
    """Overrides of a level's motorcade instance: where the President starts (relative to the
    seat) and how the car is turned about its seat. Empty for the template's own layout."""
    overrides = []
    if car_yaw:
        overrides.append({"path": "Car", "position": car_position_for(car_yaw), "rotation": [0, car_yaw, 0]})
    if president_start != MOTORCADE_PRESIDENT_START:
        centre, yaw, scale = carpet_placement(president_start, [0, 0, 0])
        overrides.append({"path": "President", "position": president_start})
        overrides.append({"path": "Carpet", "position": centre, "rotation": [0, yaw, 0], "scale": scale})
    return overrides


# ---- Street furniture ----
# Each piece: a list of (id, primitive, position, scale, colour)
FURNITURE = {
    "Planter": [
        ("Box", "box", [0, 0.25, 0], [0.9, 0.5, 0.9], CONCRETE),
        ("Shrub", "sphere", [0, 0.7, 0], [0.8, 0.6, 0.8], PLANT),
    ],
    "Bench": [
        ("Seat", "box", [0, 0.42, 0], [1.6, 0.08, 0.5], WOOD),
        ("Back", "box", [0, 0.7, -0.22], [1.6, 0.4, 0.06], WOOD),
        ("LegL", "box", [-0.65, 0.2, 0], [0.08, 0.4, 0.45], METAL),
        ("LegR", "box", [0.65, 0.2, 0], [0.08, 0.4, 0.45], METAL),
    ],
    "Bollard": [
        ("Post", "cylinder", [0, 0.4, 0], [0.22, 0.4, 0.22], METAL),
        ("Band", "cylinder", [0, 0.7, 0], [0.24, 0.05, 0.24], LANE_PAINT),
    ],
    "Barrier": [
        ("Rail", "box", [0, 0.8, 0], [2.0, 0.1, 0.08], LANE_PAINT),
        ("Panel", "box", [0, 0.5, 0], [2.0, 0.35, 0.05], [0.85, 0.55, 0.15, 1]),
        ("FootL", "box", [-0.9, 0.05, 0], [0.1, 0.1, 0.6], METAL),
        ("FootR", "box", [0.9, 0.05, 0], [0.1, 0.1, 0.6], METAL),
    ],
    "LampPost": [
        ("Pole", "cylinder", [0, 1.6, 0], [0.12, 1.6, 0.12], METAL),
        ("Lamp", "sphere", [0, 3.25, 0], [0.35, 0.3, 0.35], [0.95, 0.92, 0.75, 1]),
    ],
    "RopeLine": [
        ("PostA", "cylinder", [-1.5, 0.45, 0], [0.1, 0.45, 0.1], [0.8, 0.68, 0.3, 1]),
        ("PostB", "cylinder", [0, 0.45, 0], [0.1, 0.45, 0.1], [0.8, 0.68, 0.3, 1]),
        ("PostC", "cylinder", [1.5, 0.45, 0], [0.1, 0.45, 0.1], [0.8, 0.68, 0.3, 1]),
        ("Rope", "box", [0, 0.78, 0], [3.0, 0.05, 0.05], [0.55, 0.1, 0.15, 1]),
    ],
}


# Parts that start lower than this (world units above the ground) are in a runner's way; a lamp
# overhead is not.
FOOTPRINT_HEIGHT = 1.2


def furniture_footprint(kind):
    """The piece's footprint on the ground, as the Obstacle component's fields: the union of the
    boxes of its low parts, or a circle when those are all upright round parts on its centre.
    Primitives are unit sized (a cylinder's diameter is its x scale)."""
    low = [part for part in FURNITURE[kind] if part[2][1] - part[3][1] / 2 < FOOTPRINT_HEIGHT]
    round_only = all(primitive == "cylinder" and position[0] == 0 and position[2] == 0 for _, primitive, position, _, _ in low)
    if round_only:
        return {"m_radius": round(max(scale[0] for _, _, _, scale, _ in low) / 2, 4)}
    min_x = min(position[0] - scale[0] / 2 for _, _, position, scale, _ in low)
    max_x = max(position[0] + scale[0] / 2 for _, _, position, scale, _ in low)
    min_z = min(position[2] - scale[2] / 2 for _, _, position, scale, _ in low)
    max_z = max(position[2] + scale[2] / 2 for _, _, position, scale, _ in low)
    # The parts are laid out about the piece's centre, so the union is too.
    assert abs(min_x + max_x) < 1e-9 and abs(min_z + max_z) < 1e-9, kind
    return {"m_size": [round(max_x - min_x, 4), round(max_z - min_z, 4)]}


def furniture_template(kind):
    """A piece of street furniture: its parts, and on its root the Obstacle that keeps runners
    out of its footprint."""
    objects = [{"id": "root", "name": kind, "components": [{"type": "Obstacle", "fields": furniture_footprint(kind)}]}]
    for part_id, primitive, position, scale, colour in FURNITURE[kind]:
        objects.append(mesh_object(part_id, "root", primitive, position, scale, colour))
    return objects


# ---- Approaches ----
# Each approach is a list of boxes and cylinders (id, primitive, position, scale, colour)
# around a level whose President walks up the middle from z 1 to the car at z 10.5.


def building_line(prefix, z, x_from, x_to, depth, heights):
    """A row of building blocks between x_from and x_to, their fronts at `z`."""
    pieces = []
    width = (x_to - x_from) / len(heights)
    for index, height in enumerate(heights):
        centre_x = round(x_from + width * (index + 0.5), 3)
        colour = BUILDING_COLOURS[index % len(BUILDING_COLOURS)]
        centre = [centre_x, height / 2, round(z + depth / 2, 3)]
        pieces.append((prefix + str(index), "box", centre, [round(width - 0.1, 3), height, depth], colour))
    return pieces


def zebra_crossing(prefix, z, x_from, stripes):
    pieces = []
    for index in range(stripes):
        pieces.append((prefix + str(index), "box", [x_from + index * 0.8, 0.011, z], [0.45, 0.01, 1.6], LANE_PAINT))
    return pieces


def lane_marks(prefix, x, z_from, z_to):
    pieces = []
    z = z_from
    index = 0
    while z < z_to:
        pieces.append((prefix + str(index), "box", [x, 0.011, z], [0.12, 0.01, 1.0], LANE_PAINT))
        z += 2.0
        index += 1
    return pieces


APPROACHES = {
    # a wide square: paving in two tones, a fountain to the left, lawn borders, a far colonnade
    "Plaza": [
        ("Square", "box", [0, 0.004, 5], [14, 0.008, 16], PAVEMENT_DARK),
        ("SquareInner", "box", [0, 0.006, 5], [11, 0.008, 13], PAVEMENT),
        ("LawnL", "box", [-9.5, 0.005, 5], [4, 0.01, 26], GRASS),
        ("LawnR", "box", [9.5, 0.005, 5], [4, 0.01, 26], GRASS),
        ("Fountain", "cylinder", [-4.5, 0.25, -2.2], [2.6, 0.25, 2.6], CONCRETE),
        ("FountainWater", "cylinder", [-4.5, 0.4, -2.2], [2.2, 0.12, 2.2], [0.4, 0.6, 0.8, 1]),
        ("FountainSpout", "cylinder", [-4.5, 0.8, -2.2], [0.3, 0.5, 0.3], CONCRETE),
        ("DriveWay", "box", [0, 0.007, 11.8], [12, 0.01, 2.6], ASPHALT),
    ] + building_line("Colonnade", 15.5, -12, 12, 3, [4, 5, 5, 5, 5, 4]) + [
        ("StepsNear", "box", [3.5, 0.1, -3.5], [5, 0.2, 1.2], CONCRETE),
    ],
    # a hotel front: the building behind the car, an awning over the door, a drive-up lane
    "HotelEntrance": [
        ("DriveUp", "box", [0, 0.007, 11.8], [18, 0.01, 3], ASPHALT),
        ("KerbFar", "box", [0, 0.06, 13.4], [18, 0.12, 0.2], KERB),
        ("KerbNear", "box", [0, 0.06, 10.2], [7, 0.12, 0.2], KERB),
        ("Forecourt", "box", [0, 0.005, 4], [9, 0.01, 12], PAVEMENT_DARK),
        ("Awning", "box", [0, 2.6, 14.6], [4, 0.1, 2.4], [0.55, 0.1, 0.15, 1]),
        ("AwningPostL", "cylinder", [-1.9, 1.3, 13.6], [0.1, 1.3, 0.1], [0.8, 0.68, 0.3, 1]),
        ("AwningPostR", "cylinder", [1.9, 1.3, 13.6], [0.1, 1.3, 0.1], [0.8, 0.68, 0.3, 1]),
        ("HotelDoor", "box", [0, 1.1, 15.7], [2.2, 2.2, 0.2], [0.3, 0.2, 0.12, 1]),
        ("StreetNear", "box", [0, 0.007, -3.2], [36, 0.01, 4], ASPHALT),
        ("KerbNearStreet", "box", [0, 0.06, -1.1], [36, 0.12, 0.2], KERB),
    ] + building_line("Hotel", 15.8, -12, 12, 4, [7, 8, 8, 8, 7]) + [
        ("LaneNear0", "box", [-6, 0.011, -3.2], [1.0, 0.01, 0.12], LANE_PAINT),
        ("LaneNear1", "box", [-2, 0.011, -3.2], [1.0, 0.01, 0.12], LANE_PAINT),
        ("LaneNear2", "box", [2, 0.011, -3.2], [1.0, 0.01, 0.12], LANE_PAINT),
        ("LaneNear3", "box", [6, 0.011, -3.2], [1.0, 0.01, 0.12], LANE_PAINT),
    ],
    # a stadium: a curved stand behind a gate with pillars, fences down both sides
    "StadiumGate": [
        ("Concourse", "box", [0, 0.005, 5], [12, 0.01, 18], [0.58, 0.56, 0.6, 1]),
        ("GatePillarL", "box", [-3.2, 2.0, 14.2], [1.0, 4.0, 1.0], CONCRETE),
        ("GatePillarR", "box", [3.2, 2.0, 14.2], [1.0, 4.0, 1.0], CONCRETE),
        ("GateArch", "box", [0, 4.2, 14.2], [7.4, 0.8, 1.0], [0.2, 0.35, 0.6, 1]),
        ("StandL", "box", [-8, 3.0, 17], [9, 6, 4], [0.45, 0.48, 0.55, 1]),
        ("StandR", "box", [8, 3.0, 17], [9, 6, 4], [0.45, 0.48, 0.55, 1]),
        ("StandRoof", "box", [0, 6.4, 18], [26, 0.3, 6], [0.85, 0.85, 0.88, 1]),
        ("FenceL", "box", [-6.2, 0.6, 4], [0.08, 1.2, 22], METAL),
        ("FenceR", "box", [6.2, 0.6, 4], [0.08, 1.2, 22], METAL),
        ("TurnstileL", "box", [-1.8, 0.5, 13.2], [0.5, 1.0, 0.5], METAL),
        ("TurnstileR", "box", [1.8, 0.5, 13.2], [0.5, 1.0, 0.5], METAL),
        ("CarPark", "box", [0, 0.006, -3.5], [36, 0.01, 5], ASPHALT),
    ] + zebra_crossing("Bay", -3.5, -8, 21),
    # two streets meet: the President crosses at the corner, buildings on the corners
    "StreetCorner": [
        ("StreetAlong", "box", [0, 0.007, 6], [3.2, 0.01, 48], ASPHALT),
        ("StreetAcross", "box", [0, 0.008, -2.6], [36, 0.01, 3.2], ASPHALT),
        ("KerbL", "box", [-1.7, 0.06, 6], [0.2, 0.12, 14], KERB),
        ("KerbR", "box", [1.7, 0.06, 6], [0.2, 0.12, 14], KERB),
        ("KerbAcrossNear", "box", [0, 0.06, -4.3], [36, 0.12, 0.2], KERB),
        ("CornerBlockL", "box", [-10, 2.5, 12], [7, 5, 8], BUILDING_COLOURS[0]),
        ("CornerBlockR", "box", [10, 3.5, 12], [7, 7, 8], BUILDING_COLOURS[1]),
        ("CornerBlockNearL", "box", [-11, 2, -9], [9, 4, 6], BUILDING_COLOURS[2]),
        ("CornerBlockNearR", "box", [11, 2, -9], [9, 4, 6], BUILDING_COLOURS[3]),
    ] + building_line("Far", 17, -12, 12, 3, [6, 4, 7, 5]) + zebra_crossing("Crossing", -2.6, -1.2, 4)
      + lane_marks("Lane", 0, 13, 30),
    # a park: lawns over the whole ground, gravel paths, trees, hedges and a pond near the gate
    "Park": [
        ("Lawn", "box", [0, 0.004, 6], [36, 0.008, 44], GRASS),
        ("PathAlong", "box", [0, 0.007, 6], [3.0, 0.01, 40], [0.74, 0.68, 0.56, 1]),
        ("PathAcross", "box", [0, 0.008, -2.0], [36, 0.01, 2.2], [0.74, 0.68, 0.56, 1]),
        ("Drive", "box", [0, 0.009, 11.8], [14, 0.01, 2.8], ASPHALT),
        ("Pond", "cylinder", [4.2, 0.02, -4.6], [4.0, 0.02, 2.6], [0.35, 0.55, 0.75, 1]),
        ("PondEdge", "cylinder", [4.2, 0.01, -4.6], [4.4, 0.02, 3.0], CONCRETE),
        ("HedgeNearL", "box", [-4.5, 0.4, -4.4], [5.0, 0.8, 0.7], PLANT),
        ("HedgeFarL", "box", [-6.5, 0.45, 14.5], [7.0, 0.9, 0.8], PLANT),
        ("HedgeFarR", "box", [6.5, 0.45, 14.5], [7.0, 0.9, 0.8], PLANT),
        ("Bandstand", "cylinder", [0, 0.25, 16.5], [4.0, 0.25, 4.0], [0.86, 0.84, 0.78, 1]),
        ("BandstandRoof", "cylinder", [0, 3.0, 16.5], [4.4, 0.2, 4.4], [0.45, 0.2, 0.15, 1]),
    ] + [
        ("Trunk" + str(index), "cylinder", [x, 0.8, z], [0.25, 0.8, 0.25], WOOD)
        for index, (x, z) in enumerate([(-6.8, 1.0), (-7.0, 5.5), (6.8, 3.0), (7.0, 7.5), (-6.5, 10.5), (-2.8, -5.8)])
    ] + [
        ("Crown" + str(index), "sphere", [x, 2.1, z], [2.0, 1.8, 2.0], [0.22, 0.42 + 0.03 * (index % 3), 0.2, 1])
        for index, (x, z) in enumerate([(-6.8, 1.0), (-7.0, 5.5), (6.8, 3.0), (7.0, 7.5), (-6.5, 10.5), (-2.8, -5.8)])
    ],
    # a city hall: sandstone square, wide steps up to a columned front, flag poles, a tram line
    "CityHall": [
        ("Square", "box", [0, 0.004, 5], [36, 0.008, 20], [0.72, 0.62, 0.5, 1]),
        ("SquareBorder", "box", [0, 0.006, 5], [10, 0.008, 14], [0.66, 0.56, 0.46, 1]),
        ("Drive", "box", [0, 0.009, 11.8], [16, 0.01, 2.8], ASPHALT),
        ("StepLow", "box", [0, 0.12, 14.0], [12, 0.24, 1.0], CONCRETE),
        ("StepHigh", "box", [0, 0.36, 14.8], [11, 0.24, 1.0], CONCRETE),
        ("HallFront", "box", [0, 3.5, 18.5], [16, 7.0, 4.0], [0.82, 0.78, 0.7, 1]),
        ("Pediment", "box", [0, 7.4, 16.9], [12, 0.8, 1.2], [0.74, 0.7, 0.62, 1]),
        ("TramStreet", "box", [0, 0.008, -4.0], [36, 0.01, 3.6], ASPHALT),
        ("RailNear", "box", [0, 0.02, -4.6], [36, 0.03, 0.08], METAL),
        ("RailFar", "box", [0, 0.02, -3.4], [36, 0.03, 0.08], METAL),
        ("KerbTram", "box", [0, 0.06, -2.1], [36, 0.12, 0.2], KERB),
    ] + [
        ("Column" + str(index), "cylinder", [x, 2.5, 16.2], [0.6, 2.5, 0.6], [0.9, 0.88, 0.82, 1])
        for index, x in enumerate([-5.0, -3.0, -1.0, 1.0, 3.0, 5.0])
    ] + [
        ("FlagPole" + str(index), "cylinder", [x, 2.0, 12.9], [0.08, 2.0, 0.08], METAL)
        for index, x in enumerate([-6.0, 6.0])
    ] + [
        ("Flag" + str(index), "box", [x + 0.45, 3.6, 12.9], [0.9, 0.55, 0.02], [0.2, 0.35, 0.8, 1])
        for index, x in enumerate([-6.0, 6.0])
    ],
    # a railway station: dark forecourt, a canopy on pillars behind the car, tracks across the near side
    "Station": [
        ("Forecourt", "box", [0, 0.004, 5], [36, 0.008, 22], [0.4, 0.4, 0.42, 1]),
        ("Walkway", "box", [0, 0.006, 5], [6, 0.008, 12], [0.5, 0.5, 0.52, 1]),
        ("Canopy", "box", [0, 3.4, 15.5], [22, 0.2, 5], [0.3, 0.45, 0.4, 1]),
        ("StationHall", "box", [0, 2.8, 19.5], [24, 5.6, 3], [0.62, 0.5, 0.42, 1]),
        ("Clock", "cylinder", [0, 4.6, 17.9], [1.0, 0.1, 1.0], [0.95, 0.95, 0.9, 1]),
        ("Ballast", "box", [0, 0.01, -4.5], [36, 0.02, 4.0], [0.45, 0.4, 0.36, 1]),
        ("TrackNearA", "box", [0, 0.05, -5.3], [36, 0.06, 0.1], METAL),
        ("TrackNearB", "box", [0, 0.05, -4.1], [36, 0.06, 0.1], METAL),
        ("PlatformEdge", "box", [0, 0.08, -2.3], [36, 0.16, 0.4], [0.9, 0.85, 0.3, 1]),
        ("TaxiA", "box", [-7.5, 0.6, 2.0], [1.8, 1.0, 3.8], [0.2, 0.45, 0.3, 1]),
        ("TaxiB", "box", [-7.5, 0.6, 7.0], [1.8, 1.0, 3.8], [0.2, 0.45, 0.3, 1]),
    ] + [
        ("Pillar" + str(index), "cylinder", [x, 1.7, 13.4], [0.3, 1.7, 0.3], METAL)
        for index, x in enumerate([-9.0, -5.0, 5.0, 9.0])
    ] + [
        ("Sleeper" + str(index), "box", [-14 + index * 1.4, 0.03, -4.7], [0.3, 0.04, 1.9], WOOD)
        for index in range(21)
    ],
}


def approach_template(name):
    objects = [{"id": "root", "name": name}]
    for piece_id, primitive, position, scale, colour in APPROACHES[name]:
        objects.append(mesh_object(piece_id, "root", primitive, position, scale, colour))
    return objects


def write_all():
    write_resource_objects("Prefabs/Levels/LevelGround", level_ground_template())
    write_resource_objects("Prefabs/Levels/Motorcade", motorcade_template())
    for kind in FURNITURE:
        write_resource_objects("Prefabs/Levels/Furniture/" + kind, furniture_template(kind))
    for name in APPROACHES:
        write_resource_objects("Prefabs/Levels/Approaches/" + name, approach_template(name))
