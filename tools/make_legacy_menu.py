#!/usr/bin/env python3
"""Writes the older level menu: the scene assets/Scenes/LegacyMenu.json (its canvas with the
tap-to-play screen, the menu, the 24-level grid, the settings page, the bike market and the
loading screen), its animator controller assets/Animators/LegacyMenu.anim.json, and the scene
assets/Scenes/Free.json of its free-ride entry. The look follows docs/ui-style.md.

Levels 1 to 10 ride the game's ten courses; the grid's levels 11 to 24 ride them again in
turn (level k rides course (k - 1) mod 10 + 1), since the game has ten.

Run from the repository root: python3 tools/make_legacy_menu.py"""
import json
import os

from make_levels_ui import CLOUD, DIM, INK, ROOT, image, node, rect, stretch

INK_SOFT, GOLD = "#5b6577", "#ffc43d"
NIGHT, NIGHT_HORIZON = "#1b2a4a", "#24375e"
GREEN, RED = "#3cc85a", "#ff4d4f"
CANVAS = "LegacyCanvas"
SCREENS = CANVAS + "/Screens"
MENU = "MenuControl:MenuControl"
LEVELS, COLUMNS = 24, 6
COURSES = 10


def label(name, t, size=44, color=CLOUD, bold=True, cn=None, en=None, box=None, align=None):
    fields = {"text": t, "fontSize": size, "bold": bold, "color": color, "raycastTarget": False}
    if align is not None:
        fields["alignment"] = align
    comps = [box or stretch(), {"type": "Text", "fields": fields}]
    if cn is not None and en is not None:
        comps.append({"type": "LanguageTextComponent", "fields": {"ChineseText": cn, "EnglishText": en}})
    return node(name, comps)


def op_button(name, picture, amin, pos, size, operation, cn=None, en=None, children=None,
              label_size=44):
    kids = ([label("Label", cn, label_size, cn=cn, en=en)] if cn else []) + (children or [])
    return node(name, [rect(amin, pos=pos, size=size), image(picture), {"type": "Button"},
                       {"type": "MenuControlButton", "fields": {"menu": MENU, "operation": operation}}],
                kids)


def card(name, size, title_cn, title_en, children, pos=(0, 0)):
    ribbon = node("Title", [rect((0.5, 1), pos=(0, 20), size=(560, 120)), image("Pictures/frame_title")],
                  [label("Label", title_cn, 56, cn=title_cn, en=title_en)])
    return node(name, [rect((0.5, 0.5), pos=pos, size=size), image("Pictures/frame_panel")],
                [ribbon] + children)


def back_button(operation="backButton", amin=(0, 1), pos=(130, -130)):
    return op_button("Back", "Pictures/button_blue", amin, pos, (160, 120), operation,
                     children=[node("Arrow", [rect(size=(96, 96)), image("Pictures/arrow_left", raycast=False)])])


def screen(name, children):
    return node(name, [stretch()], children, active=False)


# ---------------------------------------------------------------- the screens

def tap_to_play():
    prompt = node("Prompt", [rect((0.5, 0.5), pos=(0, -220), size=(900, 120)), {"type": "AlphaGroup"}],
                  [label("Label", "点击开始", 64, cn="点击开始", en="Tap to play")])
    return node("TapToPlay", [stretch(), image(color="#00000000"), {"type": "Button"},
                              {"type": "MenuControlButton", "fields": {"menu": MENU, "operation": "TapToPlay_But"}}], [
        label("Title", "KESTREL MOTO", 140, box=rect((0.5, 0.5), pos=(0, 200), size=(1400, 200))),
        label("Subtitle", "经典关卡", 56, cn="经典关卡", en="Classic levels",
              box=rect((0.5, 0.5), pos=(0, 60), size=(1000, 90))),
        node("Bike", [rect((0.5, 0.5), pos=(0, -80), size=(320, 200)),
                      image("Pictures/bike_side_1", raycast=False)]),
        prompt,
    ], active=False)


