"""The level scenes (the seven hand-made ones, the Template chunk and the generated levels of the
campaign) with their solution scripts, and the campaign catalogue.

A level is a table: its approach scenery, how the car is turned, its attackers, bodyguards,
crowd and street furniture, and the routes that win it. Everything every level shares (the
ground, the President with his carpet and car) comes from the templates in
scenery_templates.py, so a level file lists only its actors and their places.

Solutions are input scripts: a route presses on the bodyguard, drags through its way-points
in small steps (one every 2 frames) and releases; the run control is pressed last. Frame 0 is
the frame after the one in which the level's chunks appeared. The game's route solver builds
its scripts by the same rule (app/route_plan.cpp), so the routes it found for a generated level
replay here as it played them.

The generated levels come from campaign_record.json, which campaign.py fills: their tables (as
the game's generator proposed them) and the routes its solver won them with. The catalogue
(Data/Campaign) lists the campaign's levels in order, with the threat each one introduces and
its card, and the difficulty measured for it.
"""
import json
import os

from campaign import CARDS, RECORD, RUN_TIME_ATTEMPTS, RUN_TIME_PACING, RUN_TIME_POOLS, RUN_TIME_PROOF_SECONDS
from content_writer import reference, template_instance, write_json_lines, write_resource_data, write_resource_objects, write_scene
from scenery_templates import MOTORCADE_WALK, motorcade_overrides

# Where the President's walk ends in every level: the zoom at the win frames this spot.
SEAT = [0.2, 0, 10.45]
PRESIDENT_START = [0, 0, 1.0]

SPECTATOR = "Prefabs/Characters/Spectator"
SNIPER_TOWER = [-4.5, 2.4, 12.0]
# A bodyguard that steps into the sniper's line, and his way-points. The line runs from the
# tower to the President and sweeps towards the car as he walks, so a bodyguard standing in
# its path, ahead of the line, is met by it whatever the exact moment he arrives.
SNIPER_BLOCKER_START = (-2.2, 0, 2.0)
SNIPER_BLOCKER_ROUTE = [(-2.2, 0, 4.0), (-2.25, 0, 7.0), (-2.3, 0, 9.8)]
RUN_CONTROL = [540, 260]  # the run control, bottom centre of the 1080 x 1920 reference screen
STEPS_PER_LEG = 4
FRAMES_PER_STEP = 2

# ---- Crowd shapes (templates of spectators; a level's crowd group names the President) ----
# (shape, [(x, z, yaw)]) in the shape's own space
CROWD_SHAPES = {
    "RopeLine": [(-1.8, 0, 0), (-0.6, 0.1, 10), (0.6, 0, -5), (1.8, 0.1, -10)],
    "Queue": [(0, 0, 0), (0, -0.85, 0), (0.1, -1.7, 5)],
    "Cluster": [(0, 0, 0), (0.9, 0.3, -40), (-0.8, 0.4, 40), (0.3, -0.8, 170)],
}


def crowd_shape_template(shape):
    objects = [{"id": "root", "name": shape}]
    for index, (x, z, yaw) in enumerate(CROWD_SHAPES[shape]):
        objects.append(template_instance("spectator" + str(index), SPECTATOR, "root", [x, 0, z], yaw, name="Spectator " + str(index)))
    if shape == "RopeLine":
        objects.append(template_instance("rope", "Prefabs/Levels/Furniture/RopeLine", "root", [-1.5, 0, 0.7]))
        objects.append(template_instance("rope2", "Prefabs/Levels/Furniture/RopeLine", "root", [1.5, 0, 0.7]))
    return objects


# ---- Levels ----
# Spectators lining the left of the first level (and of the Template chunk).
LINE_LEFT = [(-4.2, 2.0, 90), (-4.4, 3.2, 80), (-4.1, 4.4, 100), (-4.3, 5.6, 90), (-4.4, 6.8, 70), (-4.2, 8.0, 95)]

