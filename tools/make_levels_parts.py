"""Building blocks of the ride scenes: entity helpers, the motorcycle with its four models
and rider, the cameras, scenery props and the crash and victory templates."""
import json
import math
import os
import sys

BIKE_LAYER = 8
MAP_LAYER = 30
ALL_BUT_MAP = -1 & ~(1 << MAP_LAYER)


def ent(name, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), comps=(), children=(), tag=None,
        layer=None, active=True):
    e = {"name": name}
    if tag:
        e["tag"] = tag
    if layer is not None:
        e["layer"] = layer
    if not active:
        e["active"] = False
    t = {}
    if tuple(pos) != (0, 0, 0):
        t["position"] = [r4(v) for v in pos]
    if tuple(rot) != (0, 0, 0):
        t["rotation"] = [r4(v) for v in rot]
    if tuple(scale) != (1, 1, 1):
        t["scale"] = [r4(v) for v in scale]
    if t:
        e["transform"] = t
    if comps:
        e["components"] = list(comps)
    if children:
        e["children"] = list(children)
    return e


def r4(v):
    return round(float(v), 4)


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def rgb(r, g, b, a=1.0):
    return [r4(r), r4(g), r4(b), r4(a)]


# The made textures' mean colours (tools/texgen.py): a mesh wearing one as a detail map is
# tinted by its mean, so it shows the texture's colour on average.
sys.path.insert(0, os.path.dirname(__file__))
import texgen  # noqa: E402
TEXTURE_MEANS = texgen.mean_colours(os.path.join(os.path.dirname(__file__), "textures.txt"))

# Props' surfaces: the texture and its tiling on a primitive's faces (0..1 each).
WOOD_TEX = dict(texture="Textures/wood", textureTiling=[1, 1])
METAL_TEX = dict(texture="Textures/metal", textureTiling=[1, 1])


def textured(color, texture):
    """The colour of a mesh that wears `texture` ("Textures/wood") and would be `color`
    (a tint over the texture's own colour, white for the texture as made)."""
    m = TEXTURE_MEANS[texture.split("/")[-1]]
    return [r4(color[0] * m[0]), r4(color[1] * m[1]), r4(color[2] * m[2]), color[3]]


def mesh(primitive, color, **extra):
    if extra.get("texture", "").startswith("Textures/"):
        color = textured(color, extra["texture"])
        extra["detailTexture"] = True
    return comp("MeshRenderer", primitive=primitive, color=color, **extra)


def shape(name, primitive, pos, scale, color, rot=(0, 0, 0), **extra):
    """A visual-only piece."""
    return ent(name, pos, rot, scale, [mesh(primitive, color, **extra)])


def solid(name, pos, scale, color, rot=(0, 0, 0), tag=None, trigger=False, visible=True, **extra):
    """A box with a collider of the same size (the entity's scale sizes both)."""
    comps = []
    if visible:
        comps.append(mesh("cube", color, **extra))
    box = comp("BoxCollider")
    if trigger:
        box["fields"] = {"isTrigger": True}
    comps.append(box)
    return ent(name, pos, rot, scale, comps, tag=tag)


# ---------------------------------------------------------------- the motorcycle

WHEEL_RADIUS = 0.33
WHEELBASE = 1.44
WHEEL_Y = 0.43          # wheel collider height in the bike's frame (top of the travel)
SUSPENSION = 0.25
TOTAL_GEARS = 6
MAX_SPEED = 180.0


def gear_tables():
    """Torque factor curves per gear and the downshift table, from the wheel size.

    Engine rpm = (1000 + 10 x |front + rear rpm|) / (gear + 1); rolling at v m/s one wheel
    turns at v / (2 pi r) x 60 rpm. A gear shifts up above 5500 rpm and down below 1500.
    The factors keep the rear tyre just under its grip at low speed (0-100 km/h in about
    4 s) and leave enough pull in top gear to reach the speed cap."""
    per_ms = 2 * 60 / (2 * math.pi * WHEEL_RADIUS) * 10  # engine rpm per m/s, both wheels
    up = [(5500 * (g + 1) - 1000) / per_ms * 3.6 for g in range(TOTAL_GEARS)]
    down = [(1500 * (g + 1) - 1000) / per_ms * 3.6 for g in range(TOTAL_GEARS)]
    factors = [0.33, 0.32, 0.3, 0.27, 0.24, 0.22]
    curves = []
    for g in range(TOTAL_GEARS):
        lo = 0 if g == 0 else up[g - 1] * 0.8
        hi = MAX_SPEED + 20
        f = factors[g]
        # A broad plateau with a gentle fall-off at both ends: no step at a shift.
        curves.append([[0, f * (1.0 if g == 0 else 0.85)], [lo + 5, f], [hi, f * 0.9],
                       [hi + 40, 0]])
    speeds = [-1.0]
    for g in range(1, TOTAL_GEARS):
        # Between the speed where gear g runs out of revs downwards and the one of g + 1,
        # so a downshift from g + 1 lands in g.
        nxt = down[g + 1] if g + 1 < TOTAL_GEARS else down[g] + 12
        speeds.append(r4((down[g] + nxt) / 2))
    return curves, speeds


def wheel_collider(name, z):
    return ent(name, (0, WHEEL_Y, z), comps=[comp(
        "WheelCollider", radius=WHEEL_RADIUS, suspensionDistance=SUSPENSION, spring=32000,
        damper=3600, targetPosition=0.5, mass=18, rollingResistance=0.012,
        # Sport tyres: grip peaks early and stays high when sliding.
        forwardExtremumSlip=0.2, forwardExtremumValue=1.8, forwardAsymptoteSlip=0.6,
        forwardAsymptoteValue=1.4, sidewaysExtremumSlip=0.2, sidewaysExtremumValue=1.4,
        sidewaysAsymptoteSlip=0.5, sidewaysAsymptoteValue=1.1)], layer=BIKE_LAYER)


