import json, os
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
A=ROOT+'/assets/resources'
def W(path, obj):
    full=os.path.join(A, path); os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full,'w') as f: json.dump(obj, f, indent=1)
ENEMY, CHAR, RAG, IGNORE = 8, 9, 10, 2
STATE_NAMES=["Character_Idle_01","Character_Idle_02","Character_Idle_03","Character_Idle_04","Walk","Run","Tackle_Tackler","Tackle_Victim",
 "Enemy_DrawAndShoot","Reaction_Gunshot","Enter_Car_Hurry","Enter_Car_Normal","Spectator_Idle_Camera","Spectator_Clapping","Spectator_Waving","Pushed_Reaction"]
def mesh(id_, parent, prim, pos, scale, color, rot=None, active=True, name=None):
    o={"id":id_,"name":name or id_,"parent":parent,"position":pos,"scale":scale,
       "components":[{"type":"MeshFilter","fields":{"mesh":prim}},{"type":"MeshRenderer","fields":{"color":color}}]}
    if rot: o["rotation"]=rot
    if not active: o["active"]=False
    return o
def limb(id_, parent, pos, collider, body_mass, joint_to=None):
    comps=[collider, {"type":"Rigidbody","fields":{"isKinematic":True,"mass":body_mass,"angularDrag":0.5,"drag":0.1}}]
    if joint_to: comps.append({"type":"CharacterJoint","fields":{"connectedBody":{"ref":joint_to},"anchor":[0,0,0],"axis":[1,0,0],
        "lowTwistLimit":-30,"highTwistLimit":60,"swing1Limit":45,"swing2Limit":45}})
    return {"id":id_,"name":id_,"parent":parent,"layer":RAG,"position":pos,"components":comps}
def body(root, skin, shirt, trousers, extra_torso=None):
    """Torso (ragdoll body 0) with head and arms under it, legs under the root."""
    o=[]
    o.append(limb("Torso",root,[0,1.1,0],{"type":"BoxCollider","fields":{"size":[0.44,0.6,0.26]}},12))
    o.append(mesh("TorsoMesh","Torso","box",[0,0,0],[0.44,0.6,0.26],shirt,name="Mesh"))
    o.append(limb("Head","Torso",[0,0.48,0],{"type":"SphereCollider","fields":{"radius":0.15}},4,"Torso"))
    o.append(mesh("HeadMesh","Head","sphere",[0,0,0],[0.3,0.3,0.3],skin,name="Mesh"))
    o.append(mesh("Nose","Head","sphere",[0,0,0.14],[0.06,0.06,0.06],skin))
    for side,x in (("L",-0.29),("R",0.29)):
        o.append(limb("Arm"+side,"Torso",[x,0.24,0],{"type":"BoxCollider","fields":{"center":[0,-0.28,0],"size":[0.12,0.56,0.12]}},3,"Torso"))
        o.append(mesh("Arm"+side+"Mesh","Arm"+side,"box",[0,-0.28,0],[0.12,0.56,0.12],shirt,name="Mesh"))
        o.append(mesh("Hand"+side,"Arm"+side,"sphere",[0,-0.6,0],[0.11,0.11,0.11],skin,name="Hand"))
        o.append(limb("Leg"+side,root,[x*0.45,0.8,0],{"type":"BoxCollider","fields":{"center":[0,-0.4,0],"size":[0.16,0.8,0.16]}},5,"Torso"))
        o.append(mesh("Leg"+side+"Mesh","Leg"+side,"box",[0,-0.4,0],[0.16,0.8,0.16],trousers,name="Mesh"))
    return o
LIMB_REFS=[{"ref":i} for i in ("Torso","Head","ArmL","ArmR","LegL","LegR")]
def root_components(trigger, extra):
    return [{"type":"Rigidbody","fields":{"isKinematic":True,"useGravity":False,"mass":60}},
            {"type":"CapsuleCollider","fields":{"radius":0.3,"height":1.8,"center":[0,0.9,0],"isTrigger":trigger}},
            {"type":"Animator","fields":{"controller":"Animations/Characters/Character"}},
            {"type":"UIAnimator","id":"anim","fields":{"m_animStates":[{"animationName":n} for n in STATE_NAMES]}}] + extra
