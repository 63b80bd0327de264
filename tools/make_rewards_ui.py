#!/usr/bin/env python3
"""Writes the reward panels' layouts: assets/UI/SignPanel.json (the seven-day sign-in),
PackPanel.json (the newcomer gift pack) and ProbabilityPanel.json (the wheel's odds), in the
look of docs/ui-style.md.

Run from the repository root: python3 tools/make_rewards_ui.py"""

from make_levels_ui import CLOUD, DIM, INK, PAD, image, node, rect, stretch, write_layouts
from make_menus_ui import GOLD, INK_SOFT, close_button, label, panel_root, pill, title, video_mark

SIGN_COINS = [200, 400, 600, 700, 900, 1000, 5000]
CARD = (1600, 900)
DAY_H = 350
BUTTON = (300, 120)


def dim():
    return node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", DIM)])


def day_box(n, x, y, width):
    """Day n: children 0 title, 1 icon, 2 amount, then the three markers 3 missed, 4 today,
    5 signed, in that order (the calendar shows and hides them by position)."""
    coins = SIGN_COINS[n - 1]
    button_y = -DAY_H / 2 + 10 + BUTTON[1] / 2
    missed = node("Missed", [stretch()], [
        label("Hint", "未签到", 30, INK_SOFT, False, "未签到", "Not signed",
              box=rect((0.5, 0.5), pos=(0, button_y), size=(width - 40, 50))),
        pill("BuSignBtn", "Pictures/button_blue", (0.5, 0.5), (0, button_y), BUTTON, "补签", "Make Up",
             [video_mark(46)], label_box=rect((0.5, 0.5), pos=(30, 0), size=(200, 60))),
    ])
    today = node("Today", [stretch()], [
        node("Glow", [stretch(), image("Pictures/frame_glow", raycast=False)]),
        pill("SignBtn", "Pictures/button_green", (0.5, 0.5), (0, button_y), BUTTON, "签到", "Sign In"),
    ], active=False)
    done = node("Signed", [stretch(), image("Pictures/frame_inner", "#9DB0C8", raycast=False)], [
        node("Tick", [rect((0.5, 0.5), pos=(0, 25), size=(120, 120)), image("Pictures/tick", raycast=False)]),
        label("Label", "已签到", 44, CLOUD, True, "已签到", "Signed",
              box=rect((0.5, 0.5), pos=(0, button_y), size=(width - 40, 60))),
    ], active=False)
    # The signed overlay hides the day's content but keeps its name.
    done["children"].insert(0, label("Title", f"第{n}天", 36, CLOUD, True, f"第{n}天", f"Day {n}",
                                     box=rect((0.5, 0.5), pos=(0, DAY_H / 2 - 40), size=(width - 40, 50))))
    icon = "Pictures/gift" if n == 7 else "Pictures/coin"
    icon_size = 110 if n == 7 else 96
    return node(f"Day{n}", [rect((0.5, 1), pos=(x, y), size=(width, DAY_H)), image("Pictures/frame_inner")], [
        label("Title", f"第{n}天", 36, INK, True, f"第{n}天", f"Day {n}",
              box=rect((0.5, 0.5), pos=(0, DAY_H / 2 - 40), size=(width - 40, 50))),
        node("Icon", [rect((0.5, 0.5), pos=(0, 55), size=(icon_size, icon_size)),
                      image(icon, raycast=False)]),
        label("Amount", f"×{coins}", 44, INK, True,
              box=rect((0.5, 0.5), pos=(0, -25), size=(width - 40, 56))),
        missed, today, done,
    ])


def sign_panel():
    p = "SignPanel/Form/Card"
    inner = CARD[0] - 2 * PAD
    w4 = (inner - 3 * 40) / 4
    days = []
    top = -100
    for i in range(4):
        x = -inner / 2 + w4 / 2 + i * (w4 + 40)
        days.append(day_box(i + 1, x, top - DAY_H / 2 + DAY_H / 2, w4))
    y2 = top - DAY_H - 40
    for i in range(2):
        x = -inner / 2 + w4 / 2 + i * (w4 + 40)
        days.append(day_box(i + 5, x, y2, w4))
    w7 = 2 * w4 + 40
    days.append(day_box(7, inner / 2 - w7 / 2, y2, w7))
    # The day boxes hang from the card's top edge: anchored (0.5, 1), pivot centred, so the
    # position is the box's centre measured from the top.
    for d in days:
        f = d["components"][0]["fields"]
        f["anchoredPosition"][1] -= DAY_H / 2
    form = node("Form", [stretch()], [
        node("Card", [rect(size=CARD), image("Pictures/frame_panel")],
             [title("每日签到", "Daily Sign-in")] + days + [close_button(CARD)])])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "SignPanel",
              "formTransForm": "SignPanel/Form", "IsPortrait": False, "buttons": [],
              "closeBtn": f"{p}/CloseBtn:Button", "rewardDay": 7,
              "checkInButtons": [f"{p}/Day{n}" for n in range(1, 8)]}
    return panel_root("SignPanel", fields, [dim(), form])


