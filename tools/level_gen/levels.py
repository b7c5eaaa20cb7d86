import json, os
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
S=ROOT+'/assets/scenes'; SOL=ROOT+'/assets/solutions'
os.makedirs(SOL, exist_ok=True)
def base(name):
    # the root chunk and its end point, as the level assembly's placeholder made them
    return [{"id":"root","name":name,"components":[{"type":"Chunk","fields":{"m_endPoint":[0,0,30]}}]},
            {"id":"end","name":"EndPoint","parent":"root","position":[0,0,30]},
            {"id":"ground","name":"Ground","parent":"root","position":[0,-0.1,15],"scale":[10,0.2,30],
             "components":[{"type":"MeshFilter","fields":{"mesh":"box"}},{"type":"MeshRenderer","fields":{"color":[0.42,0.45,0.4,1]}},
                           {"type":"BoxCollider","fields":{"size":[1,1,1]}}]},
            {"id":"road","name":"Road","parent":"root","position":[0,0.005,6],"scale":[2.2,0.01,12],
             "components":[{"type":"MeshFilter","fields":{"mesh":"box"}},{"type":"MeshRenderer","fields":{"color":[0.3,0.3,0.32,1]}}]},
            {"id":"carpet","name":"Carpet","parent":"root","position":[0,0.012,6],"scale":[1.0,0.01,10],
             "components":[{"type":"MeshFilter","fields":{"mesh":"box"}},{"type":"MeshRenderer","fields":{"color":[0.6,0.08,0.1,1]}}]}]
def inst(id_, tpl, pos, yaw=0, overrides=None, name=None):
    o={"id":id_,"template":tpl,"parent":"root","position":pos,"rotation":[0,yaw,0]}
    if name: o["name"]=name
    if overrides: o["overrides"]=overrides
    return o
def comp(component, fields, path=""): return {"path":path,"component":component,"fields":fields}
def level(name, actors, spectators, solution):
    objs=base(name)
    objs.append(inst("car","Prefabs/Props/Car",[0,0,11.0]))
    objs.append(inst("president","Prefabs/Characters/President",[0,0,1.0],overrides=[comp("President",{"m_car":{"ref":"car"}})]))
    for i,(x,z,yaw) in enumerate(spectators):
        objs.append(inst(f"spectator{i}","Prefabs/Characters/Spectator",[x,0,z],yaw,
                         overrides=[comp("Spectator",{"m_president":{"ref":"president"}})],name=f"Spectator {i}"))
    for a in actors:
        objs.append(a)
    with open(f'{S}/{name}.json','w') as f: json.dump({"objects":objs}, f, indent=1)
    with open(f'{SOL}/{name}.json','w') as f:
        for line in solution: f.write(json.dumps(line)+"\n")
def guard(id_, pos, yaw=0, armed=False):
    return inst(id_, "Prefabs/Characters/BodyguardArmed" if armed else "Prefabs/Characters/Bodyguard", pos, yaw, name=id_)
def enemy(id_, kind, pos, yaw, radius):
    return inst(id_, f"Prefabs/Characters/{kind}", pos, yaw, overrides=[comp(kind,{"m_radius":radius})], name=id_)
def sniper(pos): return inst("sniper","Prefabs/Characters/Sniper",pos,name="Sniper")
# The sniper's line runs from the tower to the President and sweeps towards the car as he walks,
# so a bodyguard standing in its path, ahead of the line, is met by it whatever the exact moment
# he arrives. The tower is low enough that the line passes the bodyguard's chest there.
SNIPER=[-4.5,2.4,12.0]
BLOCK=[(-2.2,0,4.0),(-2.25,0,7.0),(-2.3,0,9.8)]
# a drawn route: press on the bodyguard, drag through the points (one every 3 frames), release
def route(frame, start, points, release=True):
    out=[{"frame":frame,"pointer":"down","world":[start[0],1.0,start[2]]}]
    f=frame
    pts=[]
    # fill in-between points so that the finger moves in small steps
    prev=start
    for p in points:
        for k in range(1,5):
            t=k/4
            pts.append([prev[0]+(p[0]-prev[0])*t,0,prev[2]+(p[2]-prev[2])*t])
        prev=p
    for p in pts:
        f+=2; out.append({"frame":f,"pointer":"move","world":p})
    if release:
        f+=2; out.append({"frame":f,"pointer":"up","world":pts[-1]})
    return out, f
RUN_BUTTON=[540,260]  # the run control, bottom centre of the 1080 x 1920 screen
def run(frame): return [{"frame":frame,"pointer":"down","screen":RUN_BUTTON},{"frame":frame+2,"pointer":"up","screen":RUN_BUTTON}]
crowdL=[(-4.2,2.0,90),(-4.4,3.2,80),(-4.1,4.4,100),(-4.3,5.6,90),(-4.4,6.8,70),(-4.2,8.0,95)]
crowdR=[(4.3,1.5,-90),(4.4,9.0,-80),(4.2,10.2,-100)]

