"""Every piece of loot as the thing it is named after, at the size of its old stand-in boxes
(so it still fits its trigger and solid volumes). Loot stands on y = 0 and faces +z."""

from . import shapes as s
from .glb import Clip, Node
from .motion import hold, poses

# The large items, which are also the auction's lots: on the auction screen a lot turns slowly
# about its upright axis while it is on show ("lot_show", one turn in LOT_TURN seconds, a loop)
# and stands at rest otherwise ("lot_hide").
LARGE = ("armchair", "fridge", "guitar", "painting", "piano", "safe", "sofa", "statue",
         "television", "wardrobe")
LOT_TURN = 12.0


def _lot_clips(root):
    turn = poses(root, "rotation", [(LOT_TURN * i / 8, (0, 45 * i, 0)) for i in range(9)])
    return [Clip("lot_show", [turn]), Clip("lot_hide", [hold(root, "rotation", 0.2, (0, 0, 0))])]


def _model(name, parts, large=False):
    root = Node(name)
    for i, (material, mesh) in enumerate(parts):
        root.add(Node("%s_%d" % (name, i), mesh=mesh, material=material))
    return root, _lot_clips(root) if large else []


LOOT = {
    # small items
    "books": lambda: [("book_red", s.box((0, 0.07, 0), (0.5, 0.14, 0.35))),
                      ("book_blue", s.box((0.02, 0.2, 0), (0.46, 0.12, 0.33))),
                      ("book_green", s.box((-0.02, 0.32, 0), (0.48, 0.12, 0.34))),
                      ("paper", s.turn(s.box((0, 0.43, 0), (0.44, 0.1, 0.3)), (0, 20, 0)))],
    "camera": lambda: [("black", s.box((0, 0.2, 0), (0.45, 0.3, 0.25))
                        + s.box((-0.12, 0.38, 0), (0.14, 0.08, 0.16))),
                       ("steel_dark", s.cylinder((0, 0.2, 0.2), 0.1, 0.16, axis="z", segments=10)),
                       ("glass", s.cylinder((0, 0.2, 0.285), 0.07, 0.02, axis="z", segments=10)),
                       ("silver", s.box((0.14, 0.37, 0), (0.08, 0.05, 0.08)))],
    "clock": lambda: [("wood", s.cylinder((0, 0.32, 0), 0.29, 0.08, axis="z", segments=12)
                       + s.box((0, 0.03, 0), (0.3, 0.06, 0.2))),
                      ("paper", s.cylinder((0, 0.32, 0.04), 0.24, 0.02, axis="z", segments=12)),
                      ("black", s.box((0, 0.38, 0.055), (0.03, 0.14, 0.01))
                       + s.box((0.05, 0.32, 0.055), (0.1, 0.025, 0.01)))],
    "jewels": lambda: [("wood_dark", s.box((0, 0.12, 0), (0.5, 0.24, 0.35))),
                       ("fabric_red", s.turn(s.box((0, 0.3, -0.04), (0.5, 0.04, 0.3)), (-35, 0, 0))),
                       ("gold", s.box((0, 0.25, 0), (0.44, 0.03, 0.3))),
                       ("ruby", s.ball((-0.1, 0.32, 0.04), 0.08, segments=6, rings=3)),
                       ("emerald", s.ball((0.1, 0.31, 0.06), 0.07, segments=6, rings=3)),
                       ("sapphire", s.ball((0.0, 0.33, -0.05), 0.07, segments=6, rings=3))],
    "laptop": lambda: [("silver", s.box((0, 0.03, 0), (0.7, 0.05, 0.5))
                        + s.move(s.turn(s.box((0, 0.22, 0), (0.7, 0.45, 0.03)), (-15, 0, 0)),
                                 (0, 0.02, -0.24))),
                       ("screen_glow", s.move(s.turn(s.box((0, 0.22, 0.018), (0.62, 0.38, 0.01)),
                                                     (-15, 0, 0)), (0, 0.02, -0.24))),
                       ("black", s.box((0, 0.06, 0.04), (0.6, 0.01, 0.26)))],
    "phone": lambda: [("black", s.box((0, 0.04, 0), (0.25, 0.06, 0.45))),
                      ("screen_glow", s.box((0, 0.072, 0), (0.21, 0.01, 0.38)))],
    "piggy": lambda: [("pink", s.ball((0, 0.3, 0), (0.25, 0.23, 0.3), segments=8, rings=5)),
                      ("pink_dark", s.cylinder((0, 0.3, 0.3), 0.09, 0.06, axis="z", segments=8)
                       + s.wedge((-0.12, 0.52, 0.12), (0.08, 0.12, 0.1))
                       + s.wedge((0.12, 0.52, 0.12), (0.08, 0.12, 0.1))
                       + sum((s.box((x, 0.06, z), (0.08, 0.12, 0.08))
                              for x in (-0.13, 0.13) for z in (-0.15, 0.15)), [])),
                      ("black", s.box((0, 0.53, 0), (0.14, 0.02, 0.03))
                       + s.box((-0.08, 0.38, 0.27), (0.04, 0.04, 0.02))
                       + s.box((0.08, 0.38, 0.27), (0.04, 0.04, 0.02)))],
    "vase": lambda: [("porcelain", s.ball((0, 0.35, 0), (0.22, 0.3, 0.22), segments=10, rings=5)
                      + s.cone((0, 0.8, 0), 0.09, 0.24, segments=10, top_radius=0.14)),
                     ("porcelain_blue", s.cylinder((0, 0.38, 0), 0.225, 0.1, segments=10)
                      + s.cylinder((0, 0.2, 0), 0.18, 0.05, segments=10))],
    # large items
    "armchair": lambda: [("fabric_red", s.box((0, 0.32, 0.05), (0.86, 0.3, 0.86))
                          + s.box((0, 0.82, -0.4), (1.1, 0.8, 0.25))
                          + s.box((-0.48, 0.55, 0.05), (0.16, 0.36, 0.9))
                          + s.box((0.48, 0.55, 0.05), (0.16, 0.36, 0.9))),
                         ("fabric_mustard", s.box((0, 0.52, 0.08), (0.76, 0.1, 0.72))),
                         ("wood_dark", sum((s.box((x, 0.08, z), (0.1, 0.16, 0.1))
                                            for x in (-0.45, 0.45) for z in (-0.4, 0.42)), []))],
    "fridge": lambda: [("white_goods", s.box((0, 0.95, 0), (0.9, 1.9, 0.8))),
                       ("steel_dark", s.box((0, 1.25, 0.405), (0.9, 0.02, 0.02))),
                       ("steel", s.box((0.35, 1.55, 0.43), (0.05, 0.4, 0.05))
                        + s.box((0.35, 0.85, 0.43), (0.05, 0.5, 0.05)))],
    "guitar": lambda: [("wood_light", s.ball((0, 0.3, 0), (0.3, 0.24, 0.1), segments=10, rings=4)
                        + s.ball((0, 0.62, 0), (0.23, 0.19, 0.09), segments=10, rings=4)),
                       ("wood_dark", s.box((0, 1.1, 0), (0.1, 0.8, 0.06))
                        + s.box((0, 1.56, 0), (0.16, 0.2, 0.06))),
                       ("black", s.cylinder((0, 0.45, 0.08), 0.09, 0.02, axis="z", segments=10)
                        + s.box((0, 0.2, 0.08), (0.2, 0.04, 0.03))),
                       ("silver", s.box((0, 0.95, 0.04), (0.05, 1.5, 0.01)))],
    "painting": lambda: [("gold", s.box((0, 1.0, 0), (1.3, 1.0, 0.1))),
                         ("canvas_sky", s.box((0, 1.16, 0.05), (1.1, 0.48, 0.02))),
                         ("canvas_hill", s.box((0, 0.76, 0.05), (1.1, 0.32, 0.02))),
                         ("canvas_sun", s.box((0.3, 1.22, 0.065), (0.16, 0.16, 0.02))),
                         ("wood_dark", s.box((-0.4, 0.35, -0.25), (0.06, 0.7, 0.06))
                          + s.box((0.4, 0.35, -0.25), (0.06, 0.7, 0.06)))],
    "piano": lambda: [("black", s.box((0, 0.75, -0.15), (1.6, 1.1, 0.6))
                       + s.box((0, 0.8, 0.22), (1.6, 0.12, 0.34))
                       + s.box((-0.76, 0.4, 0.25), (0.08, 0.8, 0.1))
                       + s.box((0.76, 0.4, 0.25), (0.08, 0.8, 0.1))
                       + s.box((0, 0.1, -0.15), (1.5, 0.2, 0.5))),
                      ("pillow", s.box((0, 0.875, 0.24), (1.44, 0.03, 0.26))),
                      ("steel_dark", sum(
                          (s.box((-0.66 + 0.12 * i, 0.9, 0.16), (0.04, 0.03, 0.12)) for i in range(12)),
                          []))],
    "safe": lambda: [("steel_dark", s.box((0, 0.55, 0), (1.0, 1.1, 0.9))),
                     ("steel", s.box((0, 0.57, 0.455), (0.8, 0.9, 0.02))),
                     ("silver", s.cylinder((0, 0.65, 0.48), 0.13, 0.04, axis="z", segments=10)
                      + s.box((0.28, 0.45, 0.48), (0.06, 0.22, 0.04))),
                     ("black", s.box((0, 0.75, 0.5), (0.03, 0.08, 0.01)))],
    "sofa": lambda: [("fabric_green", s.box((0, 0.32, 0.05), (1.7, 0.3, 0.86))
                      + s.box((0, 0.8, -0.35), (2.0, 0.7, 0.25))
                      + s.box((-0.9, 0.55, 0.05), (0.2, 0.44, 0.9))
                      + s.box((0.9, 0.55, 0.05), (0.2, 0.44, 0.9))),
                     ("linen", s.box((-0.42, 0.53, 0.08), (0.8, 0.12, 0.74))
                      + s.box((0.42, 0.53, 0.08), (0.8, 0.12, 0.74))),
                     ("wood_dark", s.box((0, 0.08, 0), (1.9, 0.16, 0.86)))],
    "statue": lambda: [("stone", s.box((0, 0.3, 0), (0.7, 0.6, 0.7))
                        + s.box((0, 0.62, 0), (0.78, 0.06, 0.78))),
                       ("marble", s.box((0, 0.95, 0), (0.3, 0.6, 0.2))
                        + s.ball((0, 1.4, 0), 0.16, segments=8, rings=4)
                        + s.box((-0.2, 1.12, 0), (0.1, 0.38, 0.1))
                        + s.move(s.turn(s.box((0, 0.2, 0), (0.1, 0.4, 0.1)), (0, 0, -150)),
                                 (0.2, 1.2, 0))
                        + s.box((-0.08, 0.75, 0.02), (0.12, 0.26, 0.14))
                        + s.box((0.08, 0.75, 0.02), (0.12, 0.26, 0.14)))],
    "television": lambda: [("black", s.box((0, 0.78, 0), (1.4, 0.9, 0.12))
                            + s.box((0, 0.25, 0), (0.12, 0.2, 0.08))),
                           ("screen", s.box((0, 0.8, 0.065), (1.28, 0.78, 0.01))),
                           ("screen_glow", s.box((-0.3, 0.95, 0.072), (0.4, 0.2, 0.005))),
                           ("steel_dark", s.box((0, 0.08, 0), (0.6, 0.06, 0.3)))],
    "wardrobe": lambda: [("wood", s.box((0, 1.0, 0), (1.4, 2.0, 0.7))),
                         ("wood_dark", s.box((0, 1.0, 0.36), (0.03, 1.9, 0.03))
                          + s.box((0, 1.97, 0), (1.46, 0.06, 0.76))),
                         ("gold", s.box((-0.08, 1.0, 0.37), (0.04, 0.25, 0.04))
                          + s.box((0.08, 1.0, 0.37), (0.04, 0.25, 0.04)))],
}


def loot(kind):
    return _model("Loot_" + kind, LOOT[kind](), large=kind in LARGE)
