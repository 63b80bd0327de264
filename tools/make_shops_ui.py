#!/usr/bin/env python3
"""Writes the garage's and the shops' layouts, assets/UI/GaragePanel.json, SkinShopPanel.json
(bikes), UnlockSkinShopPanel.json (helmet colours for a video) and ShopPanel.json (the rider's
suits and wearables), in the look of docs/ui-style.md (shapes shared with make_menus_ui).

The garage covers the screen but leaves its middle clear: the menu scene's 3D backdrop, the
turning stand with the bike shown, is the garage's picture. Run from the repository root:
python3 tools/make_shops_ui.py"""

from make_levels_ui import CLOUD, DIM, EDGE, INK, PAD, image, node, rect, stretch, write_layouts
from make_menus_ui import GOLD, INK_SOFT, MIDDLE_LEFT, close_button, label, panel_root, pill, title

# The bikes of the menu scene and the ride (tools/make_levels_parts.py BIKE_LOOKS, prices
# of tools/make_flow_scenes.py): name, body colour, accent colour, price.
BIKES = [("赛道", "Sport", "#d91a1a", "#f2f2f2", 0), ("街车", "Naked", "#1a59e6", "#ffcc1a", 800),
         ("越野", "Cross", "#26b333", "#1a1a1a", 1600), ("巡航", "Chopper", "#1a1a1f", "#ff7300", 3000)]
# The rider's suits (character skins) and helmet colours (unlocked by a video); the first of
# each is the rider's own (tools/make_levels_parts.py rider()). Kept in step with RIDER_LOOKS there.
SUITS = [("经典白", "Classic", "#e6e6eb", "#1a1a1f", 0), ("海军蓝", "Navy", "#1f4fb3", "#1a1a1f", 500),
         ("夜行黑", "Night", "#26262e", "#ff7300", 1000), ("烈焰橙", "Blaze", "#ff7a1a", "#1a1a1f", 2000)]
HELMETS = [("红", "Red", "#f2261a"), ("黄", "Yellow", "#ffcc1a"), ("绿", "Green", "#26c74a"), ("紫", "Purple", "#8a3cf0")]
WEARS = [("头冠", "Crest", "#ff7300", "#ffc43d", 300), ("背包", "Backpack", "#3a7d2a", "#1a1a1f", 600),
         ("围巾", "Scarf", "#ff4d4f", "#ffffff", 900), ("护肩", "Pads", "#5b6577", "#b8c0cc", 1200)]
ROW_Y = -(EDGE + 65)


def coin_counter(name, anchor, x, value_name="Value", width=400, fill="#1b2a4acc", color=GOLD):
    """The coin balance, a button to the coin offer (the plus)."""
    return node(name, [rect(anchor, pos=(x, 0 if anchor[1] == 0.5 else ROW_Y), size=(width, 130)),
                       image("Pictures/frame_inner", fill), {"type": "Button"}], [
        node("Icon", [rect((0, 0.5), pos=(20 + 48, 0), size=(96, 96)), image("Pictures/coin", raycast=False)]),
        label(value_name, "0", 44, color, box=rect((0, 0.5), pos=(136 + 110, 0), size=(220, 60)), align=MIDDLE_LEFT),
        node("Plus", [rect((1, 0.5), pos=(-20 - 30, 0), size=(60, 60)), image("Pictures/button_green", raycast=False)],
             [label("Label", "+", 44)]),
    ])


def in_use_mark(name, size, button):
    comps = [rect((0.5, 0), pos=(0, 0), size=size), image("Pictures/button_gray")]
    if button:
        comps.append({"type": "Button"})
    return comps, [node("Tick", [rect((0, 0.5), pos=(20 + 28, 0), size=(56, 56)), image("Pictures/tick", raycast=False)]),
                   label("Label", "使用中", 40, CLOUD, cn="使用中", en="In Use",
                         box=rect((0, 0), (1, 1), pos=(38, 0), size=(-76, 0)))]


# ---------------------------------------------------------------- the garage

