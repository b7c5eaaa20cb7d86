"""Character and prop templates: Prefabs/Characters/*.json and Prefabs/Props/*.json.

Every character shares one ragdoll body (a torso that is ragdoll body 0, a head and arms under
it, legs under the root) and one set of root components (kinematic body, body capsule,
animation state machine and its wrapper). What tells the roles apart is in the tables below:
their palettes, the props they carry and the rings on the ground under them.
"""
from content_writer import (
    LAYER_CHARACTER,
    LAYER_ENEMY,
    LAYER_IGNORE_RAYCAST,
    LAYER_RAGDOLL,
    ground_ring,
    mesh_object,
    reference,
    write_resource_data,
    write_resource_objects,
)

# The animation states every character's wrapper knows (the clips are in animation_clips.py).
ANIMATION_STATES = [
    "Character_Idle_01",
    "Character_Idle_02",
    "Character_Idle_03",
    "Character_Idle_04",
    "Walk",
    "Run",
    "Tackle_Tackler",
    "Tackle_Victim",
    "Enemy_DrawAndShoot",
    "Reaction_Gunshot",
    "Enter_Car_Hurry",
    "Enter_Car_Normal",
    "Spectator_Idle_Camera",
    "Spectator_Clapping",
    "Spectator_Waving",
    "Pushed_Reaction",
]

# ---- Palettes: one per role; spectators draw from muted colours that no role uses ----
SKIN_LIGHT = [0.93, 0.76, 0.62, 1]
SKIN_WARM = [0.85, 0.68, 0.55, 1]
PALETTES = {
    # dark suits, sunglasses, blue rings
    "Bodyguard": {"skin": SKIN_LIGHT, "shirt": [0.12, 0.14, 0.2, 1], "trousers": [0.08, 0.08, 0.1, 1]},
    # red jacket, black balaclava, red area ring
    "Gunman": {"skin": SKIN_WARM, "shirt": [0.6, 0.1, 0.1, 1], "trousers": [0.15, 0.15, 0.15, 1]},
    # purple tracksuit, yellow cap, a bat, purple area ring
    "Thug": {"skin": SKIN_WARM, "shirt": [0.45, 0.18, 0.62, 1], "trousers": [0.32, 0.12, 0.45, 1]},
    # a cream suit that no one else wears, a gold sash and a gold ring
    "President": {"skin": [0.95, 0.8, 0.68, 1], "shirt": [0.92, 0.88, 0.76, 1], "trousers": [0.86, 0.82, 0.7, 1]},
    # the neutral base under a spectator's look groups
    "Spectator": {"skin": [0.9, 0.74, 0.6, 1], "shirt": [0.6, 0.6, 0.58, 1], "trousers": [0.35, 0.35, 0.35, 1]},
}
RING_COLOURS = {
    "Bodyguard": [0.3, 0.8, 1, 0.9],
    "BodyguardRange": [0.3, 0.7, 1, 0.35],
    "Gunman": [1, 0.2, 0.15, 0.85],
    "Thug": [0.75, 0.3, 1, 0.85],
    "President": [1, 0.85, 0.2, 0.95],
    "Marker": [1, 0.85, 0.1, 1],
}
# Ring line widths: the thug's circle is drawn thicker than the gunman's, as well as in its own colour.
AREA_RING_THICKNESS = {"Gunman": 0.15, "Thug": 0.3}