def pack_panel():
    p = "PackPanel/Form/Card"
    size = (900, 600)
    reward = node("Reward", [rect((0.5, 1), pos=(0, -(40 + 40 + 110)), size=(900 - 2 * PAD, 220)),
                             image("Pictures/frame_inner")], [
        node("Gift", [rect((0, 0.5), pos=(40 + 90, 0), size=(180, 180)), image("Pictures/gift", raycast=False)]),
        node("CoinIcon", [rect((0, 0.5), pos=(280 + 48, 45), size=(96, 96)), image("Pictures/coin", raycast=False)]),
        label("Coins", "×2000", 56, INK, box=rect((0, 0.5), pos=(396 + 170, 45), size=(340, 80)), align=3),
        node("EnergyIcon", [rect((0, 0.5), pos=(280 + 48, -55), size=(96, 96)),
                            image("Pictures/energy", raycast=False)]),
        label("Brawns", "×20", 56, INK, box=rect((0, 0.5), pos=(396 + 170, -55), size=(340, 80)), align=3),
    ])
    hint = label("Hint", "看一段视频即可领取，仅限一次", 30, INK_SOFT, False, "看一段视频即可领取，仅限一次",
                 "Watch a video to collect, once only",
                 box=rect((0.5, 1), pos=(0, -(40 + 40 + 220 + 40 + 25)), size=(900 - 2 * PAD, 50)))
    claimed = label("Claimed", "已领取", 44, INK_SOFT, True, "已领取", "Claimed",
                    box=rect((0.5, 0), pos=(0, PAD + 65), size=(420, 130)))
    claim = pill("GetPackBtn", "Pictures/button_green", (0.5, 0), (0, PAD + 65), (420, 130), "免费领取", "Get Free",
                 [video_mark()])
    form = node("Form", [stretch()], [
        node("Card", [rect(size=size), image("Pictures/frame_panel")],
             [title("新手礼包", "Starter Pack"), reward, hint, claimed, claim, close_button(size)])])
    fields = {"OpenButtnAnime": True, "fadeTime": 0.6, "rectTransform": "PackPanel",
              "formTransForm": "PackPanel/Form", "IsPortrait": False, "buttons": [f"{p}/GetPackBtn"],
              "closeBtn": f"{p}/CloseBtn:Button", "getPackBtn": f"{p}/GetPackBtn:Button",
              "itemSprite": "Pictures/gift"}
    return panel_root("PackPanel", fields, [dim(), form])


# The wheel's prizes by segment and their odds: the first seven one in seven each, the
# eighth never drawn.
WHEEL = [("coin", 100), ("energy", 1), ("coin", 200), ("energy", 2), ("coin", 300), ("energy", 3),
         ("coin", 400), ("energy", 4)]


def probability_panel():
    p = "ProbabilityPanel/Form/Card"
    size = (900, 600)
    rows = []
    col_w = (900 - 2 * PAD - 40) / 2
    for i, (kind, amount) in enumerate(WHEEL):
        col, row = i // 4, i % 4
        x = -(900 - 2 * PAD) / 2 + col_w / 2 + col * (col_w + 40)
        y = -(40 + 40 + 60) - row * 90
        odds = "0%" if i == 7 else "14.3%"
        rows.append(node(f"Prize{i + 1}", [rect((0.5, 1), pos=(x, y), size=(col_w, 80)),
                                           image("Pictures/frame_inner")], [
            node("Icon", [rect((0, 0.5), pos=(20 + 32, 0), size=(64, 64)),
                          image(f"Pictures/{kind}", raycast=False)]),
            label("Amount", f"×{amount}", 40, INK, box=rect((0, 0.5), pos=(104 + 80, 0), size=(160, 60)), align=3),
            label("Odds", odds, 40, INK, box=rect((1, 0.5), pos=(-20 - 70, 0), size=(140, 60)), align=5),
        ]))
    note = label("Note", "每次抽奖结果相互独立", 30, INK_SOFT, False, "每次抽奖结果相互独立",
                 "Every spin is drawn on its own", box=rect((0.5, 0), pos=(0, PAD + 25), size=(900 - 2 * PAD, 50)))
    form = node("Form", [stretch()], [
        node("Card", [rect(size=size), image("Pictures/frame_panel")],
             [title("抽奖概率", "Odds")] + rows + [note, close_button(size)])])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "ProbabilityPanel",
              "formTransForm": "ProbabilityPanel/Form", "IsPortrait": False, "buttons": [],
              "closeBtn": f"{p}/CloseBtn:Button"}
    return panel_root("ProbabilityPanel", fields, [dim(), form])


