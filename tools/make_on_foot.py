#!/usr/bin/env python3
"""Writes the on-foot mode's assets, in the look of docs/ui-style.md:

- assets/Scenes/OnFootScene.json: a test course (a slope the runner can climb, one too steep
  for it, a stair of low steps, crates to jump onto), the runner with three outfits, the
  keyboard walker, the camera pivot the aiming stick turns, and the on-screen controls
  (a floating movement stick, a fixed aiming stick, the jump button, home, gun shop, outfit
  and walker buttons);
- assets/Animators/Runner.anim.json: the runner's standing, running and jumping poses;
- assets/UI/GunShopPanel.json: the gun shop.

Run from the repository root: python3 tools/make_on_foot.py"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_levels_parts import comp, ent, r4, rgb, shape, solid, sun, render_settings, tree  # noqa: E402
from make_levels_ui import image, node, rect, stretch  # noqa: E402
from make_menus_ui import GOLD, INK_SOFT, MIDDLE_LEFT, close_button, label, panel_root, pill, title  # noqa: E402
from make_shops_ui import coin_counter  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CLOUD, INK, EDGE = "#ffffff", "#1b2a4a", 60

# The runner's jump: vertical speed falling evenly from 1 to -1.2 (x JumpHeigh 5 m/s) over
# the jump's 0.8 s, a parabola 0.91 m high and 3.6 m long at the runner's 5 m/s.
JUMP_CURVE = [[0, 1, -2.2, -2.2], [1, -1.2, -2.2, -2.2]]

# The guns: English and Chinese names, price in coins, damage, accuracy, fire rate,
# portability, bullets (0..1).
GUNS = [("Pistol", "手枪", 0, 0.35, 0.6, 0.55, 0.95, 0.3, "gun_pistol"),
        ("Rifle", "步枪", 1200, 0.7, 0.75, 0.65, 0.45, 0.6, "gun_rifle"),
        ("Shotgun", "霰弹枪", 1800, 0.9, 0.35, 0.3, 0.5, 0.2, "gun_shotgun"),
        ("Sniper", "狙击枪", 3000, 1.0, 0.95, 0.15, 0.25, 0.1, "gun_sniper")]
BARS = [("damageBar", "伤害", "Damage"), ("accuracyBar", "精准", "Accuracy"), ("fireRateBar", "射速", "Fire rate"),
        ("portablityBar", "便携", "Portability"), ("bulletsBar", "弹量", "Bullets")]


# ---------------------------------------------------------------- the course

def ramp(name, x, z0, degrees, length, width, colour, thickness=0.6):
    """A slab rising toward +z from the ground at (x, 0, z0), `length` along its slope, with
    a block of the same height behind its top to stand on."""
    a = math.radians(degrees)
    cy = -math.cos(a) * thickness / 2 + math.sin(a) * length / 2
    cz = z0 + math.sin(a) * thickness / 2 + math.cos(a) * length / 2
    top, end = math.sin(a) * length, z0 + math.cos(a) * length
    return [solid(name, (x, cy, cz), (width, thickness, length), colour, rot=(-degrees, 0, 0), smoothness=0.1),
            solid(name + "Top", (x, top / 2, end + 3), (width, top, 6), colour, smoothness=0.1)]


def course():
    grass, sand, stone = rgb(0.36, 0.66, 0.3), rgb(0.86, 0.7, 0.42), rgb(0.62, 0.6, 0.66)
    pieces = [solid("Ground", (0, -0.5, 10), (120, 1, 120), grass, smoothness=0.05)]
    pieces += ramp("GentleSlope", -8, 6, 25, 8, 6, sand)       # 25°: climbed
    pieces += ramp("SteepSlope", 8, 6, 58, 5, 6, stone)        # 58°: too steep; the runner slides back
    for i in range(6):                                         # 20 cm steps: stepped up
        h = 0.2 * (i + 1)
        pieces.append(solid(f"Step{i}", (0, h / 2, 8 + 0.7 * i + 0.35), (4, h, 0.7), rgb(0.18, 0.6, 1.0),
                            smoothness=0.2))
    pieces.append(solid("Landing", (0, 0.6, 14.2), (4, 1.2, 4), rgb(0.18, 0.6, 1.0), smoothness=0.2))
    for i, (x, z, s) in enumerate([(3.5, 2.5, 0.5), (5, 1, 0.8), (-4, 2, 0.5), (-3, -4, 1.0)]):
        pieces.append(solid(f"Crate{i}", (x, s / 2, z), (s * 1.6, s, s * 1.6), rgb(0.72, 0.5, 0.26), smoothness=0.1))
    pieces.append(solid("Wall", (0, 1.25, 26), (40, 2.5, 1), stone, smoothness=0.1))
    # Unseen walls round the ground's edge: nobody walks off the world.
    for name, pos, size in [("EdgeN", (0, 2, 70.5), (122, 4, 1)), ("EdgeS", (0, 2, -50.5), (122, 4, 1)),
                            ("EdgeE", (60.5, 2, 10), (1, 4, 122)), ("EdgeW", (-60.5, 2, 10), (1, 4, 122))]:
        pieces.append(solid(name, pos, size, None, visible=False))
    props = [tree(f"Tree{i}", x, 0, z, 1.0 + 0.1 * (i % 3), i * 0.13)
             for i, (x, z) in enumerate([(-16, -6), (-18, 8), (16, -4), (18, 12), (-14, 20), (14, 22), (0, -12)])]
    return ent("Course", children=pieces + props)


# ---------------------------------------------------------------- the runner

def figure(name, shirt, trousers, skin=rgb(0.96, 0.78, 0.62), active=True, animator=True):
    """A jointed figure 1.8 m tall, feet at its origin, facing +z. Arms and legs hang from
    pivots at the shoulders and hips so the animator can swing them."""
    def limb(pivot, pos, length, thick, colour):
        return ent(pivot, pos, children=[shape("Mesh", "cylinder", (0, -length / 2, 0), (thick, length / 2, thick), colour)])
    comps = [comp("Animator", controller="Animators/Runner")] if animator else []
    return ent(name, comps=comps, active=active, children=[
        shape("Body", "capsule", (0, 1.12, 0), (0.5, 0.34, 0.34), shirt),
        shape("Head", "sphere", (0, 1.62, 0), (0.34, 0.36, 0.34), skin),
        shape("Cap", "sphere", (0, 1.72, 0.02), (0.36, 0.2, 0.38), trousers),
        limb("ArmL", (-0.32, 1.42, 0), 0.62, 0.13, shirt),
        limb("ArmR", (0.32, 1.42, 0), 0.62, 0.13, shirt),
        limb("LegL", (-0.13, 0.86, 0), 0.84, 0.17, trousers),
        limb("LegR", (0.13, 0.86, 0), 0.84, 0.17, trousers),
    ])


SKINS = [("Skin0", rgb(1.0, 0.54, 0.12), rgb(0.11, 0.16, 0.29)),
         ("Skin1", rgb(0.18, 0.6, 1.0), rgb(0.95, 0.95, 0.97)),
         ("Skin2", rgb(0.24, 0.78, 0.35), rgb(0.36, 0.4, 0.47))]


def runner():
    skins = [figure(n, a, b) for n, a, b in SKINS]
    return ent("Runner", (0, 0.1, 0), tag="Player", comps=[
        comp("CharacterController", height=1.8, radius=0.35, center=[0, 0.9, 0], skinWidth=0.05,
             stepOffset=0.3, slopeLimit=45),
        comp("RunPlayerController", _players=[f"Runner/{n}" for n, _, _ in SKINS], MoveSpeed=5, Gravity=9.8,
             JumpCurve=JUMP_CURVE, JumpHeigh=5, JumpTime=0.8)], children=skins)


def walker():
    w = figure("Figure", rgb(0.55, 0.35, 0.75), rgb(0.2, 0.2, 0.24), animator=False)
    return ent("Walker", (0, 0.1, 0), active=False, comps=[
        comp("CharacterController", height=1.8, radius=0.35, center=[0, 0.9, 0], skinWidth=0.05,
             stepOffset=0.3, slopeLimit=45),
        comp("PlayerControl", speed=4, run=1.8)], children=[w])


def runner_animator():
    swing = lambda path, amp: {"path": path, "property": "rotation.x",
                               "keys": [[0, 0], [0.15, amp], [0.45, -amp], [0.6, 0]]}
    pose = lambda path, angle: {"path": path, "property": "rotation.x", "keys": [[0, angle]]}
    return {
        "parameters": [{"name": "Jump", "type": "bool"}, {"name": "Run", "type": "bool"}],
        "defaultState": "Stand",
        "states": [
            {"name": "Stand", "tracks": [pose("ArmL", 0), pose("ArmR", 0), pose("LegL", 0), pose("LegR", 0)]},
            {"name": "Run", "length": 0.6, "loop": True, "tracks": [
                swing("ArmL", 40), swing("ArmR", -40), swing("LegL", -38), swing("LegR", 38)]},
            # Arms thrown forward, one knee up. (Turns past 90° about x read back as other
            # angles, so the poses keep within it.)
            {"name": "Jump", "tracks": [pose("ArmL", -80), pose("ArmR", -80), pose("LegL", -45), pose("LegR", 20)]},
        ],
        "transitions": [
            {"from": "*", "to": "Jump", "conditions": [{"param": "Jump", "is": True}]},
            {"from": "Jump", "to": "Stand", "conditions": [{"param": "Jump", "is": False}]},
            {"from": "Stand", "to": "Run", "conditions": [{"param": "Run", "is": True}]},
            {"from": "Run", "to": "Stand", "conditions": [{"param": "Run", "is": False}]},
        ],
    }


def camera_rig():
    # The runner steers by the pivot's axes (the main camera's grandparent); the aiming
    # stick turns the pivot; the arm holds the camera behind and above.
    return ent("CamPivot", (0, 1.6, 0), (12, 0, 0), comps=[comp("FistPlayerController", rotateSpeed=2, maxPitch=60)],
               children=[ent("CamArm", children=[ent("Main Camera", (0, 0.6, -6.5), (4, 0, 0), tag="MainCamera", comps=[
                   comp("Camera", fieldOfView=60, farClip=600)])])])


# ---------------------------------------------------------------- the on-screen controls

def stick(name, tag, area, ring_at, mode, ring=300, knob=130):
    amin, amax = area
    return node(name, [rect(amin, amax, (0, 0), (0, 0)), image("Pictures/white", "#ffffff00"),
                       {"type": "Joystick", "fields": {"mode": mode, "background": f"Hud/RunnerControls/{name}/Ring:UiRect",
                                                       "handle": f"Hud/RunnerControls/{name}/Ring/Knob:UiRect"}}], [
        node("Ring", [rect((0.5, 0.5), pos=ring_at, size=(ring, ring)), image("Pictures/stick_ring", raycast=False)], [
            node("Knob", [rect((0.5, 0.5), size=(knob, knob)), image("Pictures/stick_knob", raycast=False)])])],
    ) | {"tag": tag}


def hud():
    top = -(EDGE + 65)
    kids = [
        pill("HomeBtn", "Pictures/button_blue", (0, 1), (EDGE + 120, top), (240, 130), "返回", "Home"),
        pill("ShopBtn", "Pictures/button_orange", (1, 1), (-(EDGE + 180), top), (360, 130), "枪店", "Gun Shop"),
        pill("SkinBtn", "Pictures/button_blue", (1, 1), (-(EDGE + 360 + 40 + 130), top), (260, 130), "换装", "Outfit"),
        pill("WalkBtn", "Pictures/button_blue", (1, 1), (-(EDGE + 360 + 40 + 260 + 40 + 130), top), (260, 130),
             "步行", "Walk"),
        node("Hint", [rect((0.5, 1), pos=(0, -(EDGE + 130 + 40 + 20)), size=(1500, 40)),
                      {"type": "Text", "fields": {"text": "", "fontSize": 30, "color": CLOUD, "raycastTarget": False}},
                      {"type": "LanguageTextComponent", "fields": {
                          "ChineseText": "摇杆或 WASD 奔跑 · 空格跳跃 · Tab 步行 · G 枪店",
                          "EnglishText": "Stick or WASD to run · Space to jump · Tab to walk · G for the gun shop"}}]),
        node("RunnerControls", [stretch()], [
            stick("MoveBar", "MoveBar", ((0, 0), (0.45, 0.7)), (-(0.45 * 1920) / 2 + EDGE + 200, -(0.7 * 1080) / 2 + EDGE + 200),
                  1),
            stick("LookBar", "LookBar", ((1, 0), (1, 0)), (0, 0), 0),
            node("JumpBtn", [rect((1, 0), pos=(-(EDGE + 120), EDGE + 120), size=(240, 240)), image("Pictures/jump"),
                             {"type": "Button"}]),
        ]),
    ]
    # The aiming stick: a fixed ring left of the jump button.
    look = kids[-1]["children"][1]
    look["components"][0] = rect((1, 0), pos=(-(EDGE + 240 + 40 + 170), EDGE + 170), size=(340, 340))
    look["children"][0]["components"][0] = rect((0.5, 0.5), size=(300, 300))
    return ent("Hud", comps=[comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0, sortOrder=-1),
                             comp("UiRect")], children=kids)


def scene():
    return [
        ent("Scene", comps=[comp("OnFootScene", runner="Runner:RunPlayerController", walker="Walker",
                                 cameraPivot="CamPivot", jumpBtn="Hud/RunnerControls/JumpBtn:Button",
                                 shopBtn="Hud/ShopBtn:Button", skinBtn="Hud/SkinBtn:Button",
                                 walkBtn="Hud/WalkBtn:Button", homeBtn="Hud/HomeBtn:Button",
                                 runnerControls="Hud/RunnerControls"),
                            render_settings("countryside")]),
        sun("countryside"),
        course(),
        runner(),
        walker(),
        camera_rig(),
        hud(),
    ]


# ---------------------------------------------------------------- the gun shop

def gun_shop_panel():
    p = "GunShopPanel/Form/Card"
    card_w, card_h = 1600, 900
    show_w, show_h = 760, 440
    show_x = -card_w / 2 + EDGE + show_w / 2   # the gun's box on the card's left, under the coins
    show_y = -40
    guns = []
    for i, (en, cn, price, d, a, f, port, b, picture) in enumerate(GUNS):
        guns.append(node(f"Gun{i}", [rect(size=(600, 300)), image(f"Pictures/{picture}", raycast=False),
                                     {"type": "GunsItem", "fields": {
                                         "id": i, "name": en, "nameCh": cn, "price": price, "Damage": d,
                                         "Accuracy": a, "FireRate": f, "Portablity": port, "Bullets": b}}],
                         active=(i == 0)))
    showcase = node("Showcase", [rect(pos=(show_x, show_y), size=(show_w, show_h)), image("Pictures/frame_inner")], [
        *guns,
        node("PrevBtn", [rect((0, 0.5), pos=(0, 0), size=(120, 120)), image("Pictures/arrow_left"), {"type": "Button"}]),
        node("NextBtn", [rect((1, 0.5), pos=(0, 0), size=(120, 120)), image("Pictures/arrow_right"), {"type": "Button"}]),
        label("GunName", "手枪", 48, INK, box=rect((0.5, 0), pos=(0, 50), size=(600, 60))),
    ])
    # The ratings on the right: a label, then the bar (stone track, sunrise fill).
    rows = []
    right_x = show_x + show_w / 2 + 60      # the column's left edge, from the card's centre
    col_w = card_w / 2 - EDGE - (right_x)   # to the card's right padding
    label_w, bar_w = 220, col_w - 220 - 20
    for i, (field, cn, en) in enumerate(BARS):
        y = show_y + show_h / 2 - 30 - i * 88
        rows.append(node(f"Row{i}", [rect(pos=(right_x + col_w / 2, y), size=(col_w, 60))], [
            label("Label", cn, 40, INK, bold=False, cn=cn, en=en, align=MIDDLE_LEFT,
                  box=rect((0, 0.5), pos=(label_w / 2, 0), size=(label_w, 60))),
            node("Track", [rect((1, 0.5), pos=(-bar_w / 2, 0), size=(bar_w, 36)), image("Pictures/white", "#b8c0cc")], [
                node("Fill", [stretch(), image("Pictures/white", "#ff8a1f", raycast=False)]),
            ]),
        ]))
    buy_y = -card_h / 2 + EDGE + 65
    price = label("GunPrice", "已拥有", 44, INK, box=rect(pos=(right_x + 200, buy_y), size=(400, 60)), align=MIDDLE_LEFT)
    buy = pill("BuyBtn", "Pictures/button_green", (0.5, 0.5), (right_x + col_w - 180, buy_y), (360, 130), "购买", "Buy")
    coins = coin_counter("CoinsBtn", (0, 1), 230 + 30, width=400)
    coins["components"][0] = rect((0, 1), pos=(EDGE + 200, -(EDGE + 65 + 40)), size=(400, 130))
    card = node("Card", [rect(size=(card_w, card_h)), image("Pictures/frame_panel")], [
        title("枪店", "Gun Shop"), coins, showcase, *rows, price, buy, close_button((card_w, card_h))])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "GunShopPanel",
              "formTransForm": "GunShopPanel/Form", "IsPortrait": False, "buttons": [],
              "gunsItems": [f"{p}/Showcase/Gun{i}:GunsItem" for i in range(len(GUNS))],
              "buyBtn": f"{p}/BuyBtn:Button", "GunName": f"{p}/Showcase/GunName:Text",
              "GunPrice": f"{p}/GunPrice:Text", "coins": f"{p}/CoinsBtn/Value:Text",
              "coinsBtn": f"{p}/CoinsBtn:Button", "closeBtn": f"{p}/CloseBtn:Button",
              "prevBtn": f"{p}/Showcase/PrevBtn:Button", "nextBtn": f"{p}/Showcase/NextBtn:Button",
              "saveGunName": "QuorrelGun"}
    for i, (field, _, _) in enumerate(BARS):
        fields[field] = f"{p}/Row{i}/Track/Fill:Image"
    return panel_root("GunShopPanel", fields, [
        node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", "#00000099")]),
        node("Form", [stretch()], [card]),
    ])


def write(path, data, compact=True):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        if compact:
            json.dump(data, f, separators=(",", ":"), ensure_ascii=False)
        else:
            json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    write("assets/Scenes/OnFootScene.json", {"entities": scene()})
    write("assets/Animators/Runner.anim.json", runner_animator(), compact=False)
    write("assets/UI/GunShopPanel.json", gun_shop_panel(), compact=False)


if __name__ == "__main__":
    main()