LEVELS = [
    {
        "scene": "B03",  # level 1: one gunman, one bodyguard behind him; a tackle wins it
        "approach": "Plaza",
        "car_yaw": 0,
        "attackers": [("gunman", "Gunman", [3.0, 0, 6.0], -90, 3.0)],
        "bodyguards": [("guard", [4.5, 0, 3.5], False)],
        "spectators": LINE_LEFT[:4],
        "crowds": [("RopeLine", [0, 0, -2.6], 0)],
        "furniture": [("Planter", [3.45, 0, 4.3], 0), ("Bench", [-2.6, 0, -0.4], 0), ("LampPost", [5.6, 0, 1.0], 0)],
        "routes": [((4.5, 0, 3.5), [(4.2, 0, 5.2), (3.0, 0, 6.0)])],
    },
    {
        "scene": "B04",  # level 2: a thug near the start runs at the President unless tackled first; a gunman further up
        "approach": "HotelEntrance",
        "car_yaw": 12,
        "attackers": [("thug", "Thug", [-3.0, 0, 4.2], 90, 3.0), ("gunman", "Gunman", [3.0, 0, 8.0], -90, 3.0)],
        "bodyguards": [("guardA", [-4.2, 0, 3.0], False), ("guardB", [4.5, 0, 5.5], False)],
        "spectators": [(4.3, 1.2, -90), (4.4, 10.0, -80)],
        "crowds": [("Queue", [-4.4, 0, 5.0], 180)],
        "furniture": [("Planter", [-3.0, 0, 3.0], 0), ("Planter", [3.45, 0, 6.5], 0), ("Bollard", [1.6, 0, 8.6], 0), ("Bollard", [-1.6, 0, 8.6], 0)],
        "routes": [((-4.2, 0, 3.0), [(-3.9, 0, 3.6), (-3.0, 0, 4.2)]), ((4.5, 0, 5.5), [(4.2, 0, 7.0), (3.0, 0, 8.0)])],
    },
    {
        "scene": "B05",  # level 3: two gunmen facing the road from both sides
        "approach": "StreetCorner",
        "car_yaw": -18,
        "attackers": [("gunmanR", "Gunman", [2.8, 0, 5.0], -90, 3.0), ("gunmanL", "Gunman", [-2.8, 0, 8.0], 90, 3.0)],
        "bodyguards": [("guardR", [4.5, 0, 3.0], False), ("guardL", [-4.5, 0, 5.5], False)],
        "spectators": [(-4.3, 2.0, 90), (-4.4, 3.2, 80)],
        "crowds": [("Cluster", [3.6, 0, -1.6], 0)],
        "furniture": [("LampPost", [-2.2, 0, 1.2], 0), ("Barrier", [3.2, 0, 3.4], 90), ("Barrier", [-3.2, 0, 6.0], 90), ("Bollard", [2.2, 0, -1.0], 0)],
        "routes": [((4.5, 0, 3.0), [(4.0, 0, 4.5), (2.8, 0, 5.0)]), ((-4.5, 0, 5.5), [(-4.2, 0, 7.0), (-2.8, 0, 8.0)])],
    },
    {
        "scene": "B06",  # level 4: an armed bodyguard shoots a gunman he cannot reach in time; a thug to tackle
        "approach": "StadiumGate",
        "car_yaw": 20,
        "attackers": [("gunman", "Gunman", [2.8, 0, 7.0], -90, 3.2), ("thug", "Thug", [-3.5, 0, 7.5], 90, 3.8)],
        "bodyguards": [("armed", [4.5, 0, 1.5], True), ("guard", [-4.4, 0, 10.0], False)],
        "spectators": [(4.4, 9.6, -90)],
        "crowds": [("Queue", [-4.4, 0, 2.0], 180), ("Queue", [1.8, 0, -0.8], 0)],
        "furniture": [("Barrier", [3.3, 0, 2.3], 90), ("Barrier", [-2.6, 0, 9.4], 0)],
        "routes": [((4.5, 0, 1.5), [(4.1, 0, 2.8), (3.55, 0, 4.4)]), ((-4.4, 0, 10.0), [(-4.0, 0, 9.0), (-3.5, 0, 7.5)])],
    },
    {
        "scene": "B01",  # level 5: a sniper on a tower; a bodyguard must step into his line; a gunman too
        "approach": "CityHall",
        "car_yaw": -10,
        "attackers": [("gunman", "Gunman", [3.0, 0, 6.0], -90, 3.0)],
        "bodyguards": [("blocker", list(SNIPER_BLOCKER_START), False), ("guard", [4.5, 0, 3.5], False)],
        "sniper": SNIPER_TOWER,
        "spectators": [(4.4, 9.4, -80)],
        "crowds": [("RopeLine", [1.5, 0, -2.4], 0)],
        "furniture": [("Planter", [-1.1, 0, 5.5], 0), ("Planter", [3.45, 0, 4.3], 0), ("Bench", [-3.6, 0, -0.6], 0)],
        "routes": [(SNIPER_BLOCKER_START, SNIPER_BLOCKER_ROUTE), ((4.5, 0, 3.5), [(4.2, 0, 5.2), (3.0, 0, 6.0)])],
    },
    {
        "scene": "B02",  # level 6: a crowd lines the road close by; a thug would push through it
        "approach": "Park",
        "car_yaw": 8,
        "attackers": [("thug", "Thug", [-3.6, 0, 6.0], 90, 4.2), ("gunman", "Gunman", [3.0, 0, 8.5], -90, 3.0)],
        "bodyguards": [("guardA", [-4.4, 0, 3.0], False), ("guardB", [4.5, 0, 10.5], False)],
        "spectators": [(-1.7, 3.5, 90), (-1.7, 4.7, 90), (-1.7, 5.9, 90), (-1.7, 7.1, 90), (1.7, 3.0, -90), (1.7, 4.2, -90), (1.7, 5.4, -90), (-4.3, 9.5, 90)],
        "crowds": [],
        "furniture": [("Bench", [3.3, 0, 10.3], 180), ("Bollard", [-3.0, 0, 4.2], 0), ("LampPost", [-5.4, 0, 7.0], 0), ("RopeLine", [-1.2, 0, 5.3], 90), ("RopeLine", [1.2, 0, 4.2], 90)],
        "routes": [((-4.4, 0, 3.0), [(-4.3, 0, 4.8), (-3.6, 0, 6.0)]), ((4.5, 0, 10.5), [(4.3, 0, 9.5), (3.0, 0, 8.5)])],
    },
    {
        "scene": "QX01",  # level 7: everything at once
        "approach": "Station",
        "car_yaw": -22,
        "attackers": [
            ("gunmanA", "Gunman", [2.8, 0, 7.0], -90, 3.2),
            ("gunmanB", "Gunman", [2.8, 0, 9.5], -90, 2.6),
            ("thug", "Thug", [-3.6, 0, 8.0], 90, 3.8),
        ],
        "bodyguards": [
            ("blocker", list(SNIPER_BLOCKER_START), False),
            ("armed", [4.5, 0, 1.5], True),
            ("guardB", [4.6, 0, 10.8], False),
            ("guardC", [-4.4, 0, 9.8], False),
        ],
        "sniper": SNIPER_TOWER,
        "spectators": [],
        "crowds": [("RopeLine", [0, 0, -2.8], 0)],
        "furniture": [("Barrier", [3.3, 0, 2.3], 90), ("Bollard", [-3.4, 0, 9.0], 0)],
        "routes": [
            (SNIPER_BLOCKER_START, SNIPER_BLOCKER_ROUTE),
            ((4.5, 0, 1.5), [(4.1, 0, 2.8), (3.55, 0, 4.4)]),
            ((4.6, 0, 10.8), [(4.0, 0, 10.0), (2.8, 0, 9.5)]),
            ((-4.4, 0, 9.8), [(-4.2, 0, 9.0), (-3.6, 0, 8.0)]),
        ],
    },
    {
        "scene": "Template",  # the first level's layout, as the pattern new chunks copy
        "approach": "Plaza",
        "car_yaw": 0,
        "attackers": [("gunman", "Gunman", [3.0, 0, 6.0], -90, 3.0)],
        "bodyguards": [("guard", [4.5, 0, 3.5], False)],
        "spectators": LINE_LEFT,
        "crowds": [],
        "furniture": [],
        "routes": [((4.5, 0, 3.5), [(4.2, 0, 5.2), (3.0, 0, 6.0)])],
    },
]