def turn_panel():
    """The wheel left of centre with the pointer at its top; the two spin buttons, the odds
    and the price on the right. Segment n's prize sits (n - 1) x 45 degrees anticlockwise from
    the top (a positive angle turns the wheel clockwise on screen), so the wheel's angle 45 (n - 1) brings it under the pointer."""
    import math
    p = "TurnPanel/Form/Card"
    wheel_d = 700
    prizes = []
    for i, (kind, amount) in enumerate(WHEEL):
        a = math.radians(i * 45)
        r = 230
        prizes.append({"name": f"Prize{i + 1}", "transform": {"rotation": [0, 0, -i * 45]},
                       "components": [rect(pos=(-r * math.sin(a), r * math.cos(a)), size=(150, 170))],
                       "children": [
                           node("Icon", [rect((0.5, 0.5), pos=(0, 30), size=(84, 84)),
                                         image(f"Pictures/{kind}", raycast=False)]),
                           label("Amount", f"×{amount}", 40, CLOUD, box=rect((0.5, 0.5), pos=(0, -40), size=(150, 56))),
                       ]})
    wheel = node("Wheel", [rect((0.5, 0.5), pos=(-330, -40), size=(wheel_d, wheel_d)), image("Pictures/wheel", raycast=False)],
                 prizes)
    pointer = node("Pointer", [rect((0.5, 0.5), pos=(-330, -40 + wheel_d / 2 - 30), size=(100, 125)),
                               image("Pictures/pointer", raycast=False)])
    right_x = 460
    price = node("PriceBox", [rect((0.5, 0.5), pos=(right_x, 160), size=(420, 120)), image("Pictures/frame_inner")], [
        node("Icon", [rect((0, 0.5), pos=(40 + 48, 0), size=(96, 96)), image("Pictures/coin", raycast=False)]),
        label("Price", "X500", 56, INK, box=rect((0, 0.5), pos=(156 + 120, 0), size=(240, 80)), align=3),
    ])
    coin = pill("CoinDrawBtn", "Pictures/button_orange", (0.5, 0.5), (right_x, 0), (420, 130), "抽一次", "Spin Once")
    ad = pill("AdDrawBtn", "Pictures/button_green", (0.5, 0.5), (right_x, -170), (420, 130), "免费抽五次", "5 Free Spins",
              [video_mark()], label_box=rect((0.5, 0.5), pos=(30, 0), size=(320, 60)))
    odds = pill("ProbabilityBtn", "Pictures/button_blue", (0.5, 0.5), (right_x, -340), (360, 120), "抽奖概率", "Odds")
    form = node("Form", [stretch()], [
        node("Card", [rect(size=CARD), image("Pictures/frame_panel")],
             [title("幸运转盘", "Lucky Wheel"), wheel, pointer, price, coin, ad, odds, close_button(CARD)])])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "TurnPanel",
              "formTransForm": "TurnPanel/Form", "IsPortrait": False, "buttons": [],
              "turnTable": f"{p}/Wheel", "adDrawBtn": f"{p}/AdDrawBtn:Button", "coinDrawBtn": f"{p}/CoinDrawBtn:Button",
              "probabilityBtn": f"{p}/ProbabilityBtn:Button", "closeBtn": f"{p}/CloseBtn:Button",
              "price": f"{p}/PriceBox/Price:Text", "drawPrice": 500}
    return panel_root("TurnPanel", fields, [dim(), form])


def main():
    layouts = {"SignPanel": sign_panel(), "PackPanel": pack_panel(), "ProbabilityPanel": probability_panel(),
               "TurnPanel": turn_panel()}
    write_layouts(layouts)


if __name__ == "__main__":
    main()