# 1: one gunman, one bodyguard behind him
r1,f=route(20,(4.5,0,3.5),[(4.2,0,5.2),(3.0,0,6.0)])
level("B03",[enemy("gunman","Gunman",[3.0,0,6.0],-90,3.0), guard("guard",[4.5,0,3.5])], crowdL+crowdR[1:], r1+run(f+20))
# 2: a thug on the left, a gunman on the right
r1,f=route(20,(-4.3,0,9.5),[(-4.0,0,8.5),(-3.5,0,7.0)])
r2,f=route(f+15,(4.5,0,3.5),[(4.2,0,5.2),(3.0,0,6.0)])
level("B04",[enemy("thug","Thug",[-3.5,0,7.0],90,3.8), enemy("gunman","Gunman",[3.0,0,6.0],-90,3.0),
             guard("guardA",[-4.3,0,9.5]), guard("guardB",[4.5,0,3.5])],
      [(-4.4,2.0,90),(-4.2,3.3,80),(-4.4,4.6,100),(4.3,1.2,-90),(4.4,10.0,-80)], r1+r2+run(f+20))
# 3: two gunmen facing the road from both sides
r1,f=route(20,(4.5,0,3.0),[(4.0,0,4.5),(2.8,0,5.0)])
r2,f=route(f+15,(-4.5,0,5.5),[(-4.2,0,7.0),(-2.8,0,8.0)])
level("B05",[enemy("gunmanR","Gunman",[2.8,0,5.0],-90,3.0), enemy("gunmanL","Gunman",[-2.8,0,8.0],90,3.0),
             guard("guardR",[4.5,0,3.0]), guard("guardL",[-4.5,0,5.5])],
      [(-4.3,2.0,90),(-4.4,3.2,80),(4.4,8.0,-90),(4.3,9.4,-100),(-4.3,10.5,90)], r1+r2+run(f+20))
# 4: an armed bodyguard shoots a gunman he cannot reach in time; a thug to tackle
r1,f=route(20,(4.5,0,1.5),[(4.1,0,2.8),(3.55,0,4.4)])
r2,f=route(f+15,(-4.4,0,10.0),[(-4.0,0,9.0),(-3.5,0,7.5)])
level("B06",[enemy("gunman","Gunman",[2.8,0,7.0],-90,3.2), enemy("thug","Thug",[-3.5,0,7.5],90,3.8),
             guard("armed",[4.5,0,1.5],0,True), guard("guard",[-4.4,0,10.0])],
      [(-4.4,2.0,90),(-4.2,3.3,80),(-4.4,4.6,100),(4.4,9.6,-90),(4.2,10.8,-80)], r1+r2+run(f+20))
# 5: a sniper on a tower; a bodyguard must step into his line; a gunman too
r1,f=route(20,(-2.2,0,2.0),BLOCK)
r2,f=route(f+15,(4.5,0,3.5),[(4.2,0,5.2),(3.0,0,6.0)])
level("B01",[enemy("gunman","Gunman",[3.0,0,6.0],-90,3.0), guard("blocker",[-2.2,0,2.0]), guard("guard",[4.5,0,3.5]), sniper(SNIPER)],
      [(4.3,1.5,-90),(4.4,9.4,-80),(-4.3,1.5,90)], r1+r2+run(f+20))
# 6: a crowd lines the road close by; a thug would push through it
r1,f=route(20,(-4.4,0,3.0),[(-4.3,0,4.8),(-3.6,0,6.0)])
r2,f=route(f+15,(4.5,0,10.5),[(4.3,0,9.5),(3.0,0,8.5)])
crowd6=[(-1.7,3.5,90),(-1.7,4.7,90),(-1.7,5.9,90),(-1.7,7.1,90),(1.7,3.0,-90),(1.7,4.2,-90),(1.7,5.4,-90),(-4.3,9.5,90)]
level("B02",[enemy("thug","Thug",[-3.6,0,6.0],90,4.2), enemy("gunman","Gunman",[3.0,0,8.5],-90,3.0),
             guard("guardA",[-4.4,0,3.0]), guard("guardB",[4.5,0,10.5])], crowd6, r1+r2+run(f+20))
# 7: everything at once
r1,f=route(20,(-2.2,0,2.0),BLOCK)
r2,f=route(f+15,(4.5,0,1.5),[(4.1,0,2.8),(3.55,0,4.4)])
r3,f=route(f+15,(4.6,0,10.8),[(4.0,0,10.0),(2.8,0,9.5)])
r4,f=route(f+15,(-4.4,0,9.8),[(-4.2,0,9.0),(-3.6,0,8.0)])
level("QX01",[enemy("gunmanA","Gunman",[2.8,0,7.0],-90,3.2), enemy("gunmanB","Gunman",[2.8,0,9.5],-90,2.6),
              enemy("thug","Thug",[-3.6,0,8.0],90,3.8), sniper(SNIPER),
              guard("blocker",[-2.2,0,2.0]), guard("armed",[4.5,0,1.5],0,True), guard("guardB",[4.6,0,10.8]), guard("guardC",[-4.4,0,9.8])],
      [(4.3,1.0,-90),(-4.3,1.5,90)], r1+r2+r3+r4+run(f+20))
# Template: the first level's layout, as the pattern new chunks copy
r1,f=route(20,(4.5,0,3.5),[(4.2,0,5.2),(3.0,0,6.0)])
level("Template",[enemy("gunman","Gunman",[3.0,0,6.0],-90,3.0), guard("guard",[4.5,0,3.5])], crowdL, r1+run(f+20))
print("levels ok")