# ---- The shared body ----
# Ragdoll limbs: (id, parent, position, collider, mass, joined to)
LIMBS = [
    ("Torso", "root", [0, 1.1, 0], {"type": "BoxCollider", "fields": {"size": [0.44, 0.6, 0.26]}}, 12, None),
    ("Head", "Torso", [0, 0.48, 0], {"type": "SphereCollider", "fields": {"radius": 0.15}}, 4, "Torso"),
    ("ArmL", "Torso", [-0.29, 0.24, 0], {"type": "BoxCollider", "fields": {"center": [0, -0.28, 0], "size": [0.12, 0.56, 0.12]}}, 3, "Torso"),
    ("ArmR", "Torso", [0.29, 0.24, 0], {"type": "BoxCollider", "fields": {"center": [0, -0.28, 0], "size": [0.12, 0.56, 0.12]}}, 3, "Torso"),
    ("LegL", "root", [-0.1305, 0.8, 0], {"type": "BoxCollider", "fields": {"center": [0, -0.4, 0], "size": [0.16, 0.8, 0.16]}}, 5, "Torso"),
    ("LegR", "root", [0.1305, 0.8, 0], {"type": "BoxCollider", "fields": {"center": [0, -0.4, 0], "size": [0.16, 0.8, 0.16]}}, 5, "Torso"),
]
LIMB_REFERENCES = [reference(limb[0]) for limb in LIMBS]
# Meshes of the body: (id, parent, primitive, position, scale, palette entry, name)
BODY_MESHES = [
    ("TorsoMesh", "Torso", "box", [0, 0, 0], [0.44, 0.6, 0.26], "shirt", "Mesh"),
    ("HeadMesh", "Head", "sphere", [0, 0, 0], [0.3, 0.3, 0.3], "skin", "Mesh"),
    ("Nose", "Head", "sphere", [0, 0, 0.14], [0.06, 0.06, 0.06], "skin", None),
    ("ArmLMesh", "ArmL", "box", [0, -0.28, 0], [0.12, 0.56, 0.12], "shirt", "Mesh"),
    ("HandL", "ArmL", "sphere", [0, -0.6, 0], [0.11, 0.11, 0.11], "skin", "Hand"),
    ("ArmRMesh", "ArmR", "box", [0, -0.28, 0], [0.12, 0.56, 0.12], "shirt", "Mesh"),
    ("HandR", "ArmR", "sphere", [0, -0.6, 0], [0.11, 0.11, 0.11], "skin", "Hand"),
    ("LegLMesh", "LegL", "box", [0, -0.4, 0], [0.16, 0.8, 0.16], "trousers", "Mesh"),
    ("LegRMesh", "LegR", "box", [0, -0.4, 0], [0.16, 0.8, 0.16], "trousers", "Mesh"),
]
# Role props: (id, parent, primitive, position, scale, colour, rotation)
ROLE_PROPS = {
    "Bodyguard": [
        ("Tie", "Torso", "box", [0, 0.05, 0.135], [0.06, 0.4, 0.02], [0.15, 0.35, 0.75, 1], None),
        ("Shades", "Head", "box", [0, 0.03, 0.13], [0.24, 0.05, 0.05], [0.02, 0.02, 0.02, 1], None),
        ("Earpiece", "Head", "sphere", [0.15, 0, 0], [0.04, 0.04, 0.04], [0.9, 0.9, 0.9, 1], None),
    ],
    "Gunman": [
        ("Balaclava", "Head", "sphere", [0, 0.04, 0], [0.31, 0.2, 0.31], [0.08, 0.08, 0.08, 1], None),
    ],
    "Thug": [
        ("Cap", "Head", "cylinder", [0, 0.13, 0.02], [0.32, 0.06, 0.32], [0.95, 0.8, 0.1, 1], None),
        ("CapPeak", "Head", "box", [0, 0.11, 0.17], [0.22, 0.02, 0.12], [0.95, 0.8, 0.1, 1], None),
        ("Stripe", "Torso", "box", [0, 0, 0.135], [0.05, 0.6, 0.01], [0.95, 0.95, 0.95, 1], None),
        ("Bat", "ArmR", "cylinder", [0, -0.62, 0.25], [0.08, 0.35, 0.08], [0.7, 0.5, 0.25, 1], [70, 0, 0]),
    ],
    "President": [
        ("Hair", "Head", "sphere", [0, 0.07, -0.02], [0.31, 0.18, 0.31], [0.85, 0.85, 0.82, 1], None),
        ("Sash", "Torso", "box", [0, 0.02, 0.135], [0.1, 0.58, 0.015], [0.95, 0.75, 0.15, 1], [0, 0, 35]),
        ("Flag", "Torso", "box", [-0.12, 0.18, 0.14], [0.06, 0.04, 0.02], [0.2, 0.35, 0.8, 1], None),
    ],
}


