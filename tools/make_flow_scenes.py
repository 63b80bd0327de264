#!/usr/bin/env python3
"""Writes the scenes around the rides and the panels of the game's edges, in the look of
docs/ui-style.md:

- assets/Scenes/ConsentScene.json (privacy consent and health advice), StartScene.json,
  MenuScene.json (the 3D backdrop: the bike in use on a turning stand), LoadScene.json,
  LoadHomeScene.json, NexaPrivacyPolicy.json;
- assets/Templates/DPrivacyPolicy.json (the policy text under the SDK receiver) and
  assets/Templates/BikeShowcase.json (the stand with the four bikes, for the menu and the
  garage);
- assets/UI/StartPanel.json, LoadPanel.json, SettingPanel.json, ExitPanel.json,
  LogoutPanel.json, SidebarPanel.json.

The bikes are the ride's own models (tools/make_levels_parts.py). Run from the repository
root: python3 tools/make_flow_scenes.py"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import make_levels_parts as parts  # noqa: E402
from make_levels_parts import comp, ent, rgb, shape  # noqa: E402
from make_levels_ui import image, node, rect, stretch, text  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CLOUD, INK, INK_SOFT, DIM = "#ffffff", "#1b2a4a", "#5b6577", "#00000099"
SKY, SKY_LIP, MIST = "#2e9bff", "#1f7ae0", "#eaf4ff"
PAD, GAP = 60, 40
BUTTON = (360, 130)


def label(cn, en, size=44, color=CLOUD, bold=True, name="Label", align=None, wrap=True):
    t = {"text": cn, "fontSize": size, "bold": bold, "color": color, "raycastTarget": False}
    if align:
        t["alignment"] = align
    if not wrap:
        t["wrap"] = False
    return node(name, [stretch(), {"type": "Text", "fields": t},
                       {"type": "LanguageTextComponent", "fields": {"ChineseText": cn, "EnglishText": en}}])


def text_box(name, cn, en, amin, amax, pos, size, font=40, color=INK, bold=False, align=None,
             localised=True):
    f = {"text": cn, "fontSize": font, "bold": bold, "color": color, "raycastTarget": False,
         "wrap": True}
    if align:
        f["alignment"] = align
    comps = [rect(amin, amax, pos, size), {"type": "Text", "fields": f}]
    if localised:
        comps.append({"type": "LanguageTextComponent", "fields": {"ChineseText": cn, "EnglishText": en}})
    return node(name, comps)


def button(name, picture, amin, pos, cn, en, size=BUTTON, extra=(), children=(), font=44):
    return node(name, [rect(amin, pos=pos, size=size), image(picture), {"type": "Button"}] + list(extra),
                [label(cn, en, font)] + list(children))


def title(cn, en):
    return node("Title", [rect((0.5, 1), pos=(0, 20), size=(560, 120)), image("Pictures/frame_title")],
                [label(cn, en, 56)])


def close_button(panel):
    # The round close on the card's upper-right corner, its centre on the corner.
    return node("CloseBtn", [rect((1, 1), pos=(0, 0), size=(110, 110)), image("Pictures/close"),
                             {"type": "Button"}])


def panel(name, card_size, card_children, fields, buttons=()):
    """A dialog: the root over the canvas, the dim backdrop first, then the form. The form
    stretches over the canvas so the safe-area inset narrows it from the screen's sides; the
    card is centred inside it."""
    f = {"OpenButtnAnime": bool(buttons), "fadeTime": 0.6, "rectTransform": name,
         "formTransForm": f"{name}/Form", "IsPortrait": False,
         "buttons": [f"{name}/Form/Card/{b}" for b in buttons]}
    f.update(fields)
    card = node("Card", [rect(size=card_size), image("Pictures/frame_panel")], card_children)
    return node(name, [stretch(), {"type": "AlphaGroup"}, {"type": name, "fields": f}], [
        node("Dim", [stretch(), {"type": "AlphaGroup"}, image(color=DIM)]),
        node("Form", [stretch()], [card]),
    ])


# ---------------------------------------------------------------- the loading bars

def bar_panel(name, caption_cn, caption_en):
    """The start and loading panels: a picture over the whole screen (black until the SDK
    sends one), the bar near the bottom and its caption above it. Laid out as the bar's
    run begins (bar hidden, fill and caption transparent), so no frame shows them early."""
    p = f"{name}"
    bar_w, bar_h = 1200, 44
    slider = node("Slider", [rect((0.5, 0), pos=(0, 160), size=(bar_w, bar_h)),
                             {"type": "Slider", "fields": {"fillRect": f"{p}/Form/Slider/Fill Area/Fill:UiRect",
                                                           "interactable": False}}], [
        node("Background", [stretch(), image("Pictures/white", "#1b2a4acc")]),
        node("Fill Area", [rect((0, 0), (1, 1), (0, 0), (-12, -12))], [
            node("Fill", [stretch(), image("Pictures/white", "#ffc43d00")]),
        ]),
    ], active=False)
    caption = text_box("LoadText", caption_cn, caption_en, (0.5, 0), None, (0, 250), (1200, 60),
                       font=40, color="#ffffff00", bold=True)
    bg = node("Background", [stretch(), image("Pictures/white", "#000000")])
    # The game's name over the background, until the SDK's picture replaces the black.
    logo = node("Logo", [rect((0.5, 0.5), pos=(0, 120), size=(1400, 200))], [
        node("Name", [stretch(), {"type": "Text", "fields": {
            "text": "KESTREL MOTO", "fontSize": 140, "bold": True, "color": "#ffc43d",
            "raycastTarget": False}}]),
        text_box("Tagline", "越野摩托 · 十个关卡", "Off-road bikes · ten levels", (0.5, 0), None, (0, -40),
                 (1400, 60), font=44, color=CLOUD)])
    return node(name, [stretch(), {"type": "AlphaGroup"}, {"type": name, "fields": {
        "OpenButtnAnime": False, "rectTransform": p, "formTransForm": f"{p}/Form", "IsPortrait": False,
        "slider": f"{p}/Form/Slider:Slider", "bgImg": f"{p}/Backdrop/Background:Image",
        "fillImg": f"{p}/Form/Slider/Fill Area/Fill:Image", "loadText": f"{p}/Form/LoadText:Text",
        "loadSpeed": 1}}], [
        node("Backdrop", [stretch(), {"type": "AlphaGroup"}], [bg, logo]),
        node("Form", [stretch()], [slider, caption]),
    ])


# ---------------------------------------------------------------- the dialogs

def setting_panel():
    n = "SettingPanel"
    w, h = 1200, 860
    # Rows from the top, under the ribbon: music, sound, then the mail line, then the
    # exit / logout row at the bottom.
    def volume_row(row, y, cn, en, target):
        open_b = f"{target}OpenBtn"
        close_b = f"{target}CloseBtn"
        def vbtn(bname, x, value, cn2, en2, picture):
            return node(bname, [rect((0.5, 1), pos=(x, y), size=(260, 120)), image(picture),
                                {"type": "Button"},
                                {"type": "VolumeButton", "fields": {"target": target, "value": value,
                                                                    "mark": f"{n}/Form/Card/{bname}/Tick"}}],
                        [label(cn2, en2, 40),
                         node("Tick", [rect((1, 1), pos=(-14, -14), size=(56, 56)), image("Pictures/tick", raycast=False)],
                              active=False)])
        return [
            text_box(f"{row}Label", cn, en, (0.5, 1), None, (-340, y), (340, 110), font=44, bold=True,
                     align=3),
            vbtn(open_b, 110, 1, "开", "On", "Pictures/button_green"),
            vbtn(close_b, 410, 0, "关", "Off", "Pictures/button_blue"),
        ]
    rows = volume_row("Music", -190, "音乐", "Music", "music") + \
        volume_row("Sound", -340, "音效", "Sound", "sound")
    card = [title("设置", "Settings"), close_button(n)] + rows + [
        node("Email", [rect((0.5, 1), pos=(0, -480), size=(w - 2 * PAD, 70)),
                       {"type": "Text", "fields": {"text": "", "fontSize": 36, "color": INK_SOFT,
                                                   "raycastTarget": False}}]),
        button("ExitBtn", "Pictures/button_orange", (0.5, 0), (-200, PAD + 65), "退出游戏", "Exit game"),
        button("LogoutBtn", "Pictures/button_blue", (0.5, 0), (200, PAD + 65), "退出登录", "Log out"),
    ]
    c = f"{n}/Form/Card"
    return panel(n, (w, h), card, {
        "closeBtn": f"{c}/CloseBtn:Button", "musicOpenBtn": f"{c}/musicOpenBtn:Button",
        "musicCloseBtn": f"{c}/musicCloseBtn:Button", "soundOpenBtn": f"{c}/soundOpenBtn:Button",
        "soundCloseBtn": f"{c}/soundCloseBtn:Button", "exitBtn": f"{c}/ExitBtn:Button",
        "logoutBtn": f"{c}/LogoutBtn:Button", "email": f"{c}/Email:Text"},
        buttons=("ExitBtn", "LogoutBtn"))


def confirm_panel(n, title_cn, title_en, msg_cn, msg_en, yes_cn, yes_en, no_cn, no_en,
                  yes_name="YesBtn", no_name="NoBtn", yes_field="yesBtn", no_field="noBtn",
                  yes_picture="Pictures/button_orange", no_picture="Pictures/button_blue"):
    w, h = 900, 520
    card = [
        title(title_cn, title_en),
        text_box("Message", msg_cn, msg_en, (0, 0), (1, 1), (0, 65), (-2 * PAD, -330)),
        button(no_name, no_picture, (0.5, 0), (-200, PAD + 65), no_cn, no_en),
        button(yes_name, yes_picture, (0.5, 0), (200, PAD + 65), yes_cn, yes_en),
    ]
    c = f"{n}/Form/Card"
    return panel(n, (w, h), card, {yes_field: f"{c}/{yes_name}:Button", no_field: f"{c}/{no_name}:Button"},
                 buttons=(no_name, yes_name))


def sidebar_panel():
    n = "SidebarPanel"
    w, h = 900, 600
    card = [
        title("添加到侧边栏", "Add to sidebar"), close_button(n),
        text_box("Message", "从侧边栏进入游戏，下次打开更方便，还能领取奖励！",
                 "Start the game from the sidebar: quicker to open next time, with a reward!",
                 (0, 0), (1, 1), (0, 65), (-2 * PAD, -330)),
        button("OkBtn", "Pictures/button_green", (0.5, 0), (0, PAD + 65), "去添加", "Add it"),
    ]
    c = f"{n}/Form/Card"
    return panel(n, (w, h), card, {"okBtm": f"{c}/OkBtn:Button", "closeBtn": f"{c}/CloseBtn:Button"},
                 buttons=("OkBtn",))


# ---------------------------------------------------------------- scenes

def scene_canvas(name, children, sort=0):
    return ent(name, comps=[comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0,
                                 sortOrder=sort), comp("UiRect")], children=children)


def music_manager():
    # The one audio manager of the run; it keeps itself across scene loads.
    return ent("BKMusic", comps=[comp("BKMusic", bgmClip="Sounds/BGM", BtnClips=["Sounds/Button"])])


HEALTH_CN = ("抵制不良游戏，拒绝盗版游戏。\n注意自我保护，谨防受骗上当。\n"
             "适度游戏益脑，沉迷游戏伤身。\n合理安排时间，享受健康生活。")
HEALTH_EN = ("Say no to harmful and pirated games.\nProtect yourself and beware of scams.\n"
             "Play in moderation: too much gaming harms your health.\nPlan your time and enjoy a healthy life.")


def consent_scene():
    c = "ConsentCanvas"
    w, h = 1400, 760
    pp = node("PPView", [stretch()], [
        node("Card", [rect(size=(w, h)), image("Pictures/frame_panel")], [
            title("隐私政策", "Privacy policy"),
            text_box("Message",
                     "欢迎来到 Kestrel Moto！我们非常重视你的个人信息和隐私。开始游戏前，请阅读"
                     "《隐私政策》，了解我们收集哪些信息、如何使用和保护它们。点击“同意”即表示你已"
                     "阅读并同意这些条款。",
                     "Welcome to Kestrel Moto! Your personal data and privacy matter to us. Before "
                     "you play, please read the privacy policy: what we collect, how we use it and how "
                     "we protect it. Tap \u201cAgree\u201d to accept it.",
                     (0, 1), (1, 1), (0, -250), (-2 * PAD, 280), align=0),
            button("PolicyBtn", "Pictures/button_blue", (0.5, 0), (-210, PAD + 130 + GAP + 50),
                   "《隐私政策》", "Privacy policy", size=(380, 100), font=38),
            button("DetailsBtn", "Pictures/button_blue", (0.5, 0), (210, PAD + 130 + GAP + 50),
                   "在游戏中阅读", "Read it here", size=(380, 100), font=38),
            button("ExitBtn", "Pictures/button_gray", (0.5, 0), (-220, PAD + 65), "不同意", "Decline"),
            button("AgreeBtn", "Pictures/button_green", (0.5, 0), (220, PAD + 65), "同意", "Agree"),
        ]),
    ], active=False)
    hd = node("HDView", [stretch()], [
        node("Title", [rect((0.5, 1), pos=(0, -230), size=(1400, 110)),
                       {"type": "Text", "fields": {"text": "健康游戏忠告", "fontSize": 72, "bold": True,
                                                   "color": CLOUD, "raycastTarget": False}},
                       {"type": "LanguageTextComponent", "fields": {"ChineseText": "健康游戏忠告",
                                                                    "EnglishText": "Healthy gaming advice"}}]),
        text_box("Advice", HEALTH_CN, HEALTH_EN, (0.5, 0.5), None, (0, 20), (1500, 340), font=48,
                 color=CLOUD, bold=True),
        node("Age", [rect((1, 1), pos=(-(60 + 64), -(60 + 80)), size=(128, 160)),
                     image("Pictures/age_8", raycast=False)], active=False),
        node("Author", [rect((0.5, 0), pos=(0, 150), size=(1600, 50)),
                        {"type": "Text", "fields": {"text": "", "fontSize": 30, "color": "#ffffffdd",
                                                    "raycastTarget": False}}], active=False),
        node("Number", [rect((0.5, 0), pos=(0, 95), size=(1600, 50)),
                        {"type": "Text", "fields": {"text": "", "fontSize": 30, "color": "#ffffffdd",
                                                    "raycastTarget": False}}], active=False),
    ], active=False)
    canvas = scene_canvas(c, [node("Background", [stretch(), image("Pictures/white", SKY)]), pp, hd])
    v = f"{c}/PPView/Card"
    consent = comp("NexaPP", ppView=f"{c}/PPView", hdView=f"{c}/HDView", AGE=f"{c}/HDView/Age:Image",
                   SCI_author=f"{c}/HDView/Author:Text", SCI_number=f"{c}/HDView/Number:Text",
                   AGEImgArr=["Pictures/age_8", "Pictures/age_12", "Pictures/age_16", "Pictures/age_18"],
                   policyBtn=f"{v}/PolicyBtn:Button", detailsBtn=f"{v}/DetailsBtn:Button",
                   agreeBtn=f"{v}/AgreeBtn:Button", exitBtn=f"{v}/ExitBtn:Button")
    return [ent("Scene", comps=[consent]), music_manager(), ui_camera(), canvas]


def ui_camera(color=rgb(0.18, 0.61, 1.0)):
    return ent("Camera", (0, 1, -10), tag="MainCamera",
               comps=[comp("Camera", clear="color", clearColor=color, depth=0)])


def bike_on_stand(name, body, accent, style, bike_id, price, active):
    model = parts.bike_model(name, body, accent, style, True)
    half = parts.WHEELBASE / 2
    front = parts.visible_wheel("FrontWheel", rgb(0.08, 0.08, 0.08), rgb(0.6, 0.6, 0.65))
    rear = parts.visible_wheel("RearWheel", rgb(0.08, 0.08, 0.08), rgb(0.6, 0.6, 0.65))
    front["transform"] = {"position": [0, parts.WHEEL_Y - 0.1, round(half, 4)]}
    rear["transform"] = {"position": [0, parts.WHEEL_Y - 0.1, round(-half, 4)]}
    bar = ent("Handlebar", (0, 1.02, 0.55), children=[
        shape("Bar", "cylinder", (0, 0.05, 0.05), (0.05, 0.36, 0.05), rgb(0.15, 0.15, 0.15), rot=(0, 0, 90)),
        shape("Fork", "cube", (0, -0.3, 0.1), (0.06, 0.6, 0.06), rgb(0.75, 0.75, 0.78), rot=(-20, 0, 0),
              smoothness=0.9)])
    e = ent(f"Bike{bike_id}", children=[model, front, rear, bar], active=active,
            comps=[comp("BikeItem", id=bike_id, price=price, state=0)])
    return e


BIKE_PRICES = [0, 800, 1600, 3000]


def showcase(path_prefix=""):
    """The turning stand with the four bikes (only the one in use shows)."""
    bikes = [bike_on_stand(n, b, a, s, i, BIKE_PRICES[i], i == 0)
             for i, (n, b, a, s) in enumerate(parts.BIKE_LOOKS)]
    root = f"{path_prefix}Showcase"
    # The stand turns about its own centre (`showcasecam`, one turn in 18 s of real time).
    stand = ent("Turntable", (0, 0, 0), comps=[comp("showcasecam", rotationPoint=f"{root}/Turntable")],
                children=[
        shape("Plinth", "cylinder", (0, -0.12, 0), (2.7, 0.12, 2.7), rgb(0.93, 0.95, 0.98), smoothness=0.5),
        shape("Ring", "cylinder", (0, -0.2, 0), (2.95, 0.1, 2.95), rgb(0.18, 0.48, 0.88), smoothness=0.6),
    ] + bikes + [parts.rider(f"{root}/Turntable/Rider")])
    return ent("Showcase", comps=[comp("BikeShowcase", turntable=f"{root}/Turntable",
                                       bikes=[f"{root}/Turntable/Bike{i}:BikeItem" for i in range(4)],
                                       degreesPerSecond=0)],
               children=[stand])


def menu_scene():
    # The camera looks down a little at the stand; the bike stands in the middle of the
    # screen, where the main menu leaves room between its side columns.
    cam = ent("MenuCamera", (0, 2.0, -6.6), (12, 0, 0), tag="MainCamera", comps=[
        comp("Camera", fieldOfView=40, farClip=200, depth=0)])
    floor = shape("Floor", "plane", (0, -0.25, 0), (8, 1, 8), rgb(0.86, 0.91, 0.97), smoothness=0.2)
    # No wall: the floor fades into the sky's horizon through the fog, a studio without seams.
    key = ent("KeyLight", (0, 30, 0), (50, -30, 0), comps=[
        comp("Light", type="directional", color=rgb(1, 0.97, 0.9), intensity=1.1, shadows=True,
             shadowStrength=0.55)])
    rim = ent("RimLight", (-2.5, 2.6, 2.2), comps=[
        comp("Light", type="point", color=rgb(0.55, 0.75, 1.0), intensity=2.2, range=7)])
    fill = ent("FillLight", (2.6, 1.8, -2.0), comps=[
        comp("Light", type="point", color=rgb(1.0, 0.75, 0.5), intensity=1.4, range=6)])
    horizon = rgb(0.8, 0.88, 0.97)
    settings = comp("RenderSettings", skyTop=rgb(0.22, 0.5, 0.9), skyHorizon=horizon,
                    skyBottom=horizon, ambient=rgb(0.5, 0.54, 0.6), fog=True, fogColor=horizon,
                    fogStart=9, fogEnd=26)
    scene = comp("MenuScene", bikeItems=[f"Showcase/Turntable/Bike{i}:BikeItem" for i in range(4)])
    # The audio manager too, so a run started here (--scene MenuScene) has one; a second one
    # removes itself when the run already has it.
    return [ent("Scene", comps=[scene, settings]), music_manager(), cam, key, rim, fill, floor,
            showcase()]


def details_template():
    """The policy text under the SDK receiver: its own canvas (1024 × 576 landscape, set up
    again when it starts), above everything else of the game."""
    n = "DPrivacyPolicy"
    w, h = 900, 520
    body = node("Scroll", [rect((0, 0), (1, 1), (0, 25), (-80, -170)),
                           {"type": "ScrollArea", "fields": {"content": f"{n}/View/Card/Scroll/Content:UiRect"}},
                           image("Pictures/white", MIST)], [
        node("Content", [rect((0, 1), (1, 1), (0, 0), (-40, 1200), pivot=(0.5, 1)),
                         {"type": "Text", "fields": {"text": "", "fontSize": 24, "color": INK, "wrap": True,
                                                     "alignment": 0, "raycastTarget": False}}]),
    ])
    card = node("Card", [rect(size=(w, h)), image("Pictures/frame_panel")], [
        node("Title", [rect((0.5, 1), pos=(0, 10), size=(300, 68)), image("Pictures/frame_title")],
             [label("隐私政策", "Privacy policy", 30)]),
        body,
        node("CloseBtn", [rect((0.5, 0), pos=(0, 50), size=(200, 70)), image("Pictures/button_green"),
                          {"type": "Button"}], [label("关闭", "Close", 28)]),
    ])
    view = node("View", [stretch()], [node("Dim", [stretch(), image(color=DIM)]), card], active=False)
    return node(n, [
        {"type": "UiRect"},
        {"type": "Canvas", "fields": {"referenceResolution": [1024, 576], "matchWidthOrHeight": 1,
                                      "sortOrder": 50}},
        {"type": "NexaPPDetails", "fields": {"contetText": f"{n}/View/Card/Scroll/Content:Text",
                                             "View": f"{n}/View",
                                             "scrollView": f"{n}/View/Card/Scroll:ScrollArea",
                                             "closeBtn": f"{n}/View/Card/CloseBtn:Button"}},
    ], [view])


def plain_scene(component, colour=rgb(0.0, 0.0, 0.0)):
    return [ent("Scene", comps=[comp(component)]), ui_camera(colour)]


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    write("assets/Scenes/ConsentScene.json", {"entities": consent_scene()})
    write("assets/Scenes/StartScene.json", {"entities": plain_scene("StartScene") + [music_manager()]})
    write("assets/Scenes/MenuScene.json", {"entities": menu_scene()})
    write("assets/Scenes/LoadScene.json", {"entities": plain_scene("LoadScene")})
    write("assets/Scenes/LoadHomeScene.json", {"entities": plain_scene("LoadHomeScene")})
    write("assets/Scenes/NexaPrivacyPolicy.json",
          {"entities": [ent("Scene", comps=[comp("NexaPrivacyPolicy")]), ui_camera()]})
    write("assets/Templates/DPrivacyPolicy.json", details_template())
    write("assets/Templates/BikeShowcase.json", showcase())
    write("assets/UI/StartPanel.json", bar_panel("StartPanel", "正在进入游戏…", "Starting the game…"))
    write("assets/UI/LoadPanel.json", bar_panel("LoadPanel", "加载中…", "Loading…"))
    write("assets/UI/SettingPanel.json", setting_panel())
    write("assets/UI/ExitPanel.json", confirm_panel(
        "ExitPanel", "退出游戏", "Exit game", "确定要退出游戏吗？", "Do you really want to leave the game?",
        "退出", "Exit", "再玩一会", "Stay"))
    write("assets/UI/LogoutPanel.json", confirm_panel(
        "LogoutPanel", "退出登录", "Log out", "确定要退出当前账号吗？", "Do you want to log out of this account?",
        "退出登录", "Log out", "取消", "Cancel"))
    write("assets/UI/SidebarPanel.json", sidebar_panel())


if __name__ == "__main__":
    main()
