#!/usr/bin/env python3
"""Writes the layouts of the nine-grid lottery and the two lucky-bag events, in the look of
docs/ui-style.md: assets/UI/GirdPanel.json (nine boxes and the draw buttons), FDPanel.json
(the random props with the tap bar), FDYPanel.json (the lucky-bag rain: its opening card and
the rain form), UI/Btn/FDBtn.json (one falling bag) and the event templates
Templates/FDEvent.json and Templates/FDYEvent.json that the operate-event handler makes.

Run from the repository root: python3 tools/make_events_ui.py"""
import json
import os

from make_levels_ui import CLOUD, DIM, INK, PAD, ROOT, image, node, rect, stretch
from make_menus_ui import GOLD, INK_SOFT, close_button, label, panel_root, pill, title, video_mark

CARD = (1600, 900)
# Box id -> (icon, amount): even boxes coins, odd boxes energy, box 8 the top prize.
GIRD = [("coin", 100), ("energy", 1), ("coin", 200), ("energy", 2), ("coin", 300), ("energy", 3),
        ("coin", 400), ("energy", 4), ("coin", 2000)]
CELL, CELL_GAP = 220, 20


def dim():
    return node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", DIM)])


def gird_cell(i, x, y, p):
    """Box i: the mist slot, the prize picture (a GirdImg sized to its icon at run time, the
    amount under it) and the closed box over it (the cover of the cell's GirdItem)."""
    icon, amount = GIRD[i]
    prize = node("Prize", [rect(pos=(0, 22), size=(128, 128)), image(f"Pictures/{icon}", raycast=False),
                           {"type": "GirdImg", "fields": {"id": i, "type": 2 if i % 2 else 1}}], [
        label("Amount", f"×{amount}", 40, INK, box=rect((0.5, 0.5), pos=(0, -92), size=(200, 52))),
    ])
    cover = node("Cover", [stretch(), image("Pictures/frame_inner", "#FFE6C2")], [
        node("Box", [rect(pos=(0, 0), size=(190, 190)), image("Pictures/mystery_box", raycast=False)]),
    ])
    return node(f"Box{i}", [rect(pos=(x, y), size=(CELL, CELL)), image("Pictures/frame_inner"),
                            {"type": "GirdItem", "fields": {"id": i, "box": f"{p}/Box{i}/Cover"}}],
                [prize, cover])


def gird_panel():
    p = "GirdPanel/Form/Card"
    grid_x, grid_y = -380, -50
    step = CELL + CELL_GAP
    cells = []
    for i in range(9):
        row, col = i // 3, i % 3
        cells.append(gird_cell(i, grid_x + (col - 1) * step, grid_y - (row - 1) * step, p))
    right_x = 400
    top_prize = node("TopPrize", [rect(pos=(right_x, 200), size=(600, 150)), image("Pictures/frame_inner")], [
        node("Icon", [rect((0, 0.5), pos=(40 + 48, 0), size=(96, 96)), image("Pictures/coin", raycast=False)]),
        label("Label", "大奖 2000 金币", 44, INK, True, "大奖 2000 金币", "Top prize 2000 coins",
              box=rect((0, 0.5), pos=(156 + 210, 0), size=(420, 70)), align=3),
    ])
    hint = label("Hint", "前两次免费，之后每次看一段视频", 30, INK_SOFT, False, "前两次免费，之后每次看一段视频",
                 "Two free draws, then one video per draw",
                 box=rect(pos=(right_x, 60), size=(620, 50)))
    free = pill("FreeBtn", "Pictures/button_orange", (0.5, 0.5), (right_x, -100), (420, 130), "免费抽奖", "Free Draw")
    video = pill("OpenBtn", "Pictures/button_green", (0.5, 0.5), (right_x, -100), (420, 130), "看视频抽奖", "Draw",
                 [video_mark()], label_box=rect((0.5, 0.5), pos=(30, 0), size=(320, 60)), active=False)
    form = node("Form", [stretch()], [
        node("Card", [rect(size=CARD), image("Pictures/frame_panel")],
             [title("九宫格抽奖", "Nine-Grid Lottery")] + cells + [top_prize, hint, free, video, close_button(CARD)])])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "GirdPanel",
              "formTransForm": "GirdPanel/Form", "IsPortrait": False, "buttons": [],
              "closeBtn": f"{p}/CloseBtn:Button", "openBtn": f"{p}/OpenBtn:Button", "freeBtn": f"{p}/FreeBtn:Button",
              "Items": [f"{p}/Box{i}:GirdItem" for i in range(9)],
              "imgs": [f"{p}/Box{i}/Prize:GirdImg" for i in range(9)],
              "sprites": ["Pictures/coin", "Pictures/energy"], "drawLimitCount": 2}
    return panel_root("GirdPanel", fields, [dim(), form])