def limb_object(limb_id, parent, position, collider, mass, joined_to):
    components = [collider]
    body_fields = {"isKinematic": True, "mass": mass, "angularDrag": 0.5, "drag": 0.1}
    components.append({"type": "Rigidbody", "fields": body_fields})
    if joined_to:
        joint_fields = {
            "connectedBody": reference(joined_to),
            "anchor": [0, 0, 0],
            "axis": [1, 0, 0],
            "lowTwistLimit": -30,
            "highTwistLimit": 60,
            "swing1Limit": 45,
            "swing2Limit": 45,
        }
        components.append({"type": "CharacterJoint", "fields": joint_fields})
    return {"id": limb_id, "name": limb_id, "parent": parent, "layer": LAYER_RAGDOLL, "position": position, "components": components}


def body_objects(palette):
    objects = []
    for limb in LIMBS:
        objects.append(limb_object(*limb))
    for mesh_id, parent, primitive, position, scale, colour_key, name in BODY_MESHES:
        objects.append(mesh_object(mesh_id, parent, primitive, position, scale, palette[colour_key], name=name))
    return objects


def prop_objects(role):
    objects = []
    for prop_id, parent, primitive, position, scale, colour, rotation in ROLE_PROPS.get(role, []):
        objects.append(mesh_object(prop_id, parent, primitive, position, scale, colour, rotation=rotation))
    return objects


def root_components(body_is_trigger, own_components):
    components = [
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False, "mass": 60}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0], "isTrigger": body_is_trigger}},
        {"type": "Animator", "fields": {"controller": "Animations/Characters/Character"}},
        {"type": "UIAnimator", "id": "anim", "fields": {"m_animStates": [{"animationName": state} for state in ANIMATION_STATES]}},
    ]
    return components + own_components


def gun_objects(parent):
    """The Gun: its body at the chest, where every shot starts along the torso's facing, and two
    looks. In the hand ("HeldGun", under the right arm: it points down at the side while idle and
    along the raised arm when he fires) while it is held; its own mesh once it is dropped."""
    gun_components = [
        {"type": "BoxCollider", "fields": {"size": [0.08, 0.12, 0.3]}},
        {"type": "Rigidbody", "fields": {"isKinematic": True, "mass": 1}},
        {"type": "Gun", "fields": {"m_muzzle": reference("GunMuzzle")}},
    ]
    gun = {"id": "Gun", "name": "Gun", "layer": LAYER_IGNORE_RAYCAST, "components": gun_components}
    held = parent is not None
    if held:
        gun_components[2]["fields"]["m_heldLook"] = reference("HeldGun")
        gun_components[2]["fields"]["m_droppedLook"] = reference("GunMesh")
        gun = {"id": "Gun", "name": "Gun", "parent": parent, "layer": LAYER_IGNORE_RAYCAST, "position": [0, 0.2, 0.42], "components": gun_components}
    gun_mesh = mesh_object("GunMesh", "Gun", "box", [0, 0, 0], [0.07, 0.1, 0.3], [0.1, 0.1, 0.12, 1], name="Mesh", active=not held)
    muzzle = {"id": "GunMuzzle", "name": "Muzzle", "parent": "Gun", "layer": LAYER_IGNORE_RAYCAST, "position": [0, 0, 0.17]}
    objects = [gun, gun_mesh, muzzle]
    if held:
        objects.append(mesh_object("HeldGun", "ArmR", "box", [0, -0.68, 0.04], [0.07, 0.1, 0.3], [0.1, 0.1, 0.12, 1], rotation=[90, 0, 0]))
    return objects


# ---- Bodyguards ----
BODYGUARD_RANGE_RADIUS = {False: 1.2, True: 2.5}


