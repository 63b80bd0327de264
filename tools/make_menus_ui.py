#!/usr/bin/env python3
"""Writes the menu's panel layouts: assets/UI/MainPanel.json, LevelPanel.json and the three
video offers GetCoinsPanel.json, BrawnPanel.json and UnlockPanel.json, in the look of
docs/ui-style.md (the shapes shared with the ride's panels come from make_levels_ui).

Run from the repository root: python3 tools/make_menus_ui.py"""

from make_levels_ui import (CLOUD, DIM, EDGE, INK, PAD, image, node, rect, stretch, write_layouts)

GOLD, INK_SOFT = "#ffc43d", "#5b6577"
MIDDLE_LEFT = 3
LEVELS, PER_PAGE = 10, 5


def label(name, t, size=44, color=CLOUD, bold=True, cn=None, en=None, box=None, align=None):
    """A text; with cn/en it follows the language, without it is a number the code fills."""
    fields = {"text": t, "fontSize": size, "bold": bold, "color": color, "raycastTarget": False}
    if align is not None:
        fields["alignment"] = align
    comps = [box or stretch(), {"type": "Text", "fields": fields}]
    if cn and en:
        comps.append({"type": "LanguageTextComponent", "fields": {"ChineseText": cn, "EnglishText": en}})
    return node(name, comps)


def pill(name, picture, amin, pos, size, cn, en, children=None, active=True, pivot=None, label_box=None):
    kids = [label("Label", cn, 44, cn=cn, en=en, box=label_box)] + (children or [])
    return node(name, [rect(amin, pos=pos, size=size, pivot=pivot), image(picture), {"type": "Button"}],
                kids, active)


def video_mark(x=50):
    return node("VideoMark", [rect((0, 0.5), pos=(x, 0), size=(56, 56)), image("Pictures/video", raycast=False)])


def close_button(panel_size):
    # Its centre on the card's upper-right corner.
    return node("CloseBtn", [rect((1, 1), size=(110, 110)), image("Pictures/close"), {"type": "Button"}])


def title(cn, en):
    return node("Title", [rect((0.5, 1), pos=(0, 20), size=(560, 120)), image("Pictures/frame_title")],
                [label("Label", cn, 56, cn=cn, en=en)])


def panel_root(name, fields, children):
    return node(name, [stretch(), {"type": "AlphaGroup"}, {"type": name, "fields": fields}], children)


# ---------------------------------------------------------------- the main menu

ROW_Y = -(EDGE + 65)  # centre of the top row: 60 from the screen's top edge
TOP_H = 250           # the band across the top behind that row: the publisher's picture, or black
COUNTER = (400, 130)  # the coin and energy counters, each a button to its video offer
ENERGY_W = 496        # the energy counter holds the countdown too


def counter(name, icon, x, value_name, extra=None, width=COUNTER[0], value_width=220):
    kids = [
        node("Icon", [rect((0, 0.5), pos=(20 + 48, 0), size=(96, 96)), image(icon, raycast=False)]),
        label(value_name, "0", 44, GOLD if icon.endswith("coin") else CLOUD,
              box=rect((0, 0.5), pos=(20 + 96 + 20 + value_width / 2, 0), size=(value_width, 60)),
              align=MIDDLE_LEFT),
        node("Plus", [rect((1, 0.5), pos=(-20 - 30, 0), size=(60, 60)), image("Pictures/button_green", raycast=False)],
             [label("Label", "+", 44)]),
    ] + (extra or [])
    return node(name, [rect((0, 1), pos=(x + width / 2, ROW_Y), size=(width, COUNTER[1])),
                       image("Pictures/frame_inner", "#1b2a4acc"), {"type": "Button"}], kids)