def level_objects(level):
    scene = level["scene"]
    objects = [{"id": "root", "name": scene, "components": [{"type": "Chunk", "fields": {"m_endPoint": [0, 0, 30]}}]}]
    objects.append({"id": "end", "name": "EndPoint", "parent": "root", "position": [0, 0, 30]})
    objects.append(template_instance("ground", "Prefabs/Levels/LevelGround", "root", [0, 0, 0]))
    objects.append(template_instance("approach", "Prefabs/Levels/Approaches/" + level["approach"], "root", [0, 0, 0]))
    president_start = [PRESIDENT_START[0] - SEAT[0], 0, round(PRESIDENT_START[2] - SEAT[2], 4)]
    overrides = motorcade_overrides(president_start, level["car_yaw"])
    objects.append(template_instance("motorcade", "Prefabs/Levels/Motorcade", "root", SEAT, overrides=overrides))
    president = reference("motorcade", "President")
    crowd_fields = {"type": "CrowdGroup", "fields": {"m_president": president}}
    objects.append({"id": "crowd", "name": "Crowd", "parent": "root", "components": [crowd_fields]})
    for index, (x, z, yaw) in enumerate(level["spectators"]):
        objects.append(template_instance("spectator" + str(index), SPECTATOR, "crowd", [x, 0, z], yaw, name="Spectator " + str(index)))
    for index, (shape, position, yaw) in enumerate(level["crowds"]):
        objects.append(template_instance(shape.lower() + str(index), "Prefabs/Levels/Crowds/" + shape, "crowd", position, yaw))
    crowd_ids = {shape.lower() + str(index) for index, (shape, _, _) in enumerate(level["crowds"])}
    for index, (kind, position, yaw) in enumerate(level["furniture"]):
        # A rope line is both a crowd shape and a piece of furniture: the piece's id steps aside.
        piece_id = kind.lower() + str(index)
        if piece_id in crowd_ids:
            piece_id = "furniture_" + piece_id
        objects.append(template_instance(piece_id, "Prefabs/Levels/Furniture/" + kind, "root", position, yaw))
    for actor_id, kind, position, yaw, radius in level["attackers"]:
        radius_override = [{"component": kind, "fields": {"m_radius": radius}}]
        objects.append(template_instance(actor_id, "Prefabs/Characters/" + kind, "root", position, yaw, name=actor_id, overrides=radius_override))
    for actor_id, position, armed in level["bodyguards"]:
        template = "Prefabs/Characters/BodyguardArmed" if armed else "Prefabs/Characters/Bodyguard"
        objects.append(template_instance(actor_id, template, "root", position, name=actor_id))
    if "sniper" in level:
        objects.append(template_instance("sniper", "Prefabs/Characters/Sniper", "root", level["sniper"], name="Sniper"))
    return objects


