#!/usr/bin/env python3
"""Writes the native-ad view templates (assets/Templates/ADCanvasInfo.json and
ADCanvasIconInfo.json), the automatic video button (NexaAutomaticPollingAd.json) and the ad
mask (NexaADMask.json). Canvas units of the views' own 1024 x 576 canvas: the sizes of
docs/ui-style.md scaled by 576 / 1080 (title 30, body 22, button label 24, small print 16,
touch targets at least 64)."""
import json
import os

INK, INK_SOFT, CLOUD, DIM = "#1b2a4a", "#5b6577", "#ffffff", "#00000099"


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100)):
    return {"type": "UiRect", "fields": {"anchorMin": list(amin), "anchorMax": list(amax or amin),
                                         "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def stretch(inset=0):
    return rect((0, 0), (1, 1), (0, 0), (-2 * inset, -2 * inset))


def image(sprite=None, color=None, ray=True):
    f = {}
    if sprite:
        f["sprite"] = sprite
    if color:
        f["color"] = color
    if not ray:
        f["raycastTarget"] = False
    return {"type": "Image", "fields": f}


def text(size, color, align=4, bold=False, wrap=False, value=""):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "bold": bold, "wrap": wrap,
                                       "alignment": align, "color": color, "raycastTarget": False}}


def lang(ch, en):
    return {"type": "LanguageTextComponent", "fields": {"ChineseText": ch, "EnglishText": en}}


def node(name, comps, children=None):
    n = {"name": name, "components": comps}
    if children:
        n["children"] = children
    return n


def media(p, w, h):
    """The four media groups of a card whose media area is w x h, centred 'top' of the card."""
    three_w = (w - 16) / 3
    return [
        node(p + "AdImageGroup", [rect(size=(w, h)), image("Pictures/frame_inner"), {"type": "Button"}],
             [node(p + "AdImage", [stretch(6), image(ray=False)])]),
        node(p + "AdSmallGroup", [rect(size=(w, h)), image("Pictures/frame_inner"), {"type": "Button"}],
             [node(p + "AdSmallImage", [rect(size=(h - 12, h - 12)), image(ray=False)])]),
        node(p + "AdThreeGroup", [rect(size=(w, h)), image(color="#ffffff40"), {"type": "Button"}],
             [node(p + "AdThreeImage%d" % (i + 1),
                   [rect(pos=((i - 1) * (three_w + 8), 0), size=(three_w, h)), image(ray=False)])
              for i in range(3)]),
        node(p + "AdVideoGroup", [rect(size=(w, h)), image(color="#1b2a4aff"), {"type": "Button"}],
             [node(p + "Advideo", [stretch(0), image(ray=False)]),
              node(p + "AdVideoMark", [rect(size=(64, 64)), image("Pictures/video", ray=False)])]),
    ]


def card_parts(p, media_w, media_h, media_y):
    groups = media(p, media_w, media_h)
    for g in groups:
        g["components"][0]["fields"]["anchorMin"] = [0.5, 1]
        g["components"][0]["fields"]["anchorMax"] = [0.5, 1]
        g["components"][0]["fields"]["anchoredPosition"] = [0, media_y]
    return groups