def menu_screen():
    col = [("Levels", "button_orange", "LevelSec_But", "关卡", "Levels"),
           ("FreeRide", "button_orange", "FreeModeButon", "自由骑行", "Free ride"),
           ("Market", "button_blue", "SkorTablosu", "车库", "Bike market"),
           ("Settings", "button_blue", "Settings_But", "设置", "Settings")]
    buttons = [op_button(n, "Pictures/" + pic, (0.5, 0.5), (0, 240 - 170 * i), (560, 130), op, cn, en)
               for i, (n, pic, op, cn, en) in enumerate(col)]
    return screen("Menu", [
        label("Title", "KESTREL MOTO", 96, box=rect((0.5, 1), pos=(0, -130), size=(1200, 140))),
        node("Buttons", [rect((0.5, 0.5), pos=(0, -60), size=(720, 800)), image("Pictures/frame_panel")],
             buttons),
        back_button(),
    ])


def level_button(k):
    course = (k - 1) % COURSES + 1
    row, col = (k - 1) // COLUMNS, (k - 1) % COLUMNS
    x = (col - (COLUMNS - 1) / 2) * 230
    y = 225 - row * 170
    ring = node("Donme", [rect(size=(150, 150)), image("Pictures/ring_dashed", raycast=False),
                          {"type": "UIRotate", "fields": {"don": [0, 0, -3]}}], active=False)
    return node(f"L{k}", [rect((0.5, 0.5), pos=(x, y), size=(200, 140)), image("Pictures/frame_inner"),
                          {"type": "Button"},
                          {"type": "LegacyLevelButton", "fields": {"menu": MENU, "leveladi": f"Level{course}"}}],
                [ring, label("Label", str(k), 52)])


def level_screen():
    grid = node("Grid", [rect((0.5, 0.5), pos=(0, -40), size=(1400, 660))],
                [level_button(k) for k in range(1, LEVELS + 1)])
    return screen("Level", [card("Card", (1600, 900), "选择关卡", "Choose a level",
                                 [grid, back_button(pos=(140, -90))])])


def settings_screen():
    def choice(name, x, op, cn, en, mark):
        tick = node(mark, [rect((1, 1), pos=(-10, -10), size=(96, 96)), image("Pictures/tick", raycast=False)],
                    active=False)
        return op_button(name, "Pictures/button_green", (0.5, 0.5), (x, -30), (360, 130), op, cn, en, [tick])
    body = [
        label("Question", "转向方式", 40, INK, False, cn="转向方式", en="Steering",
              box=rect((0.5, 1), pos=(0, -150), size=(780, 60))),
        choice("Tilt", -210, "tiltkontrol", "倾斜", "Tilt", "TiltMark"),
        choice("Buttons", 210, "buttonkontrol", "按钮", "Buttons", "ButtonMark"),
        label("Hint", "倾斜手机转向；没有重力感应时用方向键。", 30, INK_SOFT, False,
              cn="倾斜手机转向；没有重力感应时用方向键。",
              en="Tilt the phone to steer; without a motion sensor the arrow keys steer.",
              box=rect((0.5, 0), pos=(0, 90), size=(780, 80))),
    ]
    return screen("Settings", [card("Card", (900, 600), "设置", "Settings", body + [back_button(pos=(140, -90))])])


BIKES = [("一号车", "Bike 1", "免费", "Free"), ("二号车", "Bike 2", "更快", "Faster"),
         ("三号车", "Bike 3", "更强", "Stronger"), ("四号车", "Bike 4", "最快", "Fastest")]


