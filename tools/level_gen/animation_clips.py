"""Animation clips and controllers: Animations/Characters/*.json.

Clips animate the shared body's limbs by path (Torso, Torso/Head, Torso/ArmL, Torso/ArmR, LegL,
LegR); curves are lists of [time, value] keys. The character controller lists one state per
clip; the car's controller holds the open door and the door shutting, whose end declares the win.
"""
import math

from content_writer import write_resource_data

# ---- Curve and clip builders ----
LIMB_PATHS = ["Torso/ArmL", "Torso/ArmR", "LegL", "LegR"]


def curve(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def clip(length, loop, curves, events=None):
    result = {"length": length, "loop": loop, "curves": curves}
    if events:
        result["events"] = events
    return result


def swing(path, axis, amplitude, length, phase=0.0, base=0.0, steps=4):
    """A sine swing of one angle over the clip, sampled at `steps` + 1 keys."""
    keys = []
    for step in range(steps + 1):
        time = length * step / steps
        value = base + amplitude * math.sin(2 * math.pi * (step / steps) + phase)
        keys.append([round(time, 4), round(value, 3)])
    return curve(path, "localEulerAngles." + axis, keys)


def hold(path, prop, value, length):
    return curve(path, prop, [[0, value], [length, value]])


def rest(length, except_=()):
    """Curves that hold every limb not in `except_` in its rest pose."""
    curves = []
    for limb in LIMB_PATHS:
        if limb not in except_:
            curves.append(hold(limb, "localEulerAngles.x", 0, length))
            curves.append(hold(limb, "localEulerAngles.z", 0, length))
    if "Torso" not in except_:
        curves.append(hold("Torso", "localEulerAngles.x", 0, length))
        curves.append(hold("Torso", "localPosition.y", 1.1, length))
        curves.append(hold("Torso", "localPosition.z", 0, length))
    if "Torso/Head" not in except_:
        curves.append(hold("Torso/Head", "localEulerAngles.y", 0, length))
    return curves


def idle(length, head_turn, arm_sway, lean):
    """Standing: the head looks around, the arms sway, the torso leans and breathes."""
    curves = rest(length, except_=("Torso/Head", "Torso/ArmL", "Torso/ArmR", "Torso"))
    curves.append(curve("Torso/Head", "localEulerAngles.y", [[0, 0], [length * 0.3, head_turn], [length * 0.7, -head_turn], [length, 0]]))
    curves.append(curve("Torso/ArmL", "localEulerAngles.z", [[0, -5], [length / 2, -5 - arm_sway], [length, -5]]))
    curves.append(curve("Torso/ArmR", "localEulerAngles.z", [[0, 5], [length / 2, 5 + arm_sway], [length, 5]]))
    curves.append(hold("Torso/ArmL", "localEulerAngles.x", 0, length))
    curves.append(hold("Torso/ArmR", "localEulerAngles.x", 0, length))
    curves.append(curve("Torso", "localEulerAngles.x", [[0, 0], [length / 2, lean], [length, 0]]))
    curves.append(curve("Torso", "localPosition.y", [[0, 1.1], [length / 2, 1.08], [length, 1.1]]))
    curves.append(hold("Torso", "localPosition.z", 0, length))
    return clip(length, False, curves)


def gait(length, leg_amplitude, arm_amplitude, lean, bob):
    """Walking or running: legs and arms swing in opposite phase, the torso bobs twice a cycle."""
    arm_base = -arm_amplitude * 0.4
    bob_keys = [[0, 1.1], [length / 4, 1.1 + bob], [length / 2, 1.1], [3 * length / 4, 1.1 + bob], [length, 1.1]]
    curves = [
        swing("LegL", "x", leg_amplitude, length),
        swing("LegR", "x", leg_amplitude, length, math.pi),
        swing("Torso/ArmL", "x", arm_amplitude, length, math.pi, base=arm_base),
        swing("Torso/ArmR", "x", arm_amplitude, length, 0, base=arm_base),
        hold("Torso", "localEulerAngles.x", lean, length),
        curve("Torso", "localPosition.y", bob_keys),
        hold("Torso", "localPosition.z", 0, length),
        hold("Torso/ArmL", "localEulerAngles.z", -5, length),
        hold("Torso/ArmR", "localEulerAngles.z", 5, length),
        hold("LegL", "localEulerAngles.z", 0, length),
        hold("LegR", "localEulerAngles.z", 0, length),
        hold("Torso/Head", "localEulerAngles.y", 0, length),
    ]
    return clip(length, True, curves)


# ---- The clips ----
clips = {}
# Idles: (clip, length s, head turn degrees, arm sway degrees, lean degrees)
IDLES = [
    ("Idle01", 2.0, 25, 4, 2),
    ("Idle02", 2.4, -35, 8, -3),
    ("Idle03", 1.8, 10, 12, 5),
    ("Idle04", 2.2, 45, 3, 0),
]
for clip_name, idle_length, head_turn, arm_sway, lean in IDLES:
    clips[clip_name] = idle(idle_length, head_turn, arm_sway, lean)
clips['Walk']=gait(1.0,22,18,2,0.03)
clips['Run']=gait(0.6,45,55,14,0.08)
# a dive: torso pitched flat, arms forward, legs back, dropping low
clips['TackleTackler']=clip(0.8, False, [
    curve('Torso','localEulerAngles.x',[[0,0],[0.25,75],[0.8,85]]),
    curve('Torso','localPosition.y',[[0,1.1],[0.25,0.8],[0.8,0.35]]),
    curve('Torso','localPosition.z',[[0,0],[0.25,0.4],[0.8,0.7]]),
    curve('Torso/ArmL','localEulerAngles.x',[[0,0],[0.2,-160],[0.8,-170]]),
    curve('Torso/ArmR','localEulerAngles.x',[[0,0],[0.2,-160],[0.8,-170]]),
    curve('LegL','localEulerAngles.x',[[0,0],[0.25,-60],[0.8,-80]]),
    curve('LegR','localEulerAngles.x',[[0,0],[0.25,-50],[0.8,-75]]),
    hold('Torso/Head','localEulerAngles.y',0,0.8)])
# knocked over backwards
clips['TackleVictim']=clip(1.0, False, [
    curve('Torso','localEulerAngles.x',[[0,0],[0.4,-70],[1.0,-85]]),
    curve('Torso','localPosition.y',[[0,1.1],[0.4,0.7],[1.0,0.3]]),
    curve('Torso','localPosition.z',[[0,0],[0.4,-0.4],[1.0,-0.8]]),
    curve('Torso/ArmL','localEulerAngles.z',[[0,0],[0.3,-80],[1.0,-90]]),
    curve('Torso/ArmR','localEulerAngles.z',[[0,0],[0.3,80],[1.0,90]]),
    curve('LegL','localEulerAngles.x',[[0,0],[0.4,-40],[1.0,-70]]),
    curve('LegR','localEulerAngles.x',[[0,0],[0.4,-30],[1.0,-60]]),
    hold('Torso/Head','localEulerAngles.y',0,1.0)])
# both arms up to the gun and held level while it fires (0.25 to 0.3 s in), then lowered
clips['DrawAndShoot']=clip(1.0, False, rest(1.0, except_=('Torso/ArmL','Torso/ArmR','Torso/Head')) + [
    curve('Torso/ArmR','localEulerAngles.x',[[0,0],[0.15,-90],[0.3,-95],[0.7,-90],[1.0,0]]),
    curve('Torso/ArmL','localEulerAngles.x',[[0,0],[0.15,-80],[0.3,-85],[0.7,-80],[1.0,0]]),
    curve('Torso/ArmL','localEulerAngles.z',[[0,0],[0.15,25],[0.7,25],[1.0,0]]),
    curve('Torso/ArmR','localEulerAngles.z',[[0,0],[0.15,-10],[0.7,-10],[1.0,0]]),
    hold('Torso/Head','localEulerAngles.y',0,1.0)])
# flinch: duck, arms over the head
clips['ReactionGunshot']=clip(0.7, False, [
    curve('Torso','localPosition.y',[[0,1.1],[0.15,0.85],[0.55,0.85],[0.7,1.1]]),
    curve('Torso','localEulerAngles.x',[[0,0],[0.15,25],[0.55,25],[0.7,0]]),
    hold('Torso','localPosition.z',0,0.7),
    curve('Torso/ArmL','localEulerAngles.x',[[0,0],[0.15,-150],[0.55,-150],[0.7,0]]),
    curve('Torso/ArmR','localEulerAngles.x',[[0,0],[0.15,-150],[0.55,-150],[0.7,0]]),
    curve('LegL','localEulerAngles.x',[[0,0],[0.15,-30],[0.55,-30],[0.7,0]]),
    curve('LegR','localEulerAngles.x',[[0,0],[0.15,-30],[0.55,-30],[0.7,0]]),
    hold('Torso/Head','localEulerAngles.y',0,0.7)])
def enter(length):
    """Getting in: duck (torso lowered) in the first 40 %, then slide forward through the open
    door onto the bench, legs folded forward under the dashboard, head below the windscreen."""
    duck = round(length * 0.4, 4)
    return clip(length, False, [
        curve('Torso', 'localPosition.y', [[0, 1.1], [duck, 0.78], [length, 0.75]]),
        curve('Torso', 'localPosition.z', [[0, 0], [duck, 0.1], [length, 1.25]]),
        hold('Torso', 'localEulerAngles.x', 0, length),
        curve('LegL', 'localEulerAngles.x', [[0, 0], [duck, -60], [length, -90]]),
        curve('LegR', 'localEulerAngles.x', [[0, 0], [duck, -60], [length, -90]]),
        curve('LegL', 'localPosition.y', [[0, 0.8], [length, 0.72]]),
        curve('LegR', 'localPosition.y', [[0, 0.8], [length, 0.72]]),
        curve('LegL', 'localPosition.z', [[0, 0], [duck, 0.1], [length, 1.3]]),
        curve('LegR', 'localPosition.z', [[0, 0], [duck, 0.1], [length, 1.3]]),
        curve('Torso/ArmL', 'localEulerAngles.x', [[0, 0], [length, -40]]),
        curve('Torso/ArmR', 'localEulerAngles.x', [[0, 0], [length, -40]]),
        hold('Torso/Head', 'localEulerAngles.y', 0, length)])


clips['EnterCarHurry']=enter(0.4)
clips['EnterCarNormal']=enter(1.6)
clips['SpectatorIdleCamera']=clip(2.0, True, rest(2.0, except_=('Torso/ArmL','Torso/ArmR','Torso/Head')) + [
    curve('Torso/ArmL','localEulerAngles.x',[[0,-80],[1.0,-85],[2.0,-80]]),
    curve('Torso/ArmR','localEulerAngles.x',[[0,-80],[1.0,-85],[2.0,-80]]),
    hold('Torso/ArmL','localEulerAngles.z',20,2.0), hold('Torso/ArmR','localEulerAngles.z',-20,2.0),
    curve('Torso/Head','localEulerAngles.y',[[0,0],[1.0,8],[2.0,0]])])
# clapping: both forearms swing together and apart in front of the chest, quickly
clap_keys = [[round(beat * 0.15, 3), 35 if beat % 2 == 0 else 10] for beat in range(9)]
clips['SpectatorClapping']=clip(1.2, False, rest(1.2, except_=('Torso/ArmL','Torso/ArmR')) + [
    hold('Torso/ArmL','localEulerAngles.x',-65,1.2), hold('Torso/ArmR','localEulerAngles.x',-65,1.2),
    curve('Torso/ArmL','localEulerAngles.z',clap_keys), curve('Torso/ArmR','localEulerAngles.z',[[time, -angle] for time, angle in clap_keys])])
# waving: one arm raised high, swinging side to side slowly
clips['SpectatorWaving']=clip(1.6, False, rest(1.6, except_=('Torso/ArmR',)) + [
    curve('Torso/ArmR','localEulerAngles.x',[[0,0],[0.2,-165],[1.4,-165],[1.6,0]]),
    curve('Torso/ArmR','localEulerAngles.z',[[0,0],[0.2,-25],[0.5,25],[0.8,-25],[1.1,25],[1.4,-25],[1.6,0]])])
clips['PushedReaction']=clip(0.6, False, [
    curve('Torso','localEulerAngles.x',[[0,0],[0.15,-20],[0.6,0]]),
    curve('Torso','localPosition.y',[[0,1.1],[0.6,1.1]]), hold('Torso','localPosition.z',0,0.6),
    curve('Torso/ArmL','localEulerAngles.z',[[0,0],[0.15,-60],[0.6,0]]),
    curve('Torso/ArmR','localEulerAngles.z',[[0,0],[0.15,60],[0.6,0]]),
    hold('Torso/ArmL','localEulerAngles.x',0,0.6), hold('Torso/ArmR','localEulerAngles.x',0,0.6),
    curve('LegL','localEulerAngles.x',[[0,0],[0.15,15],[0.6,0]]), hold('LegR','localEulerAngles.x',0,0.6),
    hold('Torso/Head','localEulerAngles.y',0,0.6)])




# The character controller's states: (state name, clip)
CHARACTER_STATES = [
    ("Character_Idle_01", "Idle01"),
    ("Character_Idle_02", "Idle02"),
    ("Character_Idle_03", "Idle03"),
    ("Character_Idle_04", "Idle04"),
    ("Walk", "Walk"),
    ("Run", "Run"),
    ("Tackle_Tackler", "TackleTackler"),
    ("Tackle_Victim", "TackleVictim"),
    ("Enemy_DrawAndShoot", "DrawAndShoot"),
    ("Reaction_Gunshot", "ReactionGunshot"),
    ("Enter_Car_Hurry", "EnterCarHurry"),
    ("Enter_Car_Normal", "EnterCarNormal"),
    ("Spectator_Idle_Camera", "SpectatorIdleCamera"),
    ("Spectator_Clapping", "SpectatorClapping"),
    ("Spectator_Waving", "SpectatorWaving"),
    ("Pushed_Reaction", "PushedReaction"),
]


def write_all():
    for clip_name, clip_value in clips.items():
        write_resource_data("Animations/Characters/" + clip_name, clip_value)
    states = [{"name": state, "clip": "Animations/Characters/" + clip_name} for state, clip_name in CHARACTER_STATES]
    character = {"layers": [{"name": "Base Layer", "defaultState": "Character_Idle_01", "states": states}]}
    write_resource_data("Animations/Characters/Character", character)
    # The car: the door stands open until ShutDoor swings it closed; the end of that clip declares the win.
    door_open = clip(1.0, True, [hold("Door", "localEulerAngles.y", -75, 1.0)])
    write_resource_data("Animations/Characters/CarDoorOpen", door_open)
    door_keys = [[0, -75], [0.45, 0], [0.5, 3], [0.6, 0]]
    door_shut = clip(0.6, False, [curve("Door", "localEulerAngles.y", door_keys)], events=[{"time": 0.6, "function": "LevelComplete"}])
    write_resource_data("Animations/Characters/CarShutDoor", door_shut)
    car_states = [
        {"name": "Open", "clip": "Animations/Characters/CarDoorOpen"},
        {"name": "ShutDoor", "clip": "Animations/Characters/CarShutDoor", "loop": False},
    ]
    write_resource_data("Animations/Characters/Car", {"layers": [{"name": "Base Layer", "defaultState": "Open", "states": car_states}]})