def main_panel():
    p = "MainPanel/Form"
    # Between the amount and the plus: icon 20..116, amount 136..276, countdown 296..396.
    energy_timer = label("Timer", "05:00", 30, CLOUD, bold=False,
                         box=rect((0, 0.5), pos=(296 + 50, 0), size=(100, 40)))
    top = node("TopBar", [rect((0, 1), (1, 1), pos=(0, -TOP_H / 2), size=(0, TOP_H)),
                          image("Pictures/white", "#000000")], [])
    left_x = EDGE + 180  # centre of the left column of 360-wide buttons
    col = [("SignBtn", "签到", "Sign In"), ("ShopBtn", "商店", "Shop"),
           ("TurnBtn", "转盘", "Lucky Wheel"), ("PackBtn", "礼包", "Gift Pack")]
    column = [pill(n, "Pictures/button_blue", (0, 1), (left_x, -(TOP_H + 40 + 65 + i * (130 + 40))),
                   (360, 130), cn, en) for i, (n, cn, en) in enumerate(col)]
    # The lucky wheel sits in an entry of its own size that the channel hides on oppo
    # (AdShowTurn); the button inside is what the entrance flags switch.
    turn = column[2]
    turn["components"][0]["fields"]["anchorMin"] = [0, 0]
    turn["components"][0]["fields"]["anchorMax"] = [1, 1]
    turn["components"][0]["fields"]["anchoredPosition"] = [0, 0]
    turn["components"][0]["fields"]["sizeDelta"] = [0, 0]
    column[2] = node("TurnEntry", [rect((0, 1), pos=(left_x, -(TOP_H + 40 + 65 + 2 * (130 + 40))),
                                        size=(360, 130)), {"type": "AdShowTurn"}], [turn])
    # A second column, 40 right of the first: the garage and the two skin shops.
    col2 = [("GarageBtn", "车库", "Garage"), ("SkinsBtn", "皮肤", "Skins"), ("RoleBtn", "角色", "Rider"),
            ("GirdBtn", "九宫格", "Nine Grid")]
    column += [pill(n, "Pictures/button_blue", (0, 1), (left_x + 360 + 40, -(TOP_H + 40 + 65 + i * (130 + 40))),
                    (360, 130), cn, en) for i, (n, cn, en) in enumerate(col2)]
    small = [("SettingBtn", "设置", "Settings"), ("PrivacyBtn", "隐私", "Privacy"), ("MoreBtn", "更多", "More")]
    # From the right edge inwards: settings, privacy, more games, 40 apart.
    corner = [pill(n, "Pictures/button_blue", (1, 1), (-(EDGE + 120 + i * (240 + 40)), ROW_Y - 5),
                   (240, 120), cn, en) for i, (n, cn, en) in enumerate(small)]
    play = [
        pill("PlayTwoBtn", "Pictures/button_orange", (1, 0), (-(EDGE + 240), EDGE + 75), (480, 150),
             "关卡模式", "Levels"),
        pill("PlayOneBtn", "Pictures/button_orange", (1, 0), (-(EDGE + 240), EDGE + 150 + 40 + 75), (480, 150),
             # The label moves right to make room for what a ride costs: the energy icon and "-1".
             "自由骑行", "Free Ride", label_box=rect((0, 0), (1, 1), pos=(70, 0), size=(-140, 0)),
             children=[node("Cost", [rect((0, 0.5), pos=(40 + 60, 0), size=(120, 56))],
                   [node("Icon", [rect((0, 0.5), pos=(28, 0), size=(56, 56)), image("Pictures/energy", raycast=False)]),
                    label("Amount", "-1", 30, CLOUD, box=rect((1, 0.5), pos=(-28, 0), size=(56, 48)))])]),
    ]
    # Above the play buttons, shown by the channel: the side-bar invitation (AdShowSideBar)
    # and the desktop shortcut (AdShowDesktop, which also hides it once a shortcut exists).
    above = EDGE + 150 + 40 + 150 + 40 + 65
    channel = [
        pill("DesktopBtn", "Pictures/button_blue", (1, 0), (-(EDGE + 240), above), (360, 130),
             "添加到桌面", "Add to Desktop"),
        pill("SideBarBtn", "Pictures/button_blue", (1, 0), (-(EDGE + 240), above + 130 + 40), (360, 130),
             "侧边栏奖励", "Side Bar"),
    ]
    channel[0]["components"].append({"type": "AdShowDesktop"})
    channel[1]["components"].append({"type": "AdShowSideBar"})
    # The holder of the icon ad: nothing to draw (the icon view places the icon); when the
    # menu opens it asks the SDK for the icon ad.
    holder = node("IconAdHolder", [rect((1, 1), size=(0, 0)), {"type": "AdShowNotBtnView"}])
    form = node("Form", [stretch()], [
        counter("CoinsBtn", "Pictures/coin", EDGE, "Value"),
        counter("BrawnBtn", "Pictures/energy", EDGE + COUNTER[0] + 40, "Value", [energy_timer],
                width=ENERGY_W, value_width=140),
    ] + corner + column + play + channel + [holder])
    fields = {
        "OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "MainPanel",
        "formTransForm": p, "IsPortrait": False, "buttons": [],
        "coins": f"{p}/CoinsBtn/Value:Text", "brawns": f"{p}/BrawnBtn/Value:Text",
        "brawnsTime": f"{p}/BrawnBtn/Timer:Text",
        "playOneBtn": f"{p}/PlayOneBtn:Button", "playTwoBtn": f"{p}/PlayTwoBtn:Button",
        "privacyBtn": f"{p}/PrivacyBtn:Button", "moveBtn": f"{p}/MoreBtn:Button",
        "settingBtn": f"{p}/SettingBtn:Button", "coinsBtn": f"{p}/CoinsBtn:Button",
        "brawnBtn": f"{p}/BrawnBtn:Button", "signBtn": f"{p}/SignBtn:Button",
        "shopBtn": f"{p}/ShopBtn:Button", "turnBtn": f"{p}/TurnEntry/TurnBtn:Button",
        "sideBarBtn": f"{p}/SideBarBtn:Button",
        "packBtn": f"{p}/PackBtn:Button", "garageBtn": f"{p}/GarageBtn:Button",
        "skinsBtn": f"{p}/SkinsBtn:Button", "roleBtn": f"{p}/RoleBtn:Button",
        "girdBtn": f"{p}/GirdBtn:Button", "bgImg": "MainPanel/TopBar:Image",
        # In the order of the channel's entrance flags: the lucky wheel, the gift pack.
        "sceneEntrance": [f"{p}/TurnEntry/TurnBtn", f"{p}/PackBtn"],
    }
    # The band is the first child (it takes the inner alpha group); nothing dims the 3D
    # backdrop of the menu scene, which shows through the middle of the screen.
    return panel_root("MainPanel", fields, [top, form])