def garage_panel():
    p = "GaragePanel/Form"
    bottom = EDGE + 65  # the centre of the action row, 60 above the screen's bottom
    price_y = bottom + 65 + 40 + 55
    used_comps, used_kids = in_use_mark("UsedBtn", (360, 130), False)
    used_comps[0] = rect((0.5, 0), pos=(0, bottom), size=(360, 130))
    form = node("Form", [stretch()], [
        pill("BackBtn", "Pictures/button_blue", (0, 1), (EDGE + 120, ROW_Y), (240, 130), "返回", "Back"),
        node("Title", [rect((0.5, 1), pos=(0, ROW_Y), size=(560, 120)), image("Pictures/frame_title")],
             [label("Label", "车库", 56, cn="车库", en="Garage")]),
        coin_counter("CoinsBtn", (1, 1), -(EDGE + 200)),
        node("PrevBtn", [rect((0, 0.5), pos=(EDGE + 80, 0), size=(160, 160)), image("Pictures/arrow_left"),
                         {"type": "Button"}]),
        node("NextBtn", [rect((1, 0.5), pos=(-(EDGE + 80), 0), size=(160, 160)), image("Pictures/arrow_right"),
                         {"type": "Button"}]),
        node("PriceObj", [rect((0.5, 0), pos=(0, price_y), size=(360, 110)), image("Pictures/frame_inner")], [
            node("Icon", [rect((0, 0.5), pos=(30 + 40, 0), size=(80, 80)), image("Pictures/coin", raycast=False)]),
            label("Price", "X0", 44, INK, box=rect((0, 0.5), pos=(130 + 100, 0), size=(200, 60)), align=MIDDLE_LEFT)]),
        pill("BuyBtn", "Pictures/button_green", (0.5, 0), (0, bottom), (360, 130), "购买", "Buy"),
        pill("UseBtn", "Pictures/button_orange", (0.5, 0), (0, bottom), (360, 130), "使用", "Use", active=False),
        node("UsedBtn", used_comps, used_kids, active=False),
    ])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "GaragePanel",
              "formTransForm": p, "IsPortrait": False, "buttons": [],
              "coins": f"{p}/CoinsBtn/Value:Text", "getCoinsBtn": f"{p}/CoinsBtn:Button",
              "price": f"{p}/PriceObj/Price:Text", "priceObj": f"{p}/PriceObj",
              "backBtn": f"{p}/BackBtn:Button", "prevBtn": f"{p}/PrevBtn:Button",
              "nextBtn": f"{p}/NextBtn:Button", "buyBtn": f"{p}/BuyBtn:Button",
              "useBtn": f"{p}/UseBtn:Button", "usedBtn": f"{p}/UsedBtn:Image"}
    # The first child takes the inner alpha group: a clear sheet, so the backdrop shows and
    # the menu under the garage takes no touch.
    return panel_root("GaragePanel", fields, [node("Shade", [stretch(), {"type": "AlphaGroup"},
                                                             image("Pictures/white", "#00000000")]), form])


# ---------------------------------------------------------------- the bike shop

CARD_W, CARD_H, CARD_GAP = 320, 600, 40


def bike_card(i, x, shop, path, looks=BIKES, kind="SkinItem"):
    cn, en, body, accent, price = looks[i]
    used_comps, used_kids = in_use_mark("UsedBtn", (260, 120), True)
    used_comps[0] = rect((0.5, 0), pos=(0, 40 + 60), size=(260, 120))
    kids = [
        # The bike's colours: its body with a stripe of its accent.
        node("Swatch", [rect((0.5, 1), pos=(0, -(40 + 100)), size=(240, 200)), image("Pictures/white", body, raycast=False)],
             [node("Stripe", [rect((0, 0.5), (1, 0.5), pos=(0, -30), size=(0, 36)), image("Pictures/white", accent, raycast=False)])]),
        label("Name", cn, 44, INK, cn=cn, en=en, box=rect((0.5, 1), pos=(0, -(40 + 200 + 20 + 30)), size=(280, 60))),
        node("PriceObj", [rect((0.5, 0), pos=(0, 40 + 120 + 30 + 40), size=(260, 80))], [
            node("Icon", [rect((0, 0.5), pos=(20 + 32, 0), size=(64, 64)), image("Pictures/coin", raycast=False)]),
            label("Price", f"X{price}", 40, INK, box=rect((0, 0.5), pos=(104 + 70, 0), size=(140, 60)), align=MIDDLE_LEFT)]),
        pill("BuyBtn", "Pictures/button_green", (0.5, 0), (0, 40 + 60), (260, 120), "购买", "Buy"),
        pill("UseBtn", "Pictures/button_orange", (0.5, 0), (0, 40 + 60), (260, 120), "使用", "Use", active=False),
        node("UsedBtn", used_comps, used_kids, active=False),
    ]
    c = f"{path}/Item{i}"
    fields = {"id": i, "price": price, "state": 0, "shop": shop, "priceObj": f"{c}/PriceObj",
              "priceText": f"{c}/PriceObj/Price:Text", "buyBtn": f"{c}/BuyBtn:Button",
              "UseBtn": f"{c}/UseBtn:Button", "UsedBtn": f"{c}/UsedBtn:Button"}
    return node(f"Item{i}", [rect((0.5, 0), pos=(x, PAD + CARD_H / 2), size=(CARD_W, CARD_H)),
                             image("Pictures/frame_inner"), {"type": kind, "fields": fields}], kids)