def full_view():
    P = "ADCanvasInfo/NativeAd/"
    card = node("NativeAd", [rect(size=(640, 420)), image("Pictures/frame_panel")],
                card_parts("", 580, 250, -157) + [
        node("AdMark", [rect((0, 1), pos=(58, -18), size=(72, 26)), image(color="#5b6577cc", ray=False)],
             [node("Label", [stretch(), text(16, CLOUD), lang("广告", "Ad")])]),
        node("AdTextGroup", [rect((0.5, 0), pos=(0, 70), size=(580, 110)), image(color="#eaf4ff"),
                             {"type": "Button"}], [
            node("AdTitle", [rect((0, 0.5), pos=(200, 18), size=(380, 40)),
                             text(26, INK, align=3, bold=True)]),
            node("AdSourceText", [rect((0, 0.5), pos=(200, -24), size=(380, 32)), text(16, INK_SOFT, align=3)]),
            node("AdBtn", [rect((1, 0.5), pos=(-100, 0), size=(180, 68)), image("Pictures/button_green"),
                           {"type": "Button"}],
                 [node("AdBtnText", [stretch(), text(24, CLOUD, bold=True)])]),
        ]),
        node("AdCloseBtn", [rect((1, 1), size=(0, 0)), image(color="#00ff2200")]),
        node("AdCloseIcon", [rect((1, 1), size=(64, 64)), image("Pictures/close"), {"type": "Button"}]),
        show_view(),
    ])
    card["components"][0]["fields"]["anchoredPosition"] = [0, 36]
    fields = {
        "NativeAd": P[:-1], "NativeAdBackdrop": "ADCanvasInfo/NativeAdBackdrop", "AdImageGroup": P + "AdImageGroup", "AdImage": P + "AdImageGroup/AdImage",
        "AdTextGroup": P + "AdTextGroup", "AdSmallGroup": P + "AdSmallGroup",
        "AdSmallImage": P + "AdSmallGroup/AdSmallImage", "AdThreeGroup": P + "AdThreeGroup",
        "AdThreeImages": [P + "AdThreeGroup/AdThreeImage%d" % i for i in (1, 2, 3)],
        "AdVideoGroup": P + "AdVideoGroup", "Advideo": P + "AdVideoGroup/Advideo",
        "AdCloseBtn": P + "AdCloseBtn", "AdCloseIcon": P + "AdCloseIcon", "AdBtn": P + "AdTextGroup/AdBtn",
        "AdBtnText": P + "AdTextGroup/AdBtn/AdBtnText", "AdSourceText": P + "AdTextGroup/AdSourceText",
        "AdTitle": P + "AdTextGroup/AdTitle",
    }
    return {"name": "ADCanvasInfo",
            "components": [stretch(), {"type": "Canvas", "fields": {
                "referenceResolution": [1024, 576], "matchWidthOrHeight": 1, "sortOrder": 900}},
                {"type": "ADCanvasInfo", "fields": fields}],
            # First the dim backdrop (as behind a dialog), which keeps taps off the screen
            # behind; hidden with the card.
            "children": [node("NativeAdBackdrop", [stretch(), image("Pictures/white", DIM)]), card]}


def small_button(name, x, ch, en):
    return node(name, [rect((0, 0.5), pos=(x, 0), size=(150, 64)), image("Pictures/button_blue"),
                       {"type": "Button"}], [node("Label", [stretch(), text(22, CLOUD, bold=True), lang(ch, en)])])


def show_view():
    """Under the card: the privacy, more-games and logout buttons and the contact line, each
    shown by the channel (AdShowView)."""
    S = "ADCanvasInfo/NativeAd/AdShowView/"
    return node("AdShowView", [rect((0.5, 0), pos=(0, -50), size=(916, 84)), image("Pictures/frame_panel"),
                               {"type": "AdShowView", "fields": {
        "policyButton": S + "PolicyBtn:Button", "moreButton": S + "MoreBtn:Button",
        "resButton": S + "LogoutBtn:Button", "emailText": S + "Mail/Text:Text"}}], [
        small_button("PolicyBtn", 12 + 75, "隐私政策", "Privacy"),
        small_button("MoreBtn", 12 + 75 + 166, "更多游戏", "More Games"),
        small_button("LogoutBtn", 12 + 75 + 332, "注销", "Log Out"),
        node("Mail", [rect((1, 0.5), pos=(-12 - 200, 0), size=(400, 56)), image("Pictures/frame_inner", ray=False)],
             [node("Text", [stretch(8), text(18, INK)])]),
    ])