def bodyguard_template(armed):
    fields = {
        "m_rigidbodies": LIMB_REFERENCES,
        "m_charAnim": reference("anim"),
        "m_dragMask": 1 | (1 << LAYER_ENEMY),
        "m_range": reference("Range"),
        "m_runSpeed": 5,
        "m_wieldGun": armed,
    }
    if armed:
        fields["m_gun"] = reference("Gun")
    input_box = {"type": "BoxCollider", "fields": {"center": [0, 0.9, 0], "size": [0.9, 1.8, 0.9], "isTrigger": True}}
    route_line = {
        "type": "LineRenderer",
        "fields": {"widthCurve": [[0, 0.18], [1, 0.18]], "startColor": [1, 1, 1, 0.95], "endColor": [0.4, 0.85, 1, 0.95]},
    }
    own = [input_box, route_line, {"type": "Bodyguard", "fields": fields}]
    objects = [{"id": "root", "name": "Bodyguard", "layer": LAYER_CHARACTER, "components": root_components(True, own)}]
    objects += body_objects(PALETTES["Bodyguard"])
    objects += prop_objects("Bodyguard")
    range_components = [
        {"type": "SphereCollider", "fields": {"radius": BODYGUARD_RANGE_RADIUS[armed], "isTrigger": True}},
        {"type": "Rigidbody", "fields": {"isKinematic": True}},
        {"type": "BodyguardRange"},
    ]
    objects.append({"id": "Range", "name": "Range", "parent": "root", "layer": LAYER_IGNORE_RAYCAST, "components": range_components})
    if armed:
        objects += gun_objects("Torso")
        objects.append(ground_ring("RangeCircle", "Range", RING_COLOURS["BodyguardRange"], 2 * BODYGUARD_RANGE_RADIUS[armed]))
    # The feet ring sits under the range object, which a death deactivates: no ring stays behind
    # where a falling bodyguard stood.
    objects.append(ground_ring("Feet", "Range", RING_COLOURS["Bodyguard"], 1.0))
    return objects


# ---- Gunmen and thugs ----
AREA_DEFAULT_RADIUS = 3.0
# The area ring sprite is scaled by radius x 0.39 at start-up; this size makes it the area's diameter.
AREA_RING_SIZE = 2 / 0.39


def attacker_template(kind):
    fields = {
        "m_rigidbodies": LIMB_REFERENCES,
        "m_charAnim": reference("anim"),
        "m_markerOutline": reference("Outline"),
        "m_circleArea": reference("Area"),
        "m_radius": AREA_DEFAULT_RADIUS,
    }
    if kind == "Gunman":
        fields["m_gun"] = reference("Gun")
        fields["m_turnSpeed"] = 5
    else:
        fields["m_runSpeed"] = 7
    own = [{"type": kind, "fields": fields}]
    objects = [{"id": "root", "name": kind, "layer": LAYER_ENEMY, "components": root_components(True, own)}]
    objects += body_objects(PALETTES[kind])
    objects += prop_objects(kind)
    outline = ground_ring("Outline", "root", RING_COLOURS["Marker"], 1.1, thickness=0.3, height=0.04, active=False)
    objects.append(outline)
    objects.append(mesh_object("OutlineGlow", "Outline", "capsule", [0, 0.9, 0], [0.72, 0.95, 0.72], [1, 0.85, 0.1, 0.35], name="Glow"))
    area_components = [
        {"type": "SphereCollider", "fields": {"radius": AREA_DEFAULT_RADIUS, "isTrigger": True}},
        {"type": "Rigidbody", "fields": {"isKinematic": True}},
        {"type": "EnemyRange", "fields": {"m_circle": reference("Circle")}},
    ]
    objects.append({"id": "Area", "name": "Area", "parent": "root", "layer": LAYER_IGNORE_RAYCAST, "components": area_components})
    circle = ground_ring("Circle", "Area", RING_COLOURS[kind], AREA_RING_SIZE, thickness=AREA_RING_THICKNESS[kind], height=0.02)
    objects.append(circle)
    if kind == "Gunman":
        objects += gun_objects("Torso")
    return objects