def gun(parent, id_="Gun"):
    return [{"id":id_,"name":"Gun","parent":parent,"layer":IGNORE,"position":[0,0.2,0.42],
             "components":[{"type":"BoxCollider","fields":{"size":[0.08,0.12,0.3]}},
                           {"type":"Rigidbody","fields":{"isKinematic":True,"mass":1}},
                           {"type":"Gun","fields":{"m_muzzle":{"ref":id_+"Muzzle"}}}]},
            mesh(id_+"Mesh",id_,"box",[0,0,0],[0.07,0.1,0.3],[0.1,0.1,0.12,1],name="Mesh"),
            {"id":id_+"Muzzle","name":"Muzzle","parent":id_,"layer":IGNORE,"position":[0,0,0.17]}]
def ring(id_, parent, color, size, active=True, pos=(0,0.03,0)):
    o={"id":id_,"name":id_,"parent":parent,"layer":IGNORE,"position":list(pos),
       "components":[{"type":"SpriteRenderer","fields":{"sprite":"builtin:ring","facing":"Up","size":[size,size],"color":color,"ringThickness":0.15}}]}
    if not active: o["active"]=False
    return o

def bodyguard(armed):
    shirt=[0.12,0.14,0.2,1]; skin=[0.93,0.76,0.62,1]
    fields={"m_rigidbodies":LIMB_REFS,"m_charAnim":{"ref":"anim"},"m_dragMask":1|(1<<ENEMY),"m_range":{"ref":"Range"},
            "m_runSpeed":5,"m_wieldGun":armed}
    if armed: fields["m_gun"]={"ref":"Gun"}
    root={"id":"root","name":"Bodyguard","layer":CHAR,"components":root_components(True,[
        {"type":"BoxCollider","fields":{"center":[0,0.9,0],"size":[0.9,1.8,0.9],"isTrigger":True}},
        {"type":"LineRenderer","fields":{"widthCurve":[[0,0.18],[1,0.18]],"startColor":[1,1,1,0.95],"endColor":[0.4,0.85,1,0.95]}},
        {"type":"Bodyguard","fields":fields}])}
    o=[root]+body("root",skin,shirt,[0.08,0.08,0.1,1])
    o.append(mesh("Tie","Torso","box",[0,0.05,0.135],[0.06,0.4,0.02],[0.7,0.1,0.1,1]))
    o.append(mesh("Shades","Head","box",[0,0.03,0.13],[0.24,0.05,0.05],[0.02,0.02,0.02,1]))
    o.append({"id":"Range","name":"Range","parent":"root","layer":IGNORE,"components":[
        {"type":"SphereCollider","fields":{"radius":2.5 if armed else 1.2,"isTrigger":True}},
        {"type":"Rigidbody","fields":{"isKinematic":True}},{"type":"BodyguardRange"}]})
    if armed:
        o+=gun("Torso")
        o.append(ring("RangeCircle","Range",[0.3,0.7,1,0.35],5.0))
    o.append(ring("Feet","root",[0.3,0.8,1,0.9],1.0))
    return {"objects":o}
W('Prefabs/Characters/Bodyguard.json', bodyguard(False))
W('Prefabs/Characters/BodyguardArmed.json', bodyguard(True))