def route_lines(first_frame, start, waypoints):
    """Press on the bodyguard at `start`, drag to each way-point in small steps, release.
    Returns the script lines and the frame of the release."""
    lines = [{"frame": first_frame, "pointer": "down", "world": [start[0], 1.0, start[2]]}]
    frame = first_frame
    points = []
    previous = start
    for waypoint in waypoints:
        for step in range(1, STEPS_PER_LEG + 1):
            fraction = step / STEPS_PER_LEG
            x = previous[0] + (waypoint[0] - previous[0]) * fraction
            z = previous[2] + (waypoint[2] - previous[2]) * fraction
            points.append([x, 0, z])
        previous = waypoint
    for point in points:
        frame += FRAMES_PER_STEP
        lines.append({"frame": frame, "pointer": "move", "world": point})
    frame += FRAMES_PER_STEP
    lines.append({"frame": frame, "pointer": "up", "world": points[-1]})
    return lines, frame


def solution_lines(level):
    lines = []
    frame = 20
    for index, (start, waypoints) in enumerate(level["routes"]):
        first_frame = frame if index == 0 else frame + 15
        route, frame = route_lines(first_frame, start, waypoints)
        lines += route
    run_frame = frame + 20
    lines.append({"frame": run_frame, "pointer": "down", "screen": RUN_CONTROL})
    lines.append({"frame": run_frame + 2, "pointer": "up", "screen": RUN_CONTROL})
    return lines