def visible_wheel(name, tyre, rim):
    # The controller sets this object's rotation; the tyre inside turns the cylinder's
    # axis onto the axle (x).
    return ent(name, (0, WHEEL_Y - 0.1, 0), children=[
        shape("Tyre", "cylinder", (0, 0, 0), (WHEEL_RADIUS * 2, 0.14, WHEEL_RADIUS * 2), tyre,
              rot=(0, 0, 90), smoothness=0.1),
        shape("Rim", "cylinder", (0, 0, 0), (WHEEL_RADIUS * 1.3, 0.16, WHEEL_RADIUS * 1.3), rim,
              rot=(0, 0, 90), smoothness=0.8),
        shape("Spoke", "cube", (0, 0, 0), (0.05, 0.5, 0.06), rgb(0.85, 0.85, 0.9)),
        shape("Spoke2", "cube", (0, 0, 0), (0.05, 0.06, 0.5), rgb(0.85, 0.85, 0.9)),
    ])


BIKE_LOOKS = [
    # name, body colour, accent, style
    ("bike1", rgb(0.85, 0.1, 0.1), rgb(0.95, 0.95, 0.95), "sport"),
    ("bike2", rgb(0.1, 0.35, 0.9), rgb(1.0, 0.8, 0.1), "naked"),
    ("bike3", rgb(0.15, 0.7, 0.2), rgb(0.1, 0.1, 0.1), "cross"),
    ("bike4", rgb(0.1, 0.1, 0.12), rgb(1.0, 0.45, 0.0), "chopper"),
]


def bike_model(name, body, accent, style, active):
    dark = rgb(0.12, 0.12, 0.14)
    metal = rgb(0.7, 0.72, 0.75)
    parts = [shape("Engine", "cube", (0, 0.5, 0.0), (0.3, 0.32, 0.45), metal, smoothness=0.7),
             shape("Exhaust", "cylinder", (0.2, 0.42, -0.45), (0.1, 0.35, 0.1), metal,
                   rot=(80, 0, 0), smoothness=0.9),
             shape("Seat", "cube", (0, 0.86, -0.3), (0.3, 0.08, 0.55), dark)]
    if style == "sport":
        parts += [shape("Fairing", "cube", (0, 0.82, 0.42), (0.38, 0.38, 0.55), body,
                        rot=(-20, 0, 0), smoothness=0.8),
                  shape("Tank", "cube", (0, 0.86, 0.08), (0.34, 0.22, 0.45), body, smoothness=0.8),
                  shape("Screen", "cube", (0, 1.05, 0.58), (0.3, 0.14, 0.03), rgb(0.6, 0.8, 1, 0.8),
                        rot=(-35, 0, 0)),
                  shape("Tail", "cube", (0, 0.92, -0.62), (0.26, 0.14, 0.32), body, rot=(15, 0, 0)),
                  shape("Stripe", "cube", (0, 0.98, 0.08), (0.08, 0.02, 0.46), accent)]
    elif style == "naked":
        parts += [shape("Tank", "sphere", (0, 0.88, 0.1), (0.36, 0.28, 0.55), body, smoothness=0.8),
                  shape("Headlight", "sphere", (0, 0.95, 0.68), (0.2, 0.2, 0.14), accent,
                        emission=rgb(0.6, 0.5, 0.2)),
                  shape("Frame", "cube", (0, 0.68, 0.05), (0.08, 0.08, 1.0), accent, rot=(-12, 0, 0)),
                  shape("Tail", "cube", (0, 0.9, -0.6), (0.22, 0.1, 0.3), body, rot=(10, 0, 0))]
    elif style == "cross":
        parts += [shape("Tank", "cube", (0, 0.9, 0.12), (0.3, 0.2, 0.4), body),
                  shape("FrontPlate", "cube", (0, 1.0, 0.62), (0.3, 0.28, 0.04), body,
                        rot=(-20, 0, 0)),
                  shape("Number", "cube", (0, 1.0, 0.645), (0.16, 0.16, 0.01), accent,
                        rot=(-20, 0, 0)),
                  shape("HighFender", "cube", (0, 0.98, -0.6), (0.22, 0.04, 0.6), body,
                        rot=(-15, 0, 0)),
                  shape("SideNumber", "cube", (0.16, 0.78, -0.35), (0.02, 0.18, 0.25), accent)]
    else:  # chopper
        parts += [shape("Tank", "sphere", (0, 0.82, 0.2), (0.34, 0.26, 0.6), body, smoothness=0.9),
                  shape("Forks", "cube", (0, 0.8, 0.72), (0.06, 0.06, 0.8), metal, rot=(55, 0, 0),
                        smoothness=0.9),
                  shape("Sissy", "cube", (0, 1.05, -0.6), (0.26, 0.45, 0.04), metal, rot=(-15, 0, 0)),
                  shape("Flame", "cube", (0.17, 0.82, 0.2), (0.01, 0.1, 0.4), accent),
                  shape("Flame2", "cube", (-0.17, 0.82, 0.2), (0.01, 0.1, 0.4), accent)]
    return ent(name, children=parts, active=active)


# The rider's looks that the shops sell: suits (character skins), helmet colours (unlocked
# by a video) and four wearables, shown by WearEquip and painted by RiderSkin from the stored
# choices. The first suit and helmet are the rider's own. Kept in step with the shops' cards
# (tools/make_shops_ui.py SUITS, HELMETS, WEARS).
SUIT_COLORS = [rgb(0.9, 0.9, 0.92), rgb(0.12, 0.31, 0.7), rgb(0.15, 0.15, 0.18), rgb(1.0, 0.48, 0.1)]
HELMET_COLORS = [rgb(0.95, 0.15, 0.1), rgb(1.0, 0.8, 0.1), rgb(0.15, 0.78, 0.29), rgb(0.54, 0.24, 0.94)]


def hidden(e):
    e["active"] = False
    return e