def enemy(kind):
    shirt={"Gunman":[0.55,0.1,0.1,1],"Thug":[0.35,0.2,0.08,1]}[kind]
    fields={"m_rigidbodies":LIMB_REFS,"m_charAnim":{"ref":"anim"},"m_markerOutline":{"ref":"Outline"},"m_circleArea":{"ref":"Area"},
            "m_radius":3.0}
    if kind=="Gunman": fields.update({"m_gun":{"ref":"Gun"},"m_turnSpeed":5})
    else: fields.update({"m_runSpeed":7})
    o=[{"id":"root","name":kind,"layer":ENEMY,"components":root_components(True,[{"type":kind,"fields":fields}])}]
    o+=body("root",[0.85,0.68,0.55,1],shirt,[0.15,0.15,0.15,1])
    o.append(mesh("Balaclava","Head","sphere",[0,0.04,0],[0.31,0.2,0.31],[0.08,0.08,0.08,1]))
    if kind=="Thug": o.append(mesh("Cap","Head","cylinder",[0,0.13,0.02],[0.3,0.05,0.3],[0.2,0.3,0.15,1]))
    o.append({"id":"Outline","name":"Outline","parent":"root","active":False,"layer":IGNORE,"components":[
        {"type":"SpriteRenderer","fields":{"sprite":"builtin:ring","facing":"Up","size":[1.1,1.1],"color":[1,0.85,0.1,1],"ringThickness":0.3}}],
        "position":[0,0.04,0]})
    o.append(mesh("OutlineGlow","Outline","capsule",[0,0.9,0],[0.72,0.95,0.72],[1,0.85,0.1,0.35],name="Glow"))
    o.append({"id":"Area","name":"Area","parent":"root","layer":IGNORE,"components":[
        {"type":"SphereCollider","fields":{"radius":3.0,"isTrigger":True}},{"type":"Rigidbody","fields":{"isKinematic":True}},
        {"type":"EnemyRange","fields":{"m_circle":{"ref":"Circle"}}}]})
    o.append(ring("Circle","Area",[1,0.25,0.2,0.8],2/0.39,pos=(0,0.02,0)))
    if kind=="Gunman": o+=gun("Torso")
    return {"objects":o}
W('Prefabs/Characters/Gunman.json', enemy("Gunman"))
W('Prefabs/Characters/Thug.json', enemy("Thug"))

pres=[{"id":"root","name":"President","layer":CHAR,"components":root_components(True,[
    {"type":"President","fields":{"m_rigidbodies":LIMB_REFS,"m_charAnim":{"ref":"anim"},"m_walkSpeed":3,"m_runSpeed":6}}])}]
pres+=body("root",[0.95,0.8,0.68,1],[0.1,0.12,0.3,1],[0.1,0.12,0.3,1])
pres.append(mesh("Hair","Head","sphere",[0,0.07,-0.02],[0.31,0.18,0.31],[0.85,0.85,0.82,1]))
pres.append(mesh("Flag","Torso","box",[-0.12,0.18,0.135],[0.06,0.04,0.02],[0.9,0.1,0.1,1]))
pres.append(ring("Halo","root",[1,0.9,0.3,0.9],1.2))
W('Prefabs/Characters/President.json', {"objects":pres})

sn=[{"id":"root","name":"Sniper","components":[{"type":"LineRenderer","fields":{"widthCurve":[[0,0.05],[1,0.05]],
     "startColor":[1,0.1,0.1,0.9],"endColor":[1,0.1,0.1,0.6]}},
    {"type":"Sniper","fields":{"m_rayMask":1<<CHAR}}]},
    mesh("Tower","root","box",[0,-1.55,-0.3],[1.4,3.0,1.4],[0.45,0.42,0.4,1]),
    mesh("SniperBody","root","box",[0,0.05,-0.5],[0.45,0.3,0.9],[0.2,0.25,0.15,1],name="Body"),
    mesh("SniperHead","root","sphere",[0,0.2,0],[0.28,0.28,0.28],[0.15,0.18,0.12,1],name="Head"),
    mesh("Rifle","root","box",[0.1,0.15,0.4],[0.06,0.06,0.9],[0.05,0.05,0.05,1])]
W('Prefabs/Characters/Sniper.json', {"objects":sn})