# ---- The President ----
def president_template():
    fields = {"m_rigidbodies": LIMB_REFERENCES, "m_charAnim": reference("anim"), "m_walkSpeed": 3, "m_runSpeed": 6}
    own = [{"type": "President", "fields": fields}]
    objects = [{"id": "root", "name": "President", "layer": LAYER_CHARACTER, "components": root_components(True, own)}]
    objects += body_objects(PALETTES["President"])
    objects += prop_objects("President")
    # The gold ring rides on the torso's hip height so that it falls with him instead of staying
    # on the ground where he stood.
    halo = ground_ring("Halo", "Torso", RING_COLOURS["President"], 1.2, height=-1.07)
    objects.append(halo)
    return objects


# ---- The sniper ----
def sniper_template():
    aim_line = {
        "type": "LineRenderer",
        "fields": {"widthCurve": [[0, 0.05], [1, 0.05]], "startColor": [1, 0.1, 0.1, 0.9], "endColor": [1, 0.1, 0.1, 0.6]},
    }
    own = [aim_line, {"type": "Sniper", "fields": {"m_rayMask": 1 << LAYER_CHARACTER}}]
    return [
        {"id": "root", "name": "Sniper", "components": own},
        mesh_object("Tower", "root", "box", [0, -1.55, -0.3], [1.4, 3.0, 1.4], [0.45, 0.42, 0.4, 1]),
        mesh_object("TowerRail", "root", "box", [0, -0.02, 0.38], [1.4, 0.12, 0.06], [0.3, 0.28, 0.26, 1]),
        mesh_object("SniperBody", "root", "box", [0, 0.05, -0.5], [0.45, 0.3, 0.9], [0.6, 0.1, 0.1, 1], name="Body"),
        mesh_object("SniperHead", "root", "sphere", [0, 0.2, 0], [0.28, 0.28, 0.28], [0.08, 0.08, 0.08, 1], name="Head"),
        mesh_object("Rifle", "root", "box", [0.1, 0.15, 0.4], [0.06, 0.06, 0.9], [0.05, 0.05, 0.05, 1]),
    ]