# ---------------------------------------------------------------- the level select

def level_button(n, x):
    return node(f"Level{n}", [rect(pos=(x, 20), size=(240, 240)), image("Pictures/button_orange"),
                              {"type": "Button"}], [
        label("Label", str(n), 72, CLOUD),
        # The lock mark: a gray pill over the button, the lock and the level's number.
        node("Lock", [stretch(), image("Pictures/button_gray", raycast=False)],
             [node("Icon", [rect(pos=(0, 30), size=(96, 96)), image("Pictures/lock", raycast=False)]),
              label("Number", str(n), 44, INK_SOFT, box=rect(pos=(0, -60), size=(200, 60)))]),
    ])


def level_panel():
    p = "LevelPanel/Form/Card"
    pages = []
    for page in range(-(-LEVELS // PER_PAGE)):
        ids = range(page * PER_PAGE + 1, min(LEVELS, (page + 1) * PER_PAGE) + 1)
        xs = [(i - (PER_PAGE - 1) / 2) * (240 + 40) for i in range(len(ids))]
        pages.append(node(f"Page{page + 1}", [stretch()], [level_button(n, x) for n, x in zip(ids, xs)],
                          active=page == 0))
    arrows = [
        # On the card's side edges, clear of the level buttons.
        node("PrevBtn", [rect((0, 0.5), pos=(0, 20), size=(120, 120)), image("Pictures/arrow_left"),
                         {"type": "Button"}]),
        node("NextBtn", [rect((1, 0.5), pos=(0, 20), size=(120, 120)), image("Pictures/arrow_right"),
                         {"type": "Button"}]),
    ]
    unlock = pill("UnlockAllBtn", "Pictures/button_orange", (0.5, 0), (0, PAD + 65), (480, 130),
                  "解锁全部", "Unlock All", [video_mark()])
    # The form stretches over the canvas (the safe-area inset narrows it from the screen's
    # sides) with the card centred inside.
    form = node("Form", [stretch()], [
        node("Card", [rect(size=(1600, 900)), image("Pictures/frame_panel")],
             [title("选择关卡", "Select Level")] + pages + arrows + [unlock, close_button((1600, 900))])])
    refs = []
    for page in range(len(pages)):
        for n in range(page * PER_PAGE + 1, min(LEVELS, (page + 1) * PER_PAGE) + 1):
            refs.append(f"{p}/Page{page + 1}/Level{n}")
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "LevelPanel",
              "formTransForm": "LevelPanel/Form", "IsPortrait": False, "buttons": [],
              "levelButtons": refs, "pages": [f"{p}/Page{i + 1}" for i in range(len(pages))],
              "CloseBtn": f"{p}/CloseBtn:Button", "prevBtn": f"{p}/PrevBtn:Button",
              "nextBtn": f"{p}/NextBtn:Button", "unlockAllBtn": f"{p}/UnlockAllBtn:Button"}
    return panel_root("LevelPanel", fields, [
        node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", DIM)]), form])


# ---------------------------------------------------------------- the video offers

def offer(panel, title_cn, title_en, icon, amount, msg_cn, msg_en, close_field, video_field, video_cn, video_en,
          hint_cn="看一段视频即可领取", hint_en="Watch a video to collect"):
    p = f"{panel}/Form/Card"
    reward = node("Reward", [rect((0.5, 1), pos=(0, -(40 + 40 + 70)), size=(900 - 2 * PAD, 140)),
                             image("Pictures/frame_inner")], [
        # A number sits right of the icon; a message, being longer, leaves the icon more room.
        node("Icon", [rect((0.5, 0.5), pos=(-120 if amount else -220, 0), size=(96, 96)), image(icon, raycast=False)]),
        label("Amount", amount, 72, INK, box=rect((0.5, 0.5), pos=(60, 0), size=(260, 100)), align=MIDDLE_LEFT)
        if amount else label("Amount", msg_cn, 40, INK, False, msg_cn, msg_en,
                             box=rect((0.5, 0.5), pos=(70, 0), size=(440, 100))),
    ])
    hint = label("Hint", hint_cn, 30, INK_SOFT, False, hint_cn, hint_en,
                 box=rect((0.5, 1), pos=(0, -(40 + 40 + 140 + 40 + 25)), size=(900 - 2 * PAD, 50)))
    video = pill("VideoBtn", "Pictures/button_green", (0.5, 0), (0, PAD + 65), (420, 130), video_cn, video_en,
                 [video_mark()])
    form = node("Form", [stretch()], [
        node("Card", [rect(size=(900, 560)), image("Pictures/frame_panel")],
             [title(title_cn, title_en), reward, hint, video, close_button((900, 560))])])
    fields = {"OpenButtnAnime": True, "fadeTime": 0.6, "rectTransform": panel, "formTransForm": f"{panel}/Form",
              "IsPortrait": False, "buttons": [f"{p}/VideoBtn"],
              close_field: f"{p}/CloseBtn:Button", video_field: f"{p}/VideoBtn:Button"}
    return panel_root(panel, fields, [node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", DIM)]), form])


def main():
    layouts = {
        "MainPanel": main_panel(),
        "LevelPanel": level_panel(),
        "GetCoinsPanel": offer("GetCoinsPanel", "免费金币", "Free Coins", "Pictures/coin", "5000",
                               "看一段视频即可领取", "Watch a video to collect", "noBtn", "freeBtn",
                               "免费领取", "Get Free"),
        "BrawnPanel": offer("BrawnPanel", "体力不足", "More Energy", "Pictures/energy", "+10",
                            "看一段视频即可领取", "Watch a video to collect", "noBtn", "freeBtn",
                            "免费领取", "Get Free"),
        "UnlockPanel": offer("UnlockPanel", "解锁关卡", "Unlock Level", "Pictures/lock", None,
                             "解锁下一关", "Unlock the next level", "closeBtn", "unLockBtn",
                             "解锁", "Unlock", "看一段视频即可解锁", "Watch a video to unlock"),
    }
    write_layouts(layouts)


if __name__ == "__main__":
    main()