def icon_view():
    R = "ADCanvasIconInfo/Icon_NativeGroup/IconAdSwitch/"
    N = R + "Icon_NativeAd/"
    mini = node("Icon_miniAD", [rect(size=(110, 110)), image("Pictures/frame_panel", ray=False)], [
        node("Icon_miniAdImage", [stretch(10), image(), {"type": "Button"}]),
        node("Icon_miniAdCloseBtn", [rect((1, 1), size=(0, 0)), image(color="#00ff2200")]),
        node("Icon_miniAdCloseIcon", [rect((1, 1), pos=(-6, -6), size=(44, 44)), image("Pictures/close"), {"type": "Button"}]),
    ])
    groups = card_parts("Icon_", 340, 150, -90)
    card = node("Icon_NativeAd", [rect(size=(380, 280)), image("Pictures/frame_panel")], groups + [
        node("Icon_AdTextGroup", [rect((0.5, 0), pos=(0, 52), size=(340, 76)), image(color="#eaf4ff"),
                                  {"type": "Button"}], [
            node("Icon_AdTitle", [rect((0, 0.5), pos=(170, 14), size=(320, 32)), text(22, INK, align=3, bold=True)]),
            node("Icon_AdSourceText", [rect((0, 0.5), pos=(170, -18), size=(320, 26)), text(16, INK_SOFT, align=3)]),
        ]),
        node("Icon_AdCloseBtn", [rect((1, 1), size=(0, 0)), image(color="#00ff2200")]),
        node("Icon_AdCloseIcon", [rect((1, 1), size=(64, 64)), image("Pictures/close"), {"type": "Button"}]),
    ])
    fields = {
        "Icon_NativeGroup": "ADCanvasIconInfo/Icon_NativeGroup", "Icon_miniAD": R + "Icon_miniAD",
        "Icon_miniAdImage": R + "Icon_miniAD/Icon_miniAdImage",
        "Icon_miniAdCloseBtn": R + "Icon_miniAD/Icon_miniAdCloseBtn",
        "Icon_miniAdCloseIcon": R + "Icon_miniAD/Icon_miniAdCloseIcon",
        "Icon_NativeAd": N[:-1], "Icon_AdImageGroup": N + "Icon_AdImageGroup",
        "Icon_AdImage": N + "Icon_AdImageGroup/Icon_AdImage", "Icon_AdTextGroup": N + "Icon_AdTextGroup",
        "Icon_AdSmallGroup": N + "Icon_AdSmallGroup", "Icon_AdSmallImage": N + "Icon_AdSmallGroup/Icon_AdSmallImage",
        "Icon_AdThreeGroup": N + "Icon_AdThreeGroup",
        "Icon_AdThreeImages": [N + "Icon_AdThreeGroup/Icon_AdThreeImage%d" % i for i in (1, 2, 3)],
        "Icon_AdVideoGroup": N + "Icon_AdVideoGroup", "Icon_Advideo": N + "Icon_AdVideoGroup/Icon_Advideo",
        "Icon_AdCloseBtn": N + "Icon_AdCloseBtn", "Icon_AdCloseIcon": N + "Icon_AdCloseIcon",
        "Icon_AdSourceText": N + "Icon_AdTextGroup/Icon_AdSourceText", "Icon_AdTitle": N + "Icon_AdTextGroup/Icon_AdTitle",
    }
    # Inside the group (so it starts with the first icon ad, not at the game's start), the
    # switch that keeps the icon ad away on channels without showAdIcon (AdShowIcon).
    group = node("Icon_NativeGroup", [stretch()], [node("IconAdSwitch", [stretch(), {"type": "AdShowIcon"}], [card, mini])])
    return {"name": "ADCanvasIconInfo",
            "components": [stretch(), {"type": "Canvas", "fields": {
                "referenceResolution": [1024, 576], "matchWidthOrHeight": 1, "sortOrder": 890}},
                {"type": "ADCanvasIconInfo", "fields": fields}],
            "children": [group]}


def overlay(name, sort, fields, children):
    return {"name": name, "components": [stretch(), {"type": "Canvas", "fields": {
        "referenceResolution": [1024, 576], "matchWidthOrHeight": 1, "sortOrder": sort}},
        {"type": name, "fields": fields}], "children": children}


def automatic_video():
    """The automatic rewarded-video button: a pill at the top centre, under the menu's top
    band and the ride's title box (both leave the sky free there)."""
    button = node("AutoVideoBtn", [rect((0.5, 1), pos=(0, -170), size=(208, 72)), image("Pictures/button_orange"),
                                   {"type": "Button"}], [
        node("VideoMark", [rect((0, 0.5), pos=(34, 0), size=(36, 36)), image("Pictures/video", ray=False)]),
        node("Label", [rect((0, 0), (1, 1), pos=(24, 0), size=(-56, 0)), text(24, CLOUD, bold=True),
                       lang("免费奖励", "Free Reward")]),
    ])
    return overlay("NexaAutomaticPollingAd", 880,
                   {"button": "NexaAutomaticPollingAd/AutoVideoBtn", "CycleTime": 0}, [button])


def ad_mask():
    """The ad mask: the dim backdrop over the whole screen (it takes every tap) with a line."""
    view = node("View", [stretch(), image("Pictures/white", DIM)], [
        node("Label", [rect(size=(700, 60)), text(30, CLOUD, bold=True), lang("广告加载中...", "Loading the ad...")]),
    ])
    return overlay("NexaADMask", 950, {"View": "NexaADMask/View"}, [view])


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "assets", "Templates")
    for view in (full_view(), icon_view(), automatic_video(), ad_mask()):
        with open(os.path.join(out, view["name"] + ".json"), "w", encoding="utf-8") as f:
            json.dump(view, f, ensure_ascii=False, indent=1)
            f.write("\n")