# The rider is a jointed body: the seventeen bones of the engine's humanoid skeleton (each an
# entity at its joint, unturned in the rest pose), each drawn by a capsule or box from its
# joint to the next. The animator poses it (rest pose plus a lean into the bend) and its IK
# puts the hands on the grips and the feet on the pegs; nothing else places a limb.
# Joint positions in the bike's frame (metres): a sport crouch over the tank.
RIDER_JOINTS = {
    "Hips": (0, 0.98, -0.24), "Spine": (0, 1.05, -0.22), "Chest": (0, 1.2, -0.1),
    "Neck": (0, 1.37, 0.13), "Head": (0, 1.46, 0.18),
    "LeftUpperArm": (-0.19, 1.32, 0.14), "RightUpperArm": (0.19, 1.32, 0.14),
    "LeftUpperLeg": (-0.11, 0.95, -0.22), "RightUpperLeg": (0.11, 0.95, -0.22),
}
UPPER_ARM, FOREARM, THIGH, SHIN = 0.31, 0.3, 0.42, 0.42
# Where the IK goals sit: the grips on the handlebar (in its frame) and the ankles over the
# pegs (in the bike's frame). The arms reach the grips with the bar turned to its full lock.
GRIP = (0.27, 0.05, 0.0)
ANKLE = (0.2, 0.48, -0.08)
# The lean pose at a full lean (Euler degrees per bone, the way the chassis rolls): the body
# hangs further into the bend than the bike, the neck and head turn back toward level.
RIDER_LEAN = [("Spine", (0, 0, 10)), ("Chest", (0, 0, 6)), ("Neck", (0, 0, -10)), ("Head", (0, 0, -8))]