# ---- Spectators: a neutral body dressed by look groups ----
SPECTATOR_LOOK_FIELDS = [
    ("m_beards", "Beards"),
    ("m_noses", "Noses"),
    ("m_eyebrows", "Eyebrows"),
    ("m_glasses", "Glasses"),
    ("m_hair", "HairStyles"),
    ("m_hats", "Hats"),
    ("m_faceStyles", "FaceStyles"),
    ("m_accessories", "Accessories"),
    ("m_maleTop", "MaleTop"),
    ("m_maleBottom", "MaleBottom"),
    ("m_femaleTop", "FemaleTop"),
    ("m_femaleBottom", "FemaleBottom"),
]
SPECTATOR_SKIN = [0.9, 0.74, 0.6, 1]
# Muted crowd colours: greys, stone, olive, slate, denim, brown. None is an attacker's red or
# purple, a bodyguard's navy, or the President's cream and gold.
MUTED = {
    "grey": [0.55, 0.55, 0.53, 1],
    "stone": [0.66, 0.62, 0.54, 1],
    "olive": [0.42, 0.46, 0.3, 1],
    "slate": [0.38, 0.45, 0.5, 1],
    "denim": [0.3, 0.38, 0.5, 1],
    "brown": [0.42, 0.32, 0.24, 1],
    "sage": [0.5, 0.58, 0.5, 1],
    "charcoal": [0.25, 0.25, 0.26, 1],
    "teal": [0.3, 0.46, 0.45, 1],
    "dusk": [0.5, 0.46, 0.52, 1],
}
# Look groups: (group id, parent, variants); a variant is (primitive, position, scale, colour, rotation)
SPECTATOR_LOOK_GROUPS = [
    ("Noses", "Head", [
        ("sphere", [0, 0, 0.15], [0.06, 0.06, 0.06], SPECTATOR_SKIN, None),
        ("box", [0, 0, 0.15], [0.05, 0.07, 0.05], SPECTATOR_SKIN, None),
        ("sphere", [0, -0.01, 0.15], [0.09, 0.07, 0.07], [0.85, 0.62, 0.52, 1], None),
    ]),
    ("Eyebrows", "Head", [
        ("box", [0, 0.07, 0.14], [0.18, 0.02, 0.02], [0.2, 0.12, 0.05, 1], None),
        ("box", [0, 0.08, 0.14], [0.2, 0.035, 0.02], [0.05, 0.05, 0.05, 1], None),
    ]),
    ("Glasses", "Head", [
        ("box", [0, 0.03, 0.145], [0.22, 0.05, 0.03], [0.05, 0.05, 0.05, 1], None),
        ("box", [0, 0.03, 0.145], [0.24, 0.07, 0.03], MUTED["brown"], None),
        ("cylinder", [0, 0.03, 0.145], [0.22, 0.02, 0.06], MUTED["stone"], [90, 0, 0]),
    ]),
    ("HairStyles", "Head", [
        ("sphere", [0, 0.07, -0.02], [0.32, 0.2, 0.32], [0.25, 0.15, 0.05, 1], None),
        ("sphere", [0, 0.05, -0.06], [0.34, 0.34, 0.3], [0.8, 0.72, 0.45, 1], None),
        ("box", [0, 0.13, 0], [0.28, 0.06, 0.28], [0.08, 0.06, 0.05, 1], None),
        ("capsule", [0, 0, -0.12], [0.3, 0.35, 0.2], [0.5, 0.3, 0.15, 1], None),
    ]),
    ("Hats", "Head", [
        ("cylinder", [0, 0.17, 0], [0.34, 0.08, 0.34], MUTED["olive"], None),
        ("cylinder", [0, 0.22, 0], [0.24, 0.14, 0.24], MUTED["charcoal"], None),
        ("sphere", [0, 0.12, 0], [0.33, 0.15, 0.33], MUTED["slate"], None),
    ]),
    ("Accessories", "Torso", [
        ("box", [0, 0.1, 0.14], [0.1, 0.1, 0.02], MUTED["stone"], None),
        ("cylinder", [0.2, -0.05, 0], [0.3, 0.02, 0.3], MUTED["brown"], [0, 0, 90]),
    ]),
    ("Beards", "Head", [
        ("box", [0, -0.1, 0.11], [0.2, 0.08, 0.06], [0.3, 0.2, 0.1, 1], None),
        ("box", [0, -0.03, 0.145], [0.12, 0.025, 0.02], [0.15, 0.1, 0.05, 1], None),
    ]),
    ("MaleTop", "Torso", [
        ("box", [0, 0, 0], [0.46, 0.62, 0.28], MUTED["grey"], None),
        ("box", [0, 0, 0], [0.47, 0.62, 0.29], MUTED["denim"], None),
        ("box", [0, 0.05, 0], [0.5, 0.55, 0.32], MUTED["olive"], None),
        ("capsule", [0, 0, 0], [0.48, 0.34, 0.3], MUTED["brown"], None),
    ]),
    ("MaleBottom", "root", [
        ("box", [0, 0.45, 0], [0.4, 0.15, 0.2], MUTED["charcoal"], None),
        ("box", [0, 0.5, 0], [0.42, 0.25, 0.22], MUTED["denim"], None),
        ("box", [0, 0.45, 0], [0.42, 0.2, 0.22], MUTED["brown"], None),
    ]),
    ("FemaleTop", "Torso", [
        ("box", [0, 0, 0], [0.44, 0.6, 0.28], MUTED["teal"], None),
        ("capsule", [0, 0, 0], [0.46, 0.33, 0.3], MUTED["sage"], None),
        ("box", [0, 0, 0], [0.45, 0.62, 0.3], MUTED["dusk"], None),
    ]),
    ("FemaleBottom", "root", [
        ("cylinder", [0, 0.6, 0], [0.5, 0.3, 0.4], MUTED["slate"], None),
        ("cylinder", [0, 0.5, 0], [0.55, 0.4, 0.45], MUTED["charcoal"], None),
        ("box", [0, 0.5, 0], [0.42, 0.2, 0.22], MUTED["denim"], None),
    ]),
]
# Face styles hold their own sub-variants (an ear, a cheek): (ear colour, cheek colour)
SPECTATOR_FACE_STYLES = [
    ([0.9, 0.74, 0.6, 1], [0.95, 0.62, 0.55, 1]),
    ([0.55, 0.38, 0.25, 1], [0.45, 0.3, 0.2, 1]),
]
# Groups whose child 0 is worn until the look replaces it.
GROUPS_WITH_DEFAULT_VARIANT = ("MaleTop", "MaleBottom")
# The order of the groups in the file (kept from the first layout so that look draws match).
SPECTATOR_GROUP_ORDER = ["Noses", "Eyebrows", "Glasses", "HairStyles", "Hats", "FaceStyles", "Accessories", "Beards",
                         "MaleTop", "MaleBottom", "FemaleTop", "FemaleBottom"]