def skin_shop_panel():
    p = "SkinShopPanel/Form/Card"
    xs = [(i - 1.5) * (CARD_W + CARD_GAP) for i in range(4)]
    cards = [bike_card(i, x, "SkinShopPanel", f"{p}/Items") for i, x in enumerate(xs)]
    items = node("Items", [stretch()], cards)
    counter = coin_counter("CoinsBtn", (0, 1), PAD + 170, width=340, fill="#1b2a4a", color=GOLD)
    counter["components"][0] = rect((0, 1), pos=(PAD + 170, -(PAD + 20 + 60)), size=(340, 120))
    form = node("Form", [stretch()], [
        node("Card", [rect(size=(1600, 900)), image("Pictures/frame_panel")],
             [title("商店", "Shop"), counter, items, close_button((1600, 900))])])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "SkinShopPanel",
              "formTransForm": "SkinShopPanel/Form", "IsPortrait": False, "buttons": [],
              "coins": f"{p}/CoinsBtn/Value:Text", "closeBtn": f"{p}/CloseBtn:Button",
              "getCoinsBtn": f"{p}/CoinsBtn:Button",
              "skinItems": [f"{p}/Items/Item{i}:SkinItem" for i in range(4)]}
    return panel_root("SkinShopPanel", fields, [
        node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", DIM)]), form])


# ---------------------------------------------------------------- the unlock-skin shop

def unlock_card(i, x, path):
    cn, en, color = HELMETS[i]
    c = f"{path}/Item{i}"
    used_comps, used_kids = in_use_mark("UsedMark", (260, 120), False)
    used_comps[0] = rect((0.5, 0), pos=(0, 40 + 60), size=(260, 120))
    kids = [
        node("Swatch", [rect((0.5, 1), pos=(0, -(40 + 100)), size=(200, 200)), image("Pictures/white", color, raycast=False)]),
        label("Name", cn, 44, INK, cn=cn, en=en, box=rect((0.5, 1), pos=(0, -(40 + 200 + 20 + 30)), size=(280, 60))),
        pill("UnlockBtn", "Pictures/button_green", (0.5, 0), (0, 40 + 60), (260, 120), "解锁", "Unlock",
             [node("VideoMark", [rect((0, 0.5), pos=(20 + 28, 0), size=(56, 56)), image("Pictures/video", raycast=False)])],
             label_box=rect((0, 0), (1, 1), pos=(38, 0), size=(-76, 0))),
        pill("UnlockedBtn", "Pictures/button_orange", (0.5, 0), (0, 40 + 60), (260, 120), "使用", "Use", active=False),
        node("UsedMark", used_comps, used_kids, active=False),
    ]
    fields = {"id": i, "state": 0, "unlockBtn": f"{c}/UnlockBtn:Button", "unlockedBtn": f"{c}/UnlockedBtn:Button",
              "usedMark": f"{c}/UsedMark"}
    return node(f"Item{i}", [rect((0.5, 0), pos=(x, PAD + (CARD_H - 120) / 2), size=(CARD_W, CARD_H - 120)),
                             image("Pictures/frame_inner"), {"type": "UnlockSkinItem", "fields": fields}], kids)


def unlock_skin_shop_panel():
    p = "UnlockSkinShopPanel/Form/Card"
    xs = [(i - 1.5) * (CARD_W + CARD_GAP) for i in range(4)]
    hint = label("Hint", "看一段视频即可解锁头盔颜色", 30, INK_SOFT, False, "看一段视频即可解锁头盔颜色",
                 "Watch a video to unlock a helmet colour", box=rect((0.5, 1), pos=(0, -(40 + 40 + 25 + 40)), size=(1200, 50)))
    form = node("Form", [stretch()], [
        node("Card", [rect(size=(1600, 800)), image("Pictures/frame_panel")],
             [title("头盔", "Helmets"), hint, node("Items", [stretch()], [unlock_card(i, x, f"{p}/Items") for i, x in enumerate(xs)]),
              close_button((1600, 800))])])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "UnlockSkinShopPanel",
              "formTransForm": "UnlockSkinShopPanel/Form", "IsPortrait": False, "buttons": [],
              "CloseBtn": f"{p}/CloseBtn:Button",
              "skinItems": [f"{p}/Items/Item{i}:UnlockSkinItem" for i in range(4)]}
    return panel_root("UnlockSkinShopPanel", fields, [
        node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", DIM)]), form])


# ---------------------------------------------------------------- the character shop

def shop_panel():
    p = "ShopPanel/Form/Card"
    xs = [(i - 1.5) * (CARD_W + CARD_GAP) for i in range(4)]
    role = node("RoleForm", [stretch()], [bike_card(i, x, "ShopPanel", f"{p}/RoleForm", SUITS) for i, x in enumerate(xs)])
    wear = node("WearForm", [stretch()], [bike_card(i, x, "ShopPanel", f"{p}/WearForm", WEARS, "WearItem")
                                          for i, x in enumerate(xs)], active=False)
    counter = coin_counter("CoinsBtn", (0, 1), PAD + 170, width=340, fill="#1b2a4a", color=GOLD)
    counter["components"][0] = rect((0, 1), pos=(PAD + 170, -(PAD + 20 + 60)), size=(340, 120))
    # The tabs, right of the coins on the same row: 260 wide, 40 apart.
    tabs = [pill("RoleBtn", "Pictures/button_blue", (1, 1), (-(PAD + 130 + 300), -(PAD + 20 + 60)), (260, 120), "服装", "Suits"),
            pill("WearBtn", "Pictures/button_blue", (1, 1), (-(PAD + 130), -(PAD + 20 + 60)), (260, 120), "饰品", "Wearables")]
    form = node("Form", [stretch()], [
        node("Card", [rect(size=(1600, 900)), image("Pictures/frame_panel")],
             [title("角色", "Rider"), counter] + tabs + [role, wear, close_button((1600, 900))])])
    fields = {"OpenButtnAnime": False, "fadeTime": 0.6, "rectTransform": "ShopPanel",
              "formTransForm": "ShopPanel/Form", "IsPortrait": False, "buttons": [],
              "coins": f"{p}/CoinsBtn/Value:Text", "CloseBtn": f"{p}/CloseBtn:Button",
              "RoleBtn": f"{p}/RoleBtn:Button", "WearBtn": f"{p}/WearBtn:Button",
              "GetCoinsBtn": f"{p}/CoinsBtn:Button", "RoleForm": f"{p}/RoleForm", "WearForm": f"{p}/WearForm",
              "skinItems": [f"{p}/RoleForm/Item{i}:SkinItem" for i in range(4)],
              "wearItems": [f"{p}/WearForm/Item{i}:WearItem" for i in range(4)]}
    return panel_root("ShopPanel", fields, [
        node("Dim", [stretch(), {"type": "AlphaGroup"}, image("Pictures/white", DIM)]), form])


def main():
    write_layouts({"GaragePanel": garage_panel(), "SkinShopPanel": skin_shop_panel(),
                   "UnlockSkinShopPanel": unlock_skin_shop_panel(), "ShopPanel": shop_panel()})


if __name__ == "__main__":
    main()