def market_page(p):
    cn, en, note_cn, note_en = BIKES[p - 1]
    return node(f"Page{p}", [rect((0.5, 0.5), pos=(0, 30), size=(760, 480)), image("Pictures/frame_inner")], [
        label("Name", cn, 56, INK, cn=cn, en=en, box=rect((0.5, 1), pos=(0, -60), size=(700, 80))),
        node("Bike", [rect((0.5, 0.5), pos=(0, 10), size=(384, 240)),
                      image(f"Pictures/bike_side_{p}", raycast=False)]),
        label("Note", note_cn, 30, INK_SOFT, False, cn=note_cn, en=note_en,
              box=rect((0.5, 0), pos=(0, 110), size=(700, 50))),
        label("State", "", 40, INK, box=rect((0.5, 0), pos=(0, 50), size=(700, 60))),
    ], active=False)


def market_screen():
    balance = node("Balance", [rect((0, 1), pos=(250, -120), size=(380, 110)), image("Pictures/frame_inner")], [
        node("Coin", [rect((0, 0.5), pos=(70, 0), size=(80, 80)), image("Pictures/coin", raycast=False)]),
        label("Value", "$ 0", 44, INK, box=rect((0, 0), (1, 1), pos=(50, 0), size=(-100, 0))),
    ])
    arrows = [
        op_button("Prev", "Pictures/button_blue", (0.5, 0.5), (-490, 30), (140, 140), "marketGeri",
                  children=[node("Arrow", [rect(size=(96, 96)), image("Pictures/arrow_left", raycast=False)])]),
        op_button("Next", "Pictures/button_blue", (0.5, 0.5), (490, 30), (140, 140), "marketIleri",
                  children=[node("Arrow", [rect(size=(96, 96)), image("Pictures/arrow_right", raycast=False)])]),
    ]
    actions = [
        op_button("Sec", "Pictures/button_green", (0.5, 0), (0, 125), (360, 130), "MarketSec", "选择", "Select"),
        op_button("Al", "Pictures/button_orange", (0.5, 0), (0, 125), (360, 130), "MarketBuy", "购买", "Buy"),
    ]
    close = op_button("Close", "Pictures/close", (1, 1), (0, 0), (110, 110), "CloseMarket")
    body = [market_page(p) for p in range(1, 5)] + arrows + actions + [balance, close]
    return screen("Market", [card("Card", (1240, 900), "车库", "Bike market", body)])


def loading_screen():
    return screen("Loading", [
        node("Wheel", [rect((0.5, 0.5), pos=(0, 60), size=(220, 220)), image("Pictures/wheel", raycast=False)]),
        label("Label", "加载中", 56, cn="加载中", en="Loading...", box=rect((0.5, 0.5), pos=(0, -130), size=(800, 90))),
    ])


# ---------------------------------------------------------------- the animator

def controller():
    params = ["TopToPlay", "Menu", "Level", "Settings", "LevelBekle", "Loading"]

    def shows(path, extra=None):
        return [{"path": path, "property": "active", "keys": [[0, 1]]}] + (extra or [])

    def when(to, true, false):
        return {"from": "*", "to": to,
                "conditions": [{"param": p, "is": True} for p in true] + [{"param": p, "is": False} for p in false]}

    states = [
        {"name": "TapToPlay", "loop": True, "tracks": shows("TapToPlay", [
            {"path": "TapToPlay/Prompt", "property": "alpha", "keys": [[0, 1], [0.8, 0.35], [1.6, 1]]}])},
        {"name": "Menu", "tracks": shows("Menu", [
            {"path": "Menu/Buttons", "property": "anchoredPosition.x", "keys": [[0, -700], [0.25, 0]]}])},
        {"name": "Level", "tracks": shows("Level", [
            {"path": "Level/Card", "property": "scale", "keys": [[0, 0.85], [0.15, 1.04], [0.25, 1]]}])},
        {"name": "Settings", "tracks": shows("Settings", [
            {"path": "Settings/Card", "property": "scale", "keys": [[0, 0.85], [0.15, 1.04], [0.25, 1]]}])},
        {"name": "LevelBekle", "tracks": shows("Market", [
            {"path": "Market/Card", "property": "anchoredPosition.y", "keys": [[0, -1100], [0.3, 0]]}])},
        {"name": "Loading", "loop": True, "length": 1, "tracks": shows("Loading", [
            {"path": "Loading/Wheel", "property": "rotation.z", "keys": [[0, 0], [1, -359]]}])},
    ]
    # The screen follows the parameters, in this order of precedence (a parameter change is
    # taken by the next update): loading, the level grid, the settings, then without "Menu"
    # the tap-to-play screen, the market over the menu, the menu.
    transitions = [
        when("Loading", ["Loading"], []),
        when("Level", ["Level"], ["Loading"]),
        when("Settings", ["Settings"], ["Loading", "Level"]),
        when("TapToPlay", [], ["Menu", "Loading", "Level", "Settings"]),
        when("LevelBekle", ["Menu", "LevelBekle"], ["Loading", "Level", "Settings"]),
        when("Menu", ["Menu"], ["LevelBekle", "Loading", "Level", "Settings"]),
    ]
    return {"parameters": [{"name": p, "type": "bool"} for p in params], "defaultState": "TapToPlay",
            "states": states, "transitions": transitions}