def tap_bar(p, y, width=800):
    """The decaying bar: a track and an orange fill whose right edge follows the value; the
    player cannot drag it."""
    return node("Slider", [rect(pos=(0, y), size=(width, 64)),
                           {"type": "Slider", "fields": {"fillRect": f"{p}/Slider/Fill Area/Fill:UiRect",
                                                         "interactable": False}}], [
        node("Background", [stretch(), image("Pictures/progress_track", raycast=False)]),
        node("Fill Area", [rect((0, 0), (1, 1), (0, 0), (-16, -16))], [
            node("Fill", [stretch(), image("Pictures/progress_fill", raycast=False)]),
        ]),
    ])


PROPS = [("Bag", "lucky_bag", (300, 338)), ("Chest", "treasure_chest", (320, 320)),
         ("Balloon", "balloon", (270, 338)), ("Shake", "shake", (320, 320))]


def fd_panel():
    p = "FDPanel/Form/Card"
    size = (1100, 900)
    variants = [node(name, [rect(pos=(0, 150), size=(360, 360))], [
        node("Prop", [rect(size=s), image(f"Pictures/{pic}", raycast=False)])], active=False)
        for name, pic, s in PROPS]
    context = label("Context", "", 40, INK, False, box=rect(pos=(0, -80), size=(size[0] - 2 * PAD, 60)))
    bar = tap_bar(p, -170)
    tap = node("OpenBtn", [rect(pos=(0, -310), size=(420, 130)), image("Pictures/button_green"), {"type": "Button"}],
               [label("Label", "OPEN", 44)])
    form = node("Form", [stretch()], [
        node("Card", [rect(size=size), image("Pictures/frame_panel")],
             [title("幸运道具", "Lucky Props")] + variants + [context, bar, tap, close_button(size)])])
    fields = {"OpenButtnAnime": False, "fadeTime": 1, "rectTransform": "FDPanel",
              "formTransForm": "FDPanel/Form", "IsPortrait": False, "buttons": [],
              "FdTypeObj": [f"{p}/{name}" for name, _, _ in PROPS],
              "closeBtn": f"{p}/CloseBtn:Button", "openBtn": f"{p}/OpenBtn:Button",
              "fdBtnText": f"{p}/OpenBtn/Label:Text", "fdContext": f"{p}/Context:Text",
              "fdSlider": f"{p}/Slider:Slider", "closeBtnTime": 5}
    return panel_root("FDPanel", fields, [dim(), form])


# Spawn points of the rain, canvas units from the screen's centre (1920 x 1080): above the
# top edge, the diagonal ones reaching past the right edge (they fall 1400 left and down),
# in a mixed order so that bags one after another come down far apart.
ITALIC = [(600, 640), (-200, 640), (1300, 640), (200, 640), (1000, 640), (-500, 640), (1600, 640),
          (400, 640), (1150, 640), (0, 640), (800, 640), (1450, 640)]
DOWN = [(-700, 640), (300, 640), (-200, 640), (700, 640), (-500, 640), (100, 640), (500, 640),
        (-850, 640), (850, 640), (-350, 640)]