def spectator_template():
    fields = {
        "m_rigidbodies": LIMB_REFERENCES,
        "m_triggerArea": reference("Area"),
        "m_camera": reference("CameraProp"),
        "m_animator": reference("anim"),
        "m_pushSpeed": 5,
    }
    for field_name, group_id in SPECTATOR_LOOK_FIELDS:
        fields[field_name] = reference(group_id)
    own = [{"type": "Spectator", "fields": fields}]
    objects = [{"id": "root", "name": "Spectator", "layer": LAYER_CHARACTER, "components": root_components(False, own)}]
    objects += body_objects(PALETTES["Spectator"])
    personal_space = [{"type": "SphereCollider", "fields": {"radius": 0.45, "isTrigger": True}}]
    objects.append({"id": "Area", "name": "Area", "parent": "root", "layer": LAYER_IGNORE_RAYCAST, "components": personal_space})
    objects.append(mesh_object("CameraProp", "Torso", "box", [0, 0.25, 0.55], [0.22, 0.16, 0.12], [0.1, 0.1, 0.1, 1], active=False))
    objects.append(mesh_object("CameraLens", "CameraProp", "cylinder", [0, 0, 0.6], [0.5, 0.4, 0.5], [0.3, 0.3, 0.35, 1], rotation=[90, 0, 0], name="Lens"))
    groups = {group_id: (parent, variants) for group_id, parent, variants in SPECTATOR_LOOK_GROUPS}
    for group_id in SPECTATOR_GROUP_ORDER:
        if group_id == "FaceStyles":
            objects += face_style_objects()
            continue
        parent, variants = groups[group_id]
        objects.append({"id": group_id, "name": group_id, "parent": parent})
        for index, (primitive, position, scale, colour, rotation) in enumerate(variants):
            worn = index == 0 and group_id in GROUPS_WITH_DEFAULT_VARIANT
            variant_id = group_id + str(index)
            objects.append(mesh_object(variant_id, group_id, primitive, position, scale, colour, rotation=rotation, active=worn))
    return objects


def face_style_objects():
    objects = [{"id": "FaceStyles", "name": "FaceStyles", "parent": "Head"}]
    for index, (ear_colour, cheek_colour) in enumerate(SPECTATOR_FACE_STYLES):
        style_id = "FaceStyle" + str(index)
        objects.append({"id": style_id, "name": style_id, "parent": "FaceStyles", "active": False})
        objects.append(mesh_object(style_id + "a", style_id, "sphere", [-0.15, 0, 0], [0.05, 0.08, 0.05], ear_colour, active=False))
        objects.append(mesh_object(style_id + "b", style_id, "sphere", [0.08, -0.04, 0.12], [0.06, 0.04, 0.03], cheek_colour, active=False))
    return objects