def campaign_record():
    with open(RECORD, encoding="utf-8") as f:
        return json.load(f)


def generated_level(entry):
    """A generated level of the record as a table of LEVELS' layout, routes included."""
    table = entry["table"]
    level = {
        "scene": entry["scene"],
        "approach": table["approach"],
        "car_yaw": table["car_yaw"],
        "attackers": [tuple(a) for a in table["attackers"]],
        "bodyguards": [tuple(g) for g in table["bodyguards"]],
        "spectators": [tuple(s) for s in table["spectators"]],
        "crowds": [tuple(c) for c in table["crowds"]],
        "furniture": [tuple(f) for f in table["furniture"]],
        "routes": [((r["start"][0], 0, r["start"][1]), [(w[0], 0, w[1]) for w in r["waypoints"]]) for r in entry["routes"]],
    }
    if "sniper" in table:
        level["sniper"] = table["sniper"]
    return level


def catalogue(record):
    """The campaign catalogue data asset: the levels in order, what each introduces, and its measure."""
    levels = []
    for entry in record["levels"]:
        introduces = entry["introduces"]
        levels.append({
            "m_scene": entry["scene"],
            "m_introduces": introduces or "NONE",
            "m_card": CARDS[introduces] if introduces else "",
            "m_difficulty": entry["difficulty"],
            "m_naiveWins": entry["naive_wins"],
        })
    return {"type": "CampaignCatalogue", "fields": {"m_levels": levels}}


DIFFICULTY_NAMES = ["DIFFICULTY_EASY", "DIFFICULTY_EASY_MEDIUM", "DIFFICULTY_MEDIUM", "DIFFICULTY_MEDIUM_HARD", "DIFFICULTY_HARD"]


def run_time_plan(record):
    """The plan of the levels made at run time past the campaign, and its pacing."""
    pacing = {"type": "ScenarioDifficulty",
              "fields": {"Levels": [{"m_chunkDifficulties": [DIFFICULTY_NAMES[d]]} for d in RUN_TIME_PACING]}}
    plan = {"type": "RunTimeLevelPlan", "fields": {
        "m_pacing": "Data/RunTimePacing",
        "m_pools": [{"m_recipes": recipes} for recipes in RUN_TIME_POOLS],
        "m_fallback": [entry["scene"] for entry in record.get("fallback", [])],
        "m_proofSeconds": RUN_TIME_PROOF_SECONDS,
        "m_attempts": RUN_TIME_ATTEMPTS,
    }}
    return plan, pacing


def write_all():
    for shape in CROWD_SHAPES:
        write_resource_objects("Prefabs/Levels/Crowds/" + shape, crowd_shape_template(shape))
    record = campaign_record()
    entries = [entry for entry in record["levels"] if not entry.get("hand")] + record.get("fallback", [])
    for level in LEVELS + [generated_level(entry) for entry in entries]:
        write_scene(level["scene"], level_objects(level))
        write_json_lines("solutions/" + level["scene"] + ".json", solution_lines(level))
    write_resource_data("Data/Campaign", catalogue(record))
    plan, pacing = run_time_plan(record)
    write_resource_data("Data/RunTimeLevels", plan)
    write_resource_data("Data/RunTimePacing", pacing)


# Kept in step with the motorcade template: the President's start relative to the seat.
assert abs(SEAT[2] - PRESIDENT_START[2] - MOTORCADE_WALK) < 1e-9