def fdy_panel():
    p = "FDYPanel/Form"
    size = (1000, 800)
    bag = node("FdItem", [rect(pos=(0, 110), size=(320, 360)), image("Pictures/white", "#00000000"),
                          {"type": "Button"}], [
        node("Bag", [rect(size=(290, 326)), image("Pictures/lucky_bag", raycast=False)])])
    hint = label("Hint", "福袋从天而降，点中足够的福袋即可领奖!", 40, INK, False,
                 "福袋从天而降，点中足够的福袋即可领奖!", "Lucky bags are falling: tap enough of them to win a prize!",
                 box=rect(pos=(0, -130), size=(size[0] - 2 * PAD, 110)))
    start = pill("OpenBtn", "Pictures/button_orange", (0.5, 0.5), (0, -280), (420, 130), "开始", "START")
    open_form = node("OpenForm", [rect(size=size), image("Pictures/frame_panel")],
                     [title("福袋雨", "Lucky Bag Rain"), bag, hint, start])
    timer = node("Timer", [rect((0.5, 1), pos=(0, -60 - 60), size=(360, 120)), image("Pictures/frame_inner", "#1b2a4acc")], [
        node("Icon", [rect((0, 0.5), pos=(30 + 40, 0), size=(80, 90)), image("Pictures/lucky_bag", raycast=False)]),
        label("Time", "20", 72, GOLD, box=rect((0, 0.5), pos=(130 + 100, 0), size=(200, 100))),
    ])
    tap_hint = label("Hint", "快点击福袋!", 44, CLOUD, True, "快点击福袋!", "Tap the bags!",
                     box=rect((0.5, 1), pos=(0, -60 - 120 - 20 - 35), size=(900, 70)))
    rain = node("FDYForm", [stretch(), image("Pictures/rain_sky", "#ffffffe6", raycast=False),
                            {"type": "RainAnime", "fields": {
                                "downPostions": [[x, y, 0] for x, y in DOWN],
                                "italicPostions": [[x, y, 0] for x, y in ITALIC],
                                "timeText": f"{p}/FDYForm/Timer/Time:Text",
                                "minDownSpeed": 1.0, "maxDownSpeed": 4.0, "createSpeed": 0.4, "time": 20,
                                "DidLine": 1400, "DownType": True}}],
                [timer, tap_hint], active=False)
    close = node("CloseBtn", [rect((1, 1), pos=(-60 - 55, -60 - 55), size=(110, 110)), image("Pictures/close"),
                              {"type": "Button"}])
    form = node("Form", [stretch()], [open_form, rain, close])
    fields = {"OpenButtnAnime": False, "fadeTime": 1, "rectTransform": "FDYPanel",
              "formTransForm": p, "IsPortrait": False, "buttons": [],
              "rainAnime": f"{p}/FDYForm:RainAnime", "fdItem": f"{p}/OpenForm/FdItem",
              "closeBtn": f"{p}/CloseBtn:Button", "openBtn": f"{p}/OpenForm/OpenBtn:Button",
              "formBtn": f"{p}/OpenForm/FdItem:Button", "OpenForm": f"{p}/OpenForm", "FDYForm": f"{p}/FDYForm",
              "closeBtnTime": 5}
    return panel_root("FDYPanel", fields, [dim(), form])


def fd_btn():
    """One falling bag: a button the size of the bag picture (scaled 0.8 to 1.2 when made)."""
    return node("FDBtn", [rect(size=(150, 169)), image("Pictures/lucky_bag"), {"type": "Button"}])


def event_template(name, tag, starter):
    return {"name": name, "tag": tag, "active": False, "components": [{"type": starter}]}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    ui = os.path.join(ROOT, "assets", "UI")
    write(os.path.join(ui, "GirdPanel.json"), gird_panel())
    write(os.path.join(ui, "FDPanel.json"), fd_panel())
    write(os.path.join(ui, "FDYPanel.json"), fdy_panel())
    write(os.path.join(ui, "Btn", "FDBtn.json"), fd_btn())
    templates = os.path.join(ROOT, "assets", "Templates")
    write(os.path.join(templates, "FDEvent.json"), event_template("FDEvent", "FD", "FDScene"))
    write(os.path.join(templates, "FDYEvent.json"), event_template("FDYEvent", "FDY", "FDYScene"))


if __name__ == "__main__":
    main()