# ---- The car ----
# The seat is outside the car, at the open door on the car's near side (-z): the President walks
# up to it and the car-entry clips slide him in through the door, lowered under the roof.
CAR_SEAT = [0.2, 0, -1.35]
CAR_PARTS = [
    # (id, primitive, position, scale, colour, rotation): an open-topped parade car, so that the
    # President is seen sitting on the rear bench once he is in.
    ("Body", "box", [0, 0.45, 0], [4.2, 0.5, 1.9], [0.05, 0.05, 0.06, 1], None),
    ("Bonnet", "box", [1.45, 0.82, 0], [1.3, 0.25, 1.9], [0.07, 0.07, 0.08, 1], None),
    ("Boot", "box", [-1.55, 0.82, 0], [1.1, 0.25, 1.9], [0.07, 0.07, 0.08, 1], None),
    ("Windscreen", "box", [0.75, 1.08, 0], [0.06, 0.36, 1.7], [0.55, 0.68, 0.78, 1], None),
    ("Bench", "box", [0.1, 0.73, 0.1], [1.3, 0.08, 1.4], [0.5, 0.32, 0.2, 1], None),
    ("BenchBack", "box", [0.1, 0.95, 0.85], [1.3, 0.45, 0.1], [0.5, 0.32, 0.2, 1], None),
    ("FlagL", "box", [1.9, 1.1, -0.8], [0.02, 0.3, 0.02], [0.7, 0.7, 0.7, 1], None),
    ("FlagLCloth", "box", [1.98, 1.2, -0.8], [0.15, 0.1, 0.01], [0.2, 0.35, 0.8, 1], None),
    ("FlagR", "box", [1.9, 1.1, 0.8], [0.02, 0.3, 0.02], [0.7, 0.7, 0.7, 1], None),
    ("FlagRCloth", "box", [1.98, 1.2, 0.8], [0.15, 0.1, 0.01], [0.2, 0.35, 0.8, 1], None),
]
CAR_WHEELS = [(-1.4, -0.95), (1.4, -0.95), (-1.4, 0.95), (1.4, 0.95)]


def car_template():
    car_components = [
        {"type": "Animator", "fields": {"controller": "Animations/Characters/Car"}},
        {"type": "Car", "fields": {"m_carSeat": reference("Seat")}},
    ]
    objects = [{"id": "root", "name": "Car", "components": car_components}]
    for part_id, primitive, position, scale, colour, rotation in CAR_PARTS:
        objects.append(mesh_object(part_id, "root", primitive, position, scale, colour, rotation=rotation))
    objects.append({"id": "Seat", "name": "Seat", "parent": "root", "position": CAR_SEAT})
    objects.append({"id": "Door", "name": "Door", "parent": "root", "position": [-0.55, 0.75, -0.97]})
    objects.append(mesh_object("DoorMesh", "Door", "box", [0.55, -0.05, 0], [1.1, 0.5, 0.06], [0.1, 0.1, 0.12, 1], name="Mesh"))
    for index, (x, z) in enumerate(CAR_WHEELS):
        objects.append(mesh_object("Wheel" + str(index), "root", "cylinder", [x, 0.35, z], [0.7, 0.12, 0.7], [0.02, 0.02, 0.02, 1], rotation=[90, 0, 0]))
    return objects


def write_all():
    write_resource_objects("Prefabs/Characters/Bodyguard", bodyguard_template(False))
    write_resource_objects("Prefabs/Characters/BodyguardArmed", bodyguard_template(True))
    write_resource_objects("Prefabs/Characters/Gunman", attacker_template("Gunman"))
    write_resource_objects("Prefabs/Characters/Thug", attacker_template("Thug"))
    write_resource_objects("Prefabs/Characters/President", president_template())
    write_resource_objects("Prefabs/Characters/Sniper", sniper_template())
    write_resource_objects("Prefabs/Characters/Spectator", spectator_template())
    write_resource_objects("Prefabs/Props/Car", car_template())
    write_resource_objects("Prefabs/Props/Gun", gun_objects(None))
    write_resource_data("Materials/Route", {"type": "Material", "fields": {"color": [1, 1, 1, 1]}})