# ---- spectator with look groups ----
def spectator():
    o=[{"id":"root","name":"Spectator","layer":CHAR,"components":root_components(False,[{"type":"Spectator","fields":{
        "m_rigidbodies":LIMB_REFS,"m_triggerArea":{"ref":"Area"},"m_camera":{"ref":"CameraProp"},"m_animator":{"ref":"anim"},
        "m_pushSpeed":5,
        **{f:{"ref":g} for f,g in [("m_beards","Beards"),("m_noses","Noses"),("m_eyebrows","Eyebrows"),("m_glasses","Glasses"),
           ("m_hair","HairStyles"),("m_hats","Hats"),("m_faceStyles","FaceStyles"),("m_accessories","Accessories"),
           ("m_maleTop","MaleTop"),("m_maleBottom","MaleBottom"),("m_femaleTop","FemaleTop"),("m_femaleBottom","FemaleBottom")]}}}])}]
    b=body("root",[0.9,0.74,0.6,1],[0.6,0.6,0.6,1],[0.3,0.3,0.3,1])
    # the body's own shirt and trouser meshes stay as the neutral base; look groups dress it
    o+=b
    o.append({"id":"Area","name":"Area","parent":"root","layer":IGNORE,"components":[{"type":"SphereCollider","fields":{"radius":0.45,"isTrigger":True}}]})
    o.append(mesh("CameraProp","Torso","box",[0,0.25,0.55],[0.22,0.16,0.12],[0.1,0.1,0.1,1],active=False))
    o.append(mesh("CameraLens","CameraProp","cylinder",[0,0,0.6],[0.5,0.4,0.5],[0.3,0.3,0.35,1],rot=[90,0,0],name="Lens"))
    def group(gid, parent, variants):
        o.append({"id":gid,"name":gid,"parent":parent})
        for i,(prim,pos,scale,color,*rest) in enumerate(variants):
            vid=f"{gid}{i}"
            # child 0 of the male top and bottom groups is the look's default, worn until replaced
            default=(i==0 and gid in ("MaleTop","MaleBottom"))
            o.append(mesh(vid,gid,prim,pos,scale,color,active=default,rot=(rest[0] if rest else None)))
    skin=[0.9,0.74,0.6,1]
    group("Noses","Head",[("sphere",[0,0,0.15],[0.06,0.06,0.06],skin),("box",[0,0,0.15],[0.05,0.07,0.05],skin),("sphere",[0,-0.01,0.15],[0.09,0.07,0.07],[0.85,0.6,0.5,1])])
    group("Eyebrows","Head",[("box",[0,0.07,0.14],[0.18,0.02,0.02],[0.2,0.12,0.05,1]),("box",[0,0.08,0.14],[0.2,0.035,0.02],[0.05,0.05,0.05,1])])
    group("Glasses","Head",[("box",[0,0.03,0.145],[0.22,0.05,0.03],[0.05,0.05,0.05,1]),("box",[0,0.03,0.145],[0.24,0.07,0.03],[0.8,0.2,0.2,1]),("cylinder",[0,0.03,0.145],[0.22,0.02,0.06],[0.9,0.8,0.2,1],[90,0,0])])
    group("HairStyles","Head",[("sphere",[0,0.07,-0.02],[0.32,0.2,0.32],[0.25,0.15,0.05,1]),("sphere",[0,0.05,-0.06],[0.34,0.34,0.3],[0.95,0.85,0.4,1]),
        ("box",[0,0.13,0],[0.28,0.06,0.28],[0.08,0.06,0.05,1]),("capsule",[0,0,-0.12],[0.3,0.35,0.2],[0.6,0.25,0.1,1])])
    group("Hats","Head",[("cylinder",[0,0.17,0],[0.34,0.08,0.34],[0.9,0.1,0.1,1]),("cylinder",[0,0.22,0],[0.24,0.14,0.24],[0.1,0.1,0.1,1]),("sphere",[0,0.12,0],[0.33,0.15,0.33],[0.1,0.4,0.9,1])])
    # face styles: each style holds its own sub-variants (ears / cheeks)
    o.append({"id":"FaceStyles","name":"FaceStyles","parent":"Head"})
    for i,(c1,c2) in enumerate([([0.9,0.74,0.6,1],[0.95,0.6,0.55,1]),([0.55,0.38,0.25,1],[0.45,0.3,0.2,1])]):
        fid=f"FaceStyle{i}"
        o.append({"id":fid,"name":fid,"parent":"FaceStyles","active":False})
        o.append(mesh(fid+"a",fid,"sphere",[-0.15,0,0],[0.05,0.08,0.05],c1,active=False))
        o.append(mesh(fid+"b",fid,"sphere",[0.08,-0.04,0.12],[0.06,0.04,0.03],c2,active=False))
    group("Accessories","Torso",[("box",[0,0.1,0.14],[0.1,0.1,0.02],[0.9,0.9,0.1,1]),("cylinder",[0.2,-0.05,0],[0.3,0.02,0.3],[0.4,0.2,0.1,1],[0,0,90])])
    group("Beards","Head",[("box",[0,-0.1,0.11],[0.2,0.08,0.06],[0.3,0.2,0.1,1]),("box",[0,-0.03,0.145],[0.12,0.025,0.02],[0.15,0.1,0.05,1])])
    group("MaleTop","Torso",[("box",[0,0,0],[0.46,0.62,0.28],[0.6,0.6,0.6,1]),("box",[0,0,0],[0.47,0.62,0.29],[0.2,0.4,0.8,1]),("box",[0,0.05,0],[0.5,0.55,0.32],[0.15,0.55,0.2,1]),("capsule",[0,0,0],[0.48,0.34,0.3],[0.8,0.5,0.1,1])])
    group("MaleBottom","root",[("box",[0,0.45,0],[0.4,0.15,0.2],[0.3,0.3,0.3,1]),("box",[0,0.5,0],[0.42,0.25,0.22],[0.1,0.15,0.4,1]),("box",[0,0.45,0],[0.42,0.2,0.22],[0.4,0.3,0.2,1])])
    group("FemaleTop","Torso",[("box",[0,0,0],[0.44,0.6,0.28],[0.85,0.3,0.5,1]),("capsule",[0,0,0],[0.46,0.33,0.3],[0.9,0.9,0.9,1]),("box",[0,0,0],[0.45,0.62,0.3],[0.5,0.2,0.7,1])])
    group("FemaleBottom","root",[("cylinder",[0,0.6,0],[0.5,0.3,0.4],[0.7,0.1,0.3,1]),("cylinder",[0,0.5,0],[0.55,0.4,0.45],[0.1,0.1,0.12,1]),("box",[0,0.5,0],[0.42,0.2,0.22],[0.2,0.5,0.8,1])])
    return {"objects":o}