# ---------------------------------------------------------------- the scene

def menu_control():
    fields = {
        "animobj": SCREENS,
        "level": [None] + [f"{SCREENS}/Level/Card/Grid/L{k}" for k in range(1, LEVELS + 1)],
        "yesil": GREEN, "kirmizi": RED,
        "market": f"{SCREENS}/Market",
        "sec": f"{SCREENS}/Market/Card/Sec", "al": f"{SCREENS}/Market/Card/Al",
        "genelpara": f"{SCREENS}/Market/Card/Balance/Value:Text",
        "tiltMark": f"{SCREENS}/Settings/Card/Tilt/TiltMark",
        "buttonMark": f"{SCREENS}/Settings/Card/Buttons/ButtonMark",
    }
    for p in range(1, 5):
        fields[f"market{p}"] = f"{SCREENS}/Market/Card/Page{p}"
        fields[f"bike{p}"] = f"{SCREENS}/Market/Card/Page{p}/State:Text"
    return node("MenuControl", [{"type": "MenuControl", "fields": fields}])


def scene():
    canvas = node(CANVAS, [{"type": "UiRect"}, {"type": "Canvas", "fields": {
        "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0, "expand": True, "sortOrder": 0}}], [
        node("Background", [stretch(), image("Pictures/white", NIGHT, raycast=False)]),
        node("Horizon", [rect((0, 0), (1, 0), pos=(0, 160), size=(0, 320)), image("Pictures/white", NIGHT_HORIZON, raycast=False)]),
        node("Screens", [stretch(), {"type": "Animator", "fields": {
            "controller": "Animators/LegacyMenu", "unscaledTime": True}}],
             [tap_to_play(), menu_screen(), level_screen(), settings_screen(), market_screen(), loading_screen()]),
    ])
    camera = {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0.0, 1.0, -10.0]},
              "components": [{"type": "Camera", "fields": {"clear": "color", "clearColor": [0.106, 0.165, 0.29, 1.0],
                                                           "depth": 0}}]}
    music = {"name": "BKMusic", "components": [{"type": "BKMusic", "fields": {
        "bgmClip": "Sounds/BGM", "BtnClips": ["Sounds/Button"]}}]}
    events = {"name": "UiEventSystem", "components": [
        {"type": "StandaloneInputModule"}, {"type": "NexaWebGLTouchInputOverride"}]}
    return {"entities": [menu_control(), canvas, camera, music, events]}


def free_scene():
    return {"entities": [{"name": "Scene", "components": [{"type": "FreeSceneEntry"}]},
                         {"name": "Camera", "tag": "MainCamera", "components": [
                             {"type": "Camera", "fields": {"clear": "color", "clearColor": [0, 0, 0, 1], "depth": 0}}]}]}


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("assets/Scenes/LegacyMenu.json", scene())
    write("assets/Scenes/Free.json", free_scene())
    write("assets/Animators/LegacyMenu.anim.json", controller())