def _norm(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def _add(a, b, k=1.0):
    return tuple(x + y * k for x, y in zip(a, b))


def _sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def _back(up):
    """The unit direction out of a torso's back, across `up` and toward the rear."""
    x, y, z = _norm(up)
    return _norm((0, z, -y))


def _euler_from_y(d):
    """Euler angles (x, y, z; z first, then x, then y) turning +y onto the direction d."""
    x, y, z = _norm(d)
    pitch = math.degrees(math.acos(max(-1.0, min(1.0, y))))  # about x: y toward z
    yaw = math.degrees(math.atan2(x, z)) if abs(x) + abs(z) > 1e-9 else 0.0
    return (pitch, yaw, 0.0)


def limb_mesh(name, offset, width, color, **extra):
    """A capsule from the bone's joint to the next joint at `offset` (bone-local)."""
    length = math.sqrt(sum(c * c for c in offset))
    mid = tuple(c / 2 for c in offset)
    return shape(name, "capsule", mid, (width, length / 2, width * 0.9), color, rot=_euler_from_y(offset), **extra)


def rider_joints():
    """Every joint of the rest pose, in the bike's frame."""
    j = dict(RIDER_JOINTS)
    for side, sx in (("Left", -1), ("Right", 1)):
        shoulder = j[f"{side}UpperArm"]
        elbow = _add(shoulder, _norm((0.5 * sx, -0.75, 0.45)), UPPER_ARM)  # elbows out and down
        j[f"{side}LowerArm"] = elbow
        j[f"{side}Hand"] = _add(elbow, _norm((0, -0.25, 1)), FOREARM)
        hip = j[f"{side}UpperLeg"]
        knee = _add(hip, _norm((0.35 * sx, -0.2, 1)), THIGH)
        j[f"{side}LowerLeg"] = knee
        j[f"{side}Foot"] = _add(knee, _norm((0, -1, -0.5)), SHIN)
    return j


def rider(path, grips=None, ankles=None):
    """The rider seated on the bike; `path` is its path from the scene's root. `grips` and
    `ankles` (left, right) are the paths of the hand and foot goals; without them the rider
    carries its own goals (the showroom)."""
    suit, helmet = SUIT_COLORS[0], HELMET_COLORS[0]
    skin = rgb(0.9, 0.7, 0.55)
    dark = rgb(0.1, 0.1, 0.12)
    glove = rgb(0.15, 0.15, 0.17)
    j = rider_joints()

    def off(bone, child):
        return _sub(j[child], j[bone])

    def bone(name, parent, meshes=(), children=()):
        return ent(name, _sub(j[name], j[parent]) if parent else j[name],
                   children=list(meshes) + list(children))

    head_at = j["Head"]
    b = f"{path}/Hips/Spine/Chest"
    wear_paths = {"Crest": f"{b}/Neck/Head/Crest", "Backpack": f"{b}/Backpack",
                  "Scarf": f"{b}/Neck/Scarf", "Pads": f"{b}/Pads"}
    head = bone("Head", "Neck", meshes=[
        shape("Helmet", "sphere", (0, 0.11, 0.03), (0.28, 0.3, 0.3), helmet, smoothness=0.9),
        shape("Visor", "cube", (0, 0.1, 0.17), (0.2, 0.09, 0.03), dark, smoothness=1.0),
        hidden(shape("Crest", "cube", (0, 0.28, 0.0), (0.08, 0.2, 0.42), rgb(1.0, 0.45, 0.0), smoothness=0.8)),
    ])
    neck = bone("Neck", "Chest", meshes=[
        limb_mesh("NeckMesh", off("Neck", "Head"), 0.11, skin),
        hidden(shape("Scarf", "cylinder", (0, 0.02, 0), (0.3, 0.05, 0.3), rgb(1.0, 0.3, 0.31))),
    ], children=[head])
    arms = []
    for side, sx in (("Left", -1), ("Right", 1)):
        s = side[0]
        hand = bone(f"{side}Hand", f"{side}LowerArm", meshes=[
            shape("Glove", "cube", (0, -0.02, 0.06), (0.09, 0.06, 0.12), glove)])
        lower = bone(f"{side}LowerArm", f"{side}UpperArm", meshes=[
            limb_mesh(f"Forearm{s}", off(f"{side}LowerArm", f"{side}Hand"), 0.09, suit)], children=[hand])
        arms.append(bone(f"{side}UpperArm", "Chest", meshes=[
            limb_mesh(f"Arm{s}", off(f"{side}UpperArm", f"{side}LowerArm"), 0.11, suit)], children=[lower]))
    chest_up = off("Chest", "Neck")
    chest = bone("Chest", "Spine", meshes=[
        shape("Torso", "capsule", tuple(c / 2 for c in chest_up), (0.36, 0.2, 0.24), suit, rot=_euler_from_y(chest_up)),
        hidden(shape("Backpack", "cube", _add(tuple(c / 2 for c in chest_up), _back(chest_up), 0.16),
                     (0.34, 0.4, 0.16), rgb(0.23, 0.49, 0.16), rot=_euler_from_y(chest_up))),
        hidden(ent("Pads", children=[
            shape("PadL", "sphere", (-0.2, 0.16, 0.22), (0.2, 0.13, 0.22), rgb(0.36, 0.4, 0.47), smoothness=0.7),
            shape("PadR", "sphere", (0.2, 0.16, 0.22), (0.2, 0.13, 0.22), rgb(0.36, 0.4, 0.47), smoothness=0.7)])),
    ], children=[neck] + arms)
    spine = bone("Spine", "Hips", meshes=[limb_mesh("Belly", off("Spine", "Chest"), 0.3, suit)], children=[chest])
    legs = []
    for side, sx in (("Left", -1), ("Right", 1)):
        s = side[0]
        foot = bone(f"{side}Foot", f"{side}LowerLeg", meshes=[
            shape("Boot", "cube", (0, -0.03, 0.07), (0.1, 0.09, 0.24), dark)])
        shin = bone(f"{side}LowerLeg", f"{side}UpperLeg", meshes=[
            limb_mesh(f"Shin{s}", off(f"{side}LowerLeg", f"{side}Foot"), 0.11, dark)], children=[foot])
        legs.append(bone(f"{side}UpperLeg", "Hips", meshes=[
            limb_mesh(f"Leg{s}", off(f"{side}UpperLeg", f"{side}LowerLeg"), 0.14, dark)], children=[shin]))
    hips = bone("Hips", None, meshes=[shape("Pelvis", "capsule", (0, -0.02, 0), (0.3, 0.1, 0.22), dark,
                                            rot=(0, 0, 90))], children=[spine] + legs)
    children = [hips]
    if grips is None or ankles is None:
        # The showroom: the goals ride with the rider, at the bike's grips and pegs.
        goals = [ent(f"Grip{k}", _add((sx * GRIP[0], GRIP[1], GRIP[2]), (0, 1.02, 0.55)))
                 for k, sx in (("L", -1), ("R", 1))]
        goals += [foot_goal(f"Foot{k}", sx) for k, sx in (("L", -1), ("R", 1))]
        children.append(ent("Goals", children=goals))
        grips = (f"{path}/Goals/GripL", f"{path}/Goals/GripR")
        ankles = (f"{path}/Goals/FootL", f"{path}/Goals/FootR")
    suit_parts = ["Hips/Spine/Chest/Torso", "Hips/Spine/Belly", "Hips/Spine/Chest/LeftUpperArm/ArmL",
                  "Hips/Spine/Chest/RightUpperArm/ArmR", "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/ForearmL",
                  "Hips/Spine/Chest/RightUpperArm/RightLowerArm/ForearmR"]
    looks = [
        comp("HumanoidAnimator", leanBones=[n for n, _ in RIDER_LEAN], leanAngles=[list(a) for _, a in RIDER_LEAN]),
        comp("EditorIK", enabledIK=True,
             leftHandIKGoal=grips[0], rightHandIKGoal=grips[1],
             leftFootIKGoal=ankles[0], rightFootIKGoal=ankles[1],
             leftHandPositionWeight=1, rightHandPositionWeight=1,
             leftFootPositionWeight=1, rightFootPositionWeight=1,
             leftHandRotationWeight=1, rightHandRotationWeight=1,
             leftFootRotationWeight=1, rightFootRotationWeight=1),
        comp("WearEquip", wears=[wear_paths[n] for n in ("Crest", "Backpack", "Scarf", "Pads")]),
        comp("RiderSkin", suit=[f"{path}/{n}:MeshRenderer" for n in suit_parts],
             suitColors=SUIT_COLORS, helmet=[f"{path}/Hips/Spine/Chest/Neck/Head/Helmet:MeshRenderer"],
             helmetColors=HELMET_COLORS),
    ]
    return ent("Rider", comps=looks, children=children)


def foot_goal(name, sx):
    """The ankle's goal over a footpeg; the peg is drawn below it."""
    return ent(name, (sx * ANKLE[0], ANKLE[1], ANKLE[2]), children=[
        shape("Peg", "cylinder", (sx * -0.01, -0.07, 0.03), (0.035, 0.07, 0.035), rgb(0.6, 0.6, 0.65),
              rot=(0, 0, 90), smoothness=0.8)])


def lamp_kit(path):
    """The bike's lamp kit (assets/Templates/BikeLamps.json: headlight, brake lamp, warning
    lamps and the key help) placed at `path`, its references rewritten to that place."""
    src = os.path.join(os.path.dirname(__file__), "..", "assets", "Templates", "BikeLamps.json")
    with open(src, encoding="utf-8") as f:
        kit = json.load(f)

    def moved(v):
        if isinstance(v, str) and v.startswith("BikeLamps/"):
            return path + v[len("BikeLamps"):]
        if isinstance(v, list):
            return [moved(x) for x in v]
        if isinstance(v, dict):
            return {k: moved(x) for k, x in v.items()}
        return v
    return moved(kit)


def motorcycle(level_name, start, heading, point_count):
    curves, speeds = gear_tables()
    front_z, rear_z = WHEELBASE / 2, -WHEELBASE / 2
    root = "Motorcycle"
    models = [bike_model(n, b, a, s, i == 0) for i, (n, b, a, s) in enumerate(BIKE_LOOKS)]
    # The visible wheels, bars and fender sit under the chassis too, so the crash hides the
    # whole bike; the controller places them in world space every frame.
    grips = (f"{root}/Chassis/Handlebar/GripL", f"{root}/Chassis/Handlebar/GripR")
    ankles = (f"{root}/Chassis/FootL", f"{root}/Chassis/FootR")
    ride_rider = rider(f"{root}/Chassis/Rider", grips, ankles)
    ride_rider["components"].append(comp("RiderLean", chassis=f"{root}/Chassis", fullLean=20))
    chassis_parts = models + [ride_rider, foot_goal("FootL", -1), foot_goal("FootR", 1)]
    gears = ent("Gears", children=[
        ent(f"Gear{g}", comps=[comp("TorqueCurve", curve=curves[g])]) for g in range(TOTAL_GEARS)])
    handlebar = ent("Handlebar", (0, 1.02, 0.55), children=[
        shape("Bar", "cylinder", (0, 0.05, 0.05), (0.05, 0.36, 0.05), rgb(0.15, 0.15, 0.15),
              rot=(0, 0, 90)),
        shape("Fork", "cube", (0, -0.3, 0.1), (0.06, 0.6, 0.06), rgb(0.75, 0.75, 0.78),
              rot=(-20, 0, 0), smoothness=0.9),
        ent("GripL", (-GRIP[0], GRIP[1], GRIP[2])), ent("GripR", GRIP)])
    fender = ent("Fender", (0, WHEEL_Y + 0.1, front_z), children=[
        shape("Mudguard", "cube", (0, 0.05, 0.0), (0.16, 0.04, 0.5), rgb(0.2, 0.2, 0.22))])
    controller = comp(
        "KestrelMotorcycleController",
        FrontWheelCollider=f"{root}/FrontWheelCollider:WheelCollider",
        RearWheelCollider=f"{root}/RearWheelCollider:WheelCollider",
        COM=f"{root}/COM",
        engineTorqueCurve=[f"{root}/Gears/Gear{g}:TorqueCurve" for g in range(TOTAL_GEARS)],
        gearSpeed=speeds, totalGears=TOTAL_GEARS, maxSpeed=MAX_SPEED,
        FrontWheelTransform=f"{root}/Chassis/FrontWheel",
        RearWheelTransform=f"{root}/Chassis/RearWheel", Fender=f"{root}/Chassis/Fender",
        SteeringHandlebar=f"{root}/Chassis/Handlebar", chassis=f"{root}/Chassis",
        # A steer lock that keeps the tyres within their grip: 28 degrees when standing,
        # under two degrees from 70 km/h on (the lock falls linearly in between).
        SteerAngle=28, highSpeedSteerAngle=1.8, highSpeedSteerAngleAtSpeed=70,
        chassisVerticalLean=4, chassisHorizontalLean=20,
        pointSayisi=point_count, meter="RideHud/Distance:Text", playercam="PlayerCam",
        diecam="DieCam", adamragdoll="Templates/adamragdoll", bike1Die="Templates/bike1Die",
        WheelSlipTemplate="Templates/WheelDust",
        kazaneffect="Victory",
        bike1=f"{root}/Chassis/bike1", bike2=f"{root}/Chassis/bike2",
        bike3=f"{root}/Chassis/bike3", bike4=f"{root}/Chassis/bike4")
    x, y, z = start
    return ent(root, (x, y + 0.02, z), (0, heading, 0), layer=BIKE_LAYER, comps=[
        comp("RigidBody", mass=200, drag=0.02, angularDrag=0.8),
        comp("BoxCollider", center=[0, 0.86, 0], size=[0.42, 0.5, 1.9]),
        controller,
        comp("MinimapMarker", color=rgb(1, 0.2, 0.2), size=16, height=62),
    ], children=[
        ent("COM", (0, 0.5, 0)),
        # What the chase camera follows: 2 m over the bike, so the camera (its height over
        # this point, its pitch ten times that) looks down past the bike at the road ahead.
        ent("CameraTarget", (0, 2.0, 0)),
        wheel_collider("FrontWheelCollider", front_z),
        wheel_collider("RearWheelCollider", rear_z),
        ent("Chassis", children=chassis_parts + [
            visible_wheel("FrontWheel", rgb(0.08, 0.08, 0.08), rgb(0.6, 0.6, 0.65)),
            visible_wheel("RearWheel", rgb(0.08, 0.08, 0.08), rgb(0.6, 0.6, 0.65)),
            handlebar, fender,
            # Lamps on the leaning chassis: the brake lamp follows the brake, L and G light
            # the headlight and the siren; the key help is drawn over the ride.
            lamp_kit(f"{root}/Chassis/BikeLamps")]),
        gears,
    ])


# ---------------------------------------------------------------- cameras and effects

def cameras(bike_path="Motorcycle", map_center=(0, 0), map_size=200):
    """The ride's cameras. The chase camera (`camSwitcher` on PlayerCam) follows the bike; C
    (`KestrelCameraSwitcher` on gameScenario) cycles the cameras tagged "MainCamera": the
    chase camera, then a high wide view (WideCam, drawn over it when enabled). The crash
    camera draws over both; the minimap over everything."""
    disabled_camera = {"type": "Camera", "enabled": False,
                       "fields": {"fieldOfView": 55, "farClip": 900, "cullingMask": ALL_BUT_MAP,
                                  "depth": 2}}
    return [
        # The control hub the chase camera reads its throttle from (keys on a computer).
        ent("gameScenario", comps=[comp("controlHub"), comp("keyboardControls"),
                                   comp("KestrelCameraSwitcher")]),
        ent("PlayerCam", (0, 3, -6), tag="MainCamera", comps=[
            comp("Camera", fieldOfView=60, farClip=900, cullingMask=ALL_BUT_MAP, depth=0),
            comp("camSwitcher", backCamera="PlayerCam:Camera", aroundCamera="AroundCam:Camera",
                 cameraTarget=f"{bike_path}/CameraTarget", dist=6.5, height=1.6)]),
        # The chase rig's second camera: kept off and hidden by it.
        ent("AroundCam", (0, 3, -6), active=False, comps=[
            comp("Camera", fieldOfView=60, farClip=900, cullingMask=ALL_BUT_MAP, depth=0)]),
        ent("WideCam", (0, 8, -12), tag="MainCamera", comps=[
            disabled_camera,
            comp("RideCamera", target=bike_path, distance=13, height=6.5, lookHeight=0.8,
                 followRate=3)]),
        ent("DieCam", (0, 6, -8), comps=[
            comp("Camera", fieldOfView=55, farClip=900, cullingMask=ALL_BUT_MAP, depth=3),
            comp("CrashCamera", target=bike_path, distance=9.0, height=5.0, orbitSpeed=18)]),
        ent("MapCam", (map_center[0], 120, map_center[1]), (90, 0, 0), comps=[
            comp("Camera", orthographic=True, orthographicSize=map_size / 2, nearClip=1,
                 farClip=300, clear="color", clearColor=rgb(0.08, 0.16, 0.1, 1),
                 cullingMask=1 << MAP_LAYER, depth=5, viewportPosition=[0.015, 0.62],
                 viewportSize=[0.2, 0.355]),
            # Square and scaled with the buttons at every window shape (game/ui/viewport_fit.h).
            comp("ViewportFit", anchor=[0, 1], pivot=[0, 1], offset=[29, -27], size=[384, 384])]),
    ]


def particles(**fields):
    """An engine ParticleSystem; curves are [[life 0..1, value], ...]."""
    return comp("ParticleSystem", **fields)


def victory_effect():
    """Four fountains of confetti circling up round the bike (VictoryEffect turns them), each
    leaving a trail in the world, with a gold shimmer at the centre."""
    colours = [rgb(1, 0.85, 0.1), rgb(1, 0.3, 0.3), rgb(0.3, 0.8, 1), rgb(0.5, 1, 0.4)]
    fountains = []
    for i, c in enumerate(colours):
        fountains.append(ent(f"Fountain{i}", (0, 1, 0), comps=[particles(
            rate=45, maxParticles=160, seed=10 + i, lifetime=1.6, lifetimeRandom=0.4,
            startSize=0.32, sizeRandom=0.4, startSpeed=4.5, speedRandom=0.5, spread=25,
            gravity=0.45, drag=0.6, colorStart=c, colorEnd=rgb(1, 1, 1, 0),
            colorOverLife=[[0, 0], [0.6, 0.2], [1, 1]], sizeOverLife=[[0, 0.6], [0.2, 1], [1, 0.5]],
            blend="additive", stretch=0.05)]))
    shimmer = ent("Shimmer", (0, 0.6, 0), comps=[particles(
        rate=30, maxParticles=120, seed=20, lifetime=1.2, lifetimeRandom=0.3, startSize=0.2,
        sizeRandom=0.5, startSpeed=2.5, speedRandom=0.6, spread=70, box=[1.6, 0.2, 1.6],
        gravity=-0.1, drag=1.0, colorStart=rgb(1, 0.9, 0.45), colorEnd=rgb(1, 0.6, 0.1, 0),
        blend="additive")])
    return ent("Victory", comps=[comp("VictoryEffect", target="Motorcycle")],
               children=fountains + [shimmer], active=True)


def crash_effect():
    """Sparks and dust burst where the bike crashes (CrashEffect fires them)."""
    sparks = ent("Sparks", comps=[particles(
        emitting=False, rate=0, maxParticles=200, seed=31, lifetime=1.0, lifetimeRandom=0.6,
        startSize=0.11, sizeRandom=0.3, startSpeed=10, speedRandom=0.7, spread=75,
        gravity=1.0, drag=0.8, colorStart=rgb(1, 0.95, 0.6), colorEnd=rgb(1, 0.35, 0.05, 0),
        colorOverLife=[[0, 0], [0.5, 0.6], [1, 1]], blend="additive", stretch=0.045)])
    dust = ent("Dust", comps=[particles(
        emitting=False, rate=0, maxParticles=80, seed=32, lifetime=2.4, lifetimeRandom=0.4,
        startSize=1.2, sizeRandom=0.4, startSpeed=3.5, speedRandom=0.7, spread=80,
        box=[1.2, 0.3, 1.6], gravity=-0.02, drag=1.4,
        colorStart=rgb(0.62, 0.56, 0.47, 0.75), colorEnd=rgb(0.7, 0.66, 0.6, 0),
        sizeOverLife=[[0, 0.5], [0.3, 1.3], [1, 2.4]])])
    return ent("CrashEffect", comps=[comp("CrashEffect", target="Motorcycle", sparkCount=140,
                                          sparks="CrashEffect/Sparks:ParticleSystem",
                                          dust="CrashEffect/Dust:ParticleSystem")],
               children=[sparks, dust])


def ragdoll_template():
    """The rider thrown off: a torso, head and four limbs as bodies linked to the torso."""
    suit = rgb(0.9, 0.9, 0.92)
    dark = rgb(0.1, 0.1, 0.12)
    helmet = rgb(0.95, 0.15, 0.1)
    root = "adamragdoll"

    def piece(name, pos, size, color, prim, vel, link=None, rest=0.3):
        comps = [mesh(prim, color), comp("BoxCollider"),
                 comp("RigidBody", mass=8 if link else 30, angularDrag=0.5, drag=0.1,
                      velocity=vel, angularVelocity=[1.5, 0.5, 2.0])]
        if link:
            comps.append(comp("RagdollLink", target=f"{root}/{link}:RigidBody",
                              maxDistance=rest))
        return ent(name, pos, scale=size, comps=comps)

    return ent(root, children=[
        piece("Torso", (0, 1.6, 0), (0.36, 0.55, 0.26), suit, "cube", [0.5, 3.5, 5.0]),
        piece("Head", (0, 2.05, 0.05), (0.28, 0.3, 0.3), helmet, "sphere", [0.3, 4, 5.5], "Torso",
              0.45),
        piece("ArmL", (-0.35, 1.7, 0), (0.11, 0.45, 0.11), suit, "cube", [-1.5, 4, 5], "Torso", 0.45),
        piece("ArmR", (0.35, 1.7, 0), (0.11, 0.45, 0.11), suit, "cube", [1.5, 4, 5], "Torso", 0.45),
        piece("LegL", (-0.14, 1.05, 0), (0.14, 0.55, 0.14), dark, "cube", [-0.8, 3, 4], "Torso", 0.55),
        piece("LegR", (0.14, 1.05, 0), (0.14, 0.55, 0.14), dark, "cube", [0.8, 3, 4], "Torso", 0.55),
    ])


def wheel_dust_template():
    """The wheel-slip effect hung under each wheel: dust thrown back with the speed, tyre
    smoke with the slip (WheelSlipEffect sets their rates; none at rest)."""
    dust = ent("Dust", comps=[particles(
        rate=0, maxParticles=160, seed=41, lifetime=1.4, lifetimeRandom=0.4, startSize=0.8,
        sizeRandom=0.5, startSpeed=2.2, speedRandom=0.6, direction=[0, 0.6, -1], spread=40,
        box=[0.3, 0.05, 0.2], gravity=-0.03, drag=1.6,
        colorStart=rgb(0.7, 0.62, 0.5, 0.6), colorEnd=rgb(0.74, 0.7, 0.62, 0),
        sizeOverLife=[[0, 0.5], [1, 3.4]])])
    smoke = ent("Smoke", comps=[particles(
        rate=0, maxParticles=160, seed=42, lifetime=1.8, lifetimeRandom=0.3, startSize=0.5,
        sizeRandom=0.4, startSpeed=1.0, speedRandom=0.5, direction=[0, 1, -0.6], spread=40,
        box=[0.3, 0.05, 0.3], gravity=-0.06, drag=1.2,
        colorStart=rgb(0.9, 0.9, 0.9, 0.5), colorEnd=rgb(0.8, 0.8, 0.82, 0),
        sizeOverLife=[[0, 0.6], [1, 3.2]])])
    return ent("WheelDust", comps=[comp("WheelSlipEffect", dust="WheelDust/Dust:ParticleSystem",
                                        smoke="WheelDust/Smoke:ParticleSystem")],
               children=[dust, smoke])


def wreck_template():
    """The bike in pieces: frame, tank, two wheels and the bars, flung apart."""
    red = rgb(0.85, 0.1, 0.1)
    tyre = rgb(0.08, 0.08, 0.08)
    metal = rgb(0.7, 0.72, 0.75)

    def piece(name, pos, size, color, prim, vel, spin, rot=(0, 0, 0)):
        return ent(name, pos, rot, size, [
            mesh(prim, color), comp("BoxCollider"),
            comp("RigidBody", mass=15, drag=0.05, angularDrag=0.3, velocity=vel,
                 angularVelocity=spin)])

    return ent("bike1Die", children=[
        piece("Frame", (0, 1.3, 0), (0.3, 0.35, 1.1), metal, "cube", [0, 3, 3], [2, 0, 1]),
        piece("Tank", (0.2, 1.8, 0.2), (0.34, 0.22, 0.45), red, "cube", [2.5, 4.5, 4], [3, 2, 0]),
        piece("FrontWheel", (0, 1.2, 0.9), (0.66, 0.14, 0.66), tyre, "cylinder", [-1, 3, 6],
              [0, 6, 4], rot=(0, 0, 90)),
        piece("RearWheel", (0, 1.2, -0.9), (0.66, 0.14, 0.66), tyre, "cylinder", [1.5, 2.5, 1],
              [5, 0, 3], rot=(0, 0, 90)),
        piece("Bars", (0, 2.0, 0.6), (0.6, 0.06, 0.06), metal, "cube", [-2, 5, 3], [4, 4, 0]),
        piece("Seat", (0, 1.9, -0.4), (0.3, 0.08, 0.5), rgb(0.12, 0.12, 0.14), "cube",
              [0.5, 5, 2], [1, 3, 2]),
    ])


# ---------------------------------------------------------------- scenery

def tree(name, x, y, z, size, shade):
    green = rgb(0.16 + 0.1 * shade, 0.45 + 0.15 * shade, 0.15)
    return ent(name, (x, y, z), scale=(size, size, size), comps=[
        comp("BoxCollider", center=[0, 1.2, 0], size=[0.4, 2.4, 0.4])], children=[
        shape("Trunk", "cylinder", (0, 1.0, 0), (0.35, 1.0, 0.35), rgb(0.62, 0.48, 0.36), **WOOD_TEX),
        shape("Crown", "sphere", (0, 2.7, 0), (2.2, 2.4, 2.2), green, smoothness=0.05),
        shape("Crown2", "sphere", (0.3, 3.6, 0.1), (1.5, 1.6, 1.5),
              rgb(green[0] + 0.05, green[1] + 0.08, green[2]), smoothness=0.05),
    ])


def pine(name, x, y, z, size):
    return ent(name, (x, y, z), scale=(size, size, size), comps=[
        comp("BoxCollider", center=[0, 1.0, 0], size=[0.35, 2.0, 0.35])], children=[
        shape("Trunk", "cylinder", (0, 0.8, 0), (0.3, 0.8, 0.3), rgb(0.38, 0.25, 0.13)),
        shape("Low", "cylinder", (0, 2.0, 0), (2.4, 0.9, 2.4), rgb(0.1, 0.38, 0.18)),
        shape("Mid", "cylinder", (0, 3.2, 0), (1.7, 0.8, 1.7), rgb(0.12, 0.42, 0.2)),
        shape("Top", "cylinder", (0, 4.2, 0), (0.9, 0.7, 0.9), rgb(0.14, 0.46, 0.22)),
    ])


def lamp(name, x, y, z, heading, light=False):
    comps_head = [mesh("cube", rgb(1, 0.95, 0.7), emission=rgb(1, 0.85, 0.45), emissionIntensity=1.4)]
    head = ent("Lamp", (0, 4.6, 0.7), scale=(0.35, 0.15, 0.6), comps=comps_head)
    children = [shape("Pole", "cylinder", (0, 2.3, 0), (0.14, 2.3, 0.14), rgb(0.45, 0.47, 0.5),
                      smoothness=0.7, **METAL_TEX),
                shape("Arm", "cube", (0, 4.65, 0.35), (0.08, 0.08, 0.8), rgb(0.45, 0.47, 0.5), **METAL_TEX),
                head]
    if light:
        children.append(ent("Glow", (0, 4.3, 0.7), comps=[
            comp("Light", type="point", color=rgb(1, 0.85, 0.55), intensity=1.2, range=14)]))
    return ent(name, (x, y, z), (0, heading, 0), children=children,
               comps=[comp("BoxCollider", center=[0, 2.3, 0], size=[0.2, 4.6, 0.2])])


def fence(name, x, y, z, heading, length, color):
    posts = []
    n = max(2, int(length / 2.5) + 1)
    for i in range(n):
        t = -length / 2 + length * i / (n - 1)
        posts.append(shape(f"Post{i}", "cube", (0, 0.5, t), (0.12, 1.0, 0.12), rgb(1, 1, 1), **WOOD_TEX))
    rails = [shape("Rail", "cube", (0, 0.8, 0), (0.06, 0.14, length), color, **WOOD_TEX),
             shape("Rail2", "cube", (0, 0.4, 0), (0.06, 0.14, length), rgb(1, 1, 1), **WOOD_TEX)]
    return ent(name, (x, y, z), (0, heading, 0), children=posts + rails,
               comps=[comp("BoxCollider", center=[0, 0.5, 0], size=[0.15, 1.0, length])])


# ---------------------------------------------------------------- themes
# The look of a level: sky, fog, ambient, the sun (or the moon), the ground beside the road,
# the terrain that runs out to the horizon, and whether the bike's headlight burns. Looks
# only: the course, its props and colliders come from the level itself.
THEMES = {
    "countryside": dict(
        skyTop=rgb(0.2, 0.45, 0.85), skyHorizon=rgb(0.78, 0.87, 0.96), skyBottom=rgb(0.45, 0.55, 0.45),
        ambient=rgb(0.42, 0.46, 0.52), fogColor=rgb(0.76, 0.85, 0.94), fogStart=90, fogEnd=520,
        sunColor=rgb(1, 0.96, 0.88), sunIntensity=1.15, sunAngles=(48, 35, 0),
        ground=rgb(0.32, 0.6, 0.25), terrain=rgb(0.3, 0.55, 0.24), headlight=False,
        groundTexture="Textures/grass", groundTint=rgb(1, 1, 1),),
    "coast": dict(
        skyTop=rgb(0.22, 0.2, 0.5), skyHorizon=rgb(1.0, 0.58, 0.32), skyBottom=rgb(0.15, 0.35, 0.55),
        ambient=rgb(0.45, 0.36, 0.4), fogColor=rgb(0.95, 0.6, 0.45), fogStart=70, fogEnd=480,
        sunColor=rgb(1.0, 0.62, 0.35), sunIntensity=1.0, sunAngles=(14, 250, 0),
        ground=rgb(0.8, 0.72, 0.52), terrain=rgb(0.12, 0.35, 0.55), headlight=False,
        groundTexture="Textures/sand", groundTint=rgb(1, 0.97, 0.92),),
    "desert": dict(
        skyTop=rgb(0.3, 0.55, 0.9), skyHorizon=rgb(0.96, 0.88, 0.72), skyBottom=rgb(0.8, 0.65, 0.45),
        ambient=rgb(0.55, 0.48, 0.4), fogColor=rgb(0.93, 0.84, 0.68), fogStart=60, fogEnd=450,
        sunColor=rgb(1.0, 0.93, 0.8), sunIntensity=1.3, sunAngles=(62, 120, 0),
        ground=rgb(0.85, 0.7, 0.45), terrain=rgb(0.82, 0.66, 0.42), headlight=False,
        groundTexture="Textures/sand", groundTint=rgb(1, 0.9, 0.78),),
    "city": dict(
        skyTop=rgb(0.02, 0.03, 0.09), skyHorizon=rgb(0.12, 0.12, 0.25), skyBottom=rgb(0.05, 0.05, 0.08),
        ambient=rgb(0.16, 0.17, 0.26), fogColor=rgb(0.08, 0.09, 0.17), fogStart=40, fogEnd=360,
        sunColor=rgb(0.55, 0.62, 0.9), sunIntensity=0.35, sunAngles=(55, 300, 0),
        ground=rgb(0.28, 0.29, 0.32), terrain=rgb(0.12, 0.12, 0.15), headlight=True,
        groundTexture="Textures/concrete", groundTint=rgb(0.75, 0.75, 0.8),),
}
# Levels 1-3 in the countryside by day, 4-5 on the coast at sunset, 6-7 in the desert, 8-10 in
# the city at night; the free ride in the countryside.
LEVEL_THEMES = {1: "countryside", 2: "countryside", 3: "countryside", 4: "coast", 5: "coast",
                6: "desert", 7: "desert", 8: "city", 9: "city", 10: "city"}


def sun(theme="countryside"):
    t = THEMES[theme]
    return ent("Sun", (0, 50, 0), t["sunAngles"], comps=[
        comp("Light", type="directional", color=t["sunColor"], intensity=t["sunIntensity"],
             shadows=True, shadowStrength=0.7)])


def render_settings(theme="countryside"):
    t = THEMES[theme]
    return comp("RenderSettings", skyTop=t["skyTop"], skyHorizon=t["skyHorizon"],
                skyBottom=t["skyBottom"], ambient=t["ambient"], fog=True, fogColor=t["fogColor"],
                fogStart=t["fogStart"], fogEnd=t["fogEnd"])


def headlight():
    # The bike's lamp: a spot light on the front of the chassis, looking down the road.
    return ent("Headlight", (0, 1.05, 0.8), (8, 0, 0), comps=[
        comp("Light", type="spot", color=rgb(1, 0.95, 0.82), intensity=2.2, range=38,
             spotAngle=50)])


def ride_hud():
    # The controller's own distance counter text. The ride display (GamePanel) shows the
    # distance with its unit from the first metre, so this one stays hidden.
    return ent("RideHud", active=False, comps=[comp("Canvas", sortOrder=-1), comp("UiRect")], children=[
        ent("Distance", comps=[
            comp("UiRect", anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1],
                 anchoredPosition=[0, -24], sizeDelta=[260, 70]),
            comp("Text", text="0", fontSize=54, bold=True, color=rgb(1, 1, 1),
                 raycastTarget=False)]),
        ent("DistanceLabel", comps=[
            comp("UiRect", anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1],
                 anchoredPosition=[0, -92], sizeDelta=[260, 30]),
            comp("Text", text="距离", fontSize=24, color=rgb(1, 1, 1, 0.85), raycastTarget=False),
            comp("LanguageTextComponent", ChineseText="距离", EnglishText="DISTANCE")]),
    ])