W('Prefabs/Characters/Spectator.json', spectator())

car=[{"id":"root","name":"Car","components":[{"type":"Animator","fields":{"controller":"Animations/Characters/Car"}},
      {"type":"Car","fields":{"m_carSeat":{"ref":"Seat"}}}]},
     mesh("Body","root","box",[0,0.55,0],[4.2,0.7,1.9],[0.05,0.05,0.06,1]),
     mesh("Cabin","root","box",[-0.2,1.15,0],[2.4,0.55,1.7],[0.08,0.08,0.1,1]),
     mesh("Windows","root","box",[-0.2,1.17,0],[2.3,0.45,1.72],[0.35,0.45,0.55,1]),
     {"id":"Seat","name":"Seat","parent":"root","position":[0.2,0,-0.55]},
     {"id":"Door","name":"Door","parent":"root","position":[-0.55,0.75,-0.97]},
     mesh("DoorMesh","Door","box",[0.55,0,0],[1.1,0.95,0.06],[0.1,0.1,0.12,1],name="Mesh")]
for i,(x,z) in enumerate([(-1.4,-0.95),(1.4,-0.95),(-1.4,0.95),(1.4,0.95)]):
    car.append(mesh(f"Wheel{i}","root","cylinder",[x,0.35,z],[0.7,0.12,0.7],[0.02,0.02,0.02,1],rot=[90,0,0]))
car.append(mesh("FlagL","root","box",[1.9,1.0,-0.8],[0.02,0.3,0.02],[0.7,0.7,0.7,1]))
car.append(mesh("FlagLCloth","root","box",[1.98,1.1,-0.8],[0.15,0.1,0.01],[0.9,0.1,0.1,1]))
W('Prefabs/Props/Car.json', {"objects":car})
W('Prefabs/Props/Gun.json', {"objects":[{"id":"Gun","name":"Gun","layer":IGNORE,"components":[
    {"type":"BoxCollider","fields":{"size":[0.08,0.12,0.3]}},{"type":"Rigidbody","fields":{"isKinematic":True,"mass":1}},
    {"type":"Gun","fields":{"m_muzzle":{"ref":"GunMuzzle"}}}]},
    mesh("GunMesh","Gun","box",[0,0,0],[0.07,0.1,0.3],[0.1,0.1,0.12,1],name="Mesh"),
    {"id":"GunMuzzle","name":"Muzzle","parent":"Gun","layer":IGNORE,"position":[0,0,0.17]}]})
W('Materials/Route.json', {"type":"Material","fields":{"color":[1,1,1,1]}})
print("prefabs ok")
