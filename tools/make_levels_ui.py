#!/usr/bin/env python3
"""Writes the ride's panel layouts: assets/UI/GamePanel.json, PausePanel.json, WinPanel.json
and LostPanel.json, in the look of docs/ui-style.md.

Run from the repository root: python3 tools/make_levels_ui.py"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CLOUD, INK, DIM = "#ffffff", "#1b2a4a", "#00000099"
EDGE = 60  # the margin every panel keeps from the screen edges
# A dialog card from its bottom: 60 of padding, a row of two buttons, 40, the main button,
# 40, the message line, 40, and the part of the title ribbon that lies on the card.
PAD, ROW_GAP, BUTTON_H, MESSAGE_H = 60, 40, 130, 80
LOW_ROW = PAD + BUTTON_H // 2
HIGH_ROW = LOW_ROW + BUTTON_H + ROW_GAP
MESSAGE_Y = -(40 + ROW_GAP + MESSAGE_H // 2)  # from the card's top, under the ribbon
# The pair of buttons side by side: their centres 460 apart, so that even at the pulse's
# 1.15 scale (414 wide) they keep 46 between them, and 13 from the 900-wide card's edges.
PAIR_X = 230


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=None):
    f = {"anchorMin": list(amin), "anchorMax": list(amax or amin), "anchoredPosition": list(pos),
         "sizeDelta": list(size)}
    if pivot:
        f["pivot"] = list(pivot)
    return {"type": "UiRect", "fields": f}


def stretch():
    return {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}


def image(sprite=None, color=None, raycast=True):
    f = {}
    if sprite:
        f["sprite"] = sprite
    if color:
        f["color"] = color
    if not raycast:
        f["raycastTarget"] = False
    return {"type": "Image", "fields": f}


def text(t, size=44, color=CLOUD, bold=True, cn=None, en=None):
    comps = [stretch(), {"type": "Text", "fields": {"text": t, "fontSize": size, "bold": bold,
                                                    "color": color, "raycastTarget": False}}]
    if cn and en:
        comps.append({"type": "LanguageTextComponent", "fields": {"ChineseText": cn, "EnglishText": en}})
    return {"name": "Label", "components": comps}


def node(name, comps, children=None, active=True):
    e = {"name": name, "components": comps}
    if children:
        e["children"] = children
    if not active:
        e["active"] = False
    return e


# ---------------------------------------------------------------- the in-ride display

# A ride button left unusable: the same grey for every one.
TOUCH_DISABLED = "#5a5f6b80"


def touch_button(name, colour, pressed):
    # The button tints its image: its fill at rest, a deeper shade of it while held.
    return {"type": "TouchButton", "fields": {"buttonImage": f"GamePanel/Controls/{name}:Image",
                                              "normalColor": colour, "pressedColor": pressed,
                                              "disabledColor": TOUCH_DISABLED}}


def touch(name, amin, pos, size, colour, pressed, label_cn, label_en, icon=None):
    children = []
    if icon:
        children.append(node("Icon", [rect(size=(110, 110)), image(icon, raycast=False)]))
    else:
        children.append(text(label_cn, 44, cn=label_cn, en=label_en))
    return node(name, [rect(amin, pos=pos, size=size), image("Pictures/white", colour),
                       touch_button(name, colour, pressed)], children)


def readout(name, pos, size, font, t, bold=True):
    # A read-out line on a display card: cloud type, centred, on the card's dark fill.
    return node(name, [rect((0.5, 1), pos=pos, size=size, pivot=(0.5, 1)),
                       {"type": "Text", "fields": {"text": t, "fontSize": font, "bold": bold,
                                                   "color": CLOUD, "raycastTarget": False}}])


def ride_info():
    # Top centre (the minimap holds the top-left corner, the pause button the top-right):
    # the level's name and number over the checkpoints passed of those needed. Bottom
    # centre, between the two thumbs' buttons: the speed over the distance. Cards on the
    # ink fill of the pause button, 20 of padding, EDGE from the screen's edges; the
    # display sets the texts.
    info = node("Info", [rect((0.5, 1), pos=(0, -EDGE), size=(720, 160), pivot=(0.5, 1)),
                         image("Pictures/white", "#1b2a4a99", raycast=False)], [
        readout("LevelText", (0, -20), (680, 60), 40, "第1关"),
        readout("CheckpointText", (0, -100), (680, 40), 30, "检查点 0/1", bold=False),
    ])
    gauge = node("Gauge", [rect((0.5, 0), pos=(0, EDGE), size=(400, 180), pivot=(0.5, 0)),
                           image("Pictures/white", "#1b2a4a99", raycast=False)], [
        readout("SpeedText", (0, -20), (360, 80), 72, "0 km/h"),
        readout("DistanceText", (0, -120), (360, 40), 40, "0 m", bold=False),
    ])
    return node("Readout", [stretch()], [info, gauge])


def game_panel():
    # Centres keep every button EDGE from the screen edges and 40 between neighbours.
    controls = node("Controls", [stretch()], [
        touch("LeftBtn", (0, 0), (EDGE + 110, EDGE + 110), (220, 220), "#2e9bffb0", "#1766b8e0",
              "左", "Left", "Pictures/arrow_left"),
        touch("RightBtn", (0, 0), (EDGE + 220 + 40 + 110, EDGE + 110), (220, 220), "#2e9bffb0",
              "#1766b8e0", "右", "Right", "Pictures/arrow_right"),
        touch("BrakeBtn", (1, 0), (-(EDGE + 240 + 40 + 110), EDGE + 110), (220, 220), "#ff4d4fb0",
              "#b8262ae0", "刹车", "Brake"),
        touch("AccelBtn", (1, 0), (-(EDGE + 120), EDGE + 130), (240, 260), "#3cc85ab0", "#1f8a38e0",
              "油门", "Go"),
        node("PauseBtn", [rect((1, 1), pos=(-(EDGE + 65), -(EDGE + 65)), size=(130, 130)),
                          image("Pictures/white", "#1b2a4a99"),
                          touch_button("PauseBtn", "#1b2a4a99", "#0d1526cc")],
             [node("BarL", [rect(pos=(-18, 0), size=(22, 64)), image("Pictures/white", CLOUD, False)]),
              node("BarR", [rect(pos=(18, 0), size=(22, 64)), image("Pictures/white", CLOUD, False)])]),
    ])
    return node("GamePanel", [
        stretch(), {"type": "AlphaGroup"},
        {"type": "GamePanel", "fields": {
            "rectTransform": "GamePanel", "formTransForm": "GamePanel/Controls",
            "pauseBtn": "GamePanel/Controls/PauseBtn:TouchButton",
            "leftBtn": "GamePanel/Controls/LeftBtn:TouchButton",
            "rightBtn": "GamePanel/Controls/RightBtn:TouchButton",
            "accelBtn": "GamePanel/Controls/AccelBtn:TouchButton",
            "barkeBtn": "GamePanel/Controls/BrakeBtn:TouchButton",
            "levelText": "GamePanel/Readout/Info/LevelText:Text",
            "checkpointText": "GamePanel/Readout/Info/CheckpointText:Text",
            "speedText": "GamePanel/Readout/Gauge/SpeedText:Text",
            "distanceText": "GamePanel/Readout/Gauge/DistanceText:Text"}},
        {"type": "RideKeyboard"},
    ], [ride_info(), controls])


# ---------------------------------------------------------------- dialogs

def button(name, picture, pos, cn, en, size=(360, 130), extra=None):
    children = [text(cn, 44, cn=cn, en=en)]
    if extra:
        children.append(extra)
    return node(name, [rect((0.5, 0), pos=pos, size=size), image(picture), {"type": "Button"}],
                children)


def dialog(panel, title_cn, title_en, buttons, body=None, extra_fields=None, size=(900, 560),
           pop_in=True):
    form_children = [
        node("Title", [rect((0.5, 1), pos=(0, 20), size=(560, 120)), image("Pictures/frame_title")],
             [text(title_cn, 56, cn=title_cn, en=title_en)]),
    ]
    if body:
        form_children += body if isinstance(body, list) else [body]
    form_children += buttons
    fields = {"OpenButtnAnime": pop_in, "fadeTime": 0.6, "rectTransform": panel,
              "formTransForm": f"{panel}/Form", "IsPortrait": False,
              "buttons": [f"{panel}/Form/{b['name']}" for b in buttons] if pop_in else []}
    fields.update(extra_fields or {})
    return node(panel, [stretch(), {"type": "AlphaGroup"}, {"type": panel, "fields": fields}], [
        node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", DIM)]),
        node("Form", [rect(size=size), image("Pictures/frame_panel")], form_children),
    ])


def three_buttons(panel, next_label=("下一关", "Next"), video=False):
    mark = None
    if video:
        mark = node("AdIcon", [rect((0, 0.5), pos=(50, 0), size=(56, 56)), image("Pictures/video", raycast=False)])
    return [
        button("NextBtn", "Pictures/button_orange", (0, HIGH_ROW), next_label[0], next_label[1], extra=mark),
        button("RestartBtn", "Pictures/button_blue", (-PAIR_X, LOW_ROW), "重玩", "Retry"),
        button("HomeBtn", "Pictures/button_blue", (PAIR_X, LOW_ROW), "主页", "Home"),
    ]


OUTCOME_CARD = (1000, 560)  # wide enough for the pair's pulse and the card's padding


def message(cn, en, width=900):
    return node("Message", [rect((0.5, 1), pos=(0, MESSAGE_Y), size=(width - 2 * PAD, MESSAGE_H)),
                            {"type": "Text", "fields": {"text": cn, "fontSize": 40,
                                                        "color": INK, "raycastTarget": False}},
                            {"type": "LanguageTextComponent", "fields": {"ChineseText": cn, "EnglishText": en}}])


def pause_panel():
    buttons = [
        button("ResumeBtn", "Pictures/button_green", (0, HIGH_ROW), "继续", "Resume"),
        button("RestartBtn", "Pictures/button_blue", (-200, LOW_ROW), "重玩", "Retry"),
        button("HomeBtn", "Pictures/button_blue", (200, LOW_ROW), "主页", "Home"),
    ]
    # No pop-in: it runs on game time, which the dialog stops, so its buttons would stay
    # at scale 0 (unseen and untouchable) for as long as the game is paused.
    return dialog("PausePanel", "暂停", "Paused", buttons, message("休息一下", "Take a breather"), {
        "restartBtn": "PausePanel/Form/RestartBtn:Button", "homeBtn": "PausePanel/Form/HomeBtn:Button",
        "resumeBtn": "PausePanel/Form/ResumeBtn:Button"}, pop_in=False)


# The win card holds two more rows under the message: the ride's time and the level's best
# (written by the panel in the current language), 40 under the message, 40 over the buttons.
TIME_ROW_H = 60
WIN_CARD = (OUTCOME_CARD[0], OUTCOME_CARD[1] + 2 * TIME_ROW_H + ROW_GAP)


def time_rows(width):
    top = -(40 + ROW_GAP + MESSAGE_H + ROW_GAP)
    def row(name, i, placeholder):
        return node(name, [rect((0.5, 1), pos=(0, -(TIME_ROW_H // 2 + i * TIME_ROW_H)),
                                size=(width - 2 * PAD, TIME_ROW_H)),
                           {"type": "Text", "fields": {"text": placeholder, "fontSize": 40,
                                                       "color": INK, "raycastTarget": False}}])
    return node("Times", [rect((0.5, 1), pos=(0, top - TIME_ROW_H), size=(width - 2 * PAD, 2 * TIME_ROW_H))],
                [row("RideTime", 0, "用时 0:00.00"), row("BestTime", 1, "最佳 0:00.00")])


def win_panel():
    return dialog("WinPanel", "胜利", "You Win", three_buttons("WinPanel"),
                  [message("到达终点！", "Finish line reached!", WIN_CARD[0]), time_rows(WIN_CARD[0])], {
                      "nextBtn": "WinPanel/Form/NextBtn:Button",
                      "restartBtn": "WinPanel/Form/RestartBtn:Button",
                      "homeBtn": "WinPanel/Form/HomeBtn:Button",
                      "rideTimeText": "WinPanel/Form/Times/RideTime:Text",
                      "bestTimeText": "WinPanel/Form/Times/BestTime:Text"}, size=WIN_CARD)


def lost_panel():
    return dialog("LostPanel", "失败", "Crashed", three_buttons("LostPanel", video=True),
                  message("再试一次！", "Try again!", OUTCOME_CARD[0]), {
                      "nextBtn": "LostPanel/Form/NextBtn:Button",
                      "restartBtn": "LostPanel/Form/RestartBtn:Button",
                      "homeBtn": "LostPanel/Form/HomeBtn:Button",
                      "adIcon": "LostPanel/Form/NextBtn/AdIcon:Image"}, size=OUTCOME_CARD)


def write_layouts(layouts):
    """Writes each panel layout of {name: layout} to assets/UI/<name>.json, as every UI
    generator does (one space of indent, the texts as they are, a closing line break)."""
    for name, data in layouts.items():
        with open(os.path.join(ROOT, "assets", "UI", name + ".json"), "w") as f:
            json.dump(data, f, ensure_ascii=False, indent=1)
            f.write("\n")


def main():
    write_layouts({"GamePanel": game_panel(), "PausePanel": pause_panel(), "WinPanel": win_panel(),
                   "LostPanel": lost_panel()})


if __name__ == "__main__":
    main()
