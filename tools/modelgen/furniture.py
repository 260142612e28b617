"""Furniture by kind. Each model fills the unit box x, z in -0.5..0.5 and y in 0..1, its long
side along x and its front toward +z; the floor plan scales it to the furniture's size (and
turns it), so the model always covers the collider it stands for."""

from . import shapes as s
from .glb import Node


def _model(name, parts):
    root = Node(name)
    for i, (material, mesh) in enumerate(parts):
        root.add(Node("%s_%d" % (name, i), mesh=mesh, material=material))
    return root, []


def _legs(x, z, h, t):
    return sum((s.box((sx * x, h / 2, sz * z), (t, h, t)) for sx in (-1, 1) for sz in (-1, 1)),
               [])


def sofa(cloth="fabric_blue"):
    return [(cloth, s.box((0, 0.3, 0.05), (0.8, 0.24, 0.8)) + s.box((0, 0.65, -0.38), (1, 0.7, 0.24))
             + s.box((-0.44, 0.46, 0.02), (0.12, 0.48, 0.96)) + s.box((0.44, 0.46, 0.02),
                                                                     (0.12, 0.48, 0.96))),
            ("linen", s.box((-0.2, 0.47, 0.07), (0.37, 0.1, 0.7)) + s.box((0.2, 0.47, 0.07),
                                                                         (0.37, 0.1, 0.7))),
            ("wood_dark", s.box((0, 0.09, 0), (1, 0.18, 1)))]


KINDS = {
    "sofa": lambda: sofa(),
    "chaise": lambda: [("fabric_red", s.box((0, 0.35, 0.05), (1, 0.3, 0.9))
                        + s.wedge((-0.38, 0.78, 0.05), (0.24, 0.56, 0.9))),
                       ("wood_dark", _legs(0.45, 0.4, 0.2, 0.08))],
    "bed": lambda: [("wood", s.box((0, 0.15, 0), (1, 0.3, 1)) + s.box((0, 0.6, -0.47), (1, 1.2, 0.06))
                     ),
                    ("linen", s.box((0, 0.4, 0.02), (0.96, 0.2, 0.92))),
                    ("pillow", s.box((-0.22, 0.56, -0.34), (0.36, 0.14, 0.18))
                     + s.box((0.22, 0.56, -0.34), (0.36, 0.14, 0.18))),
                    ("blanket", s.box((0, 0.52, 0.18), (0.98, 0.06, 0.62)))],
    "four_poster": lambda: [("wood_dark", s.box((0, 0.12, 0), (1, 0.24, 1))
                             + _legs(0.47, 0.47, 1.0, 0.06) + s.box((0, 0.97, -0.47), (1, 0.06, 0.06))
                             + s.box((0, 0.97, 0.47), (1, 0.06, 0.06))),
                            ("linen", s.box((0, 0.3, 0.02), (0.9, 0.14, 0.9))),
                            ("pillow", s.box((0, 0.42, -0.34), (0.7, 0.1, 0.16))),
                            ("fabric_red", s.box((0, 0.39, 0.16), (0.92, 0.05, 0.6)))],
    "table": lambda: [("wood_light", s.box((0, 0.95, 0), (1, 0.1, 1))),
                      ("wood", _legs(0.42, 0.4, 0.9, 0.08))],
    "dining_table": lambda: [("wood", s.box((0, 0.95, 0), (1, 0.1, 0.7))
                              + _legs(0.42, 0.28, 0.9, 0.06)),
                             ("fabric_red", sum((s.box((x, 0.55, z), (0.14, 0.08, 0.16))
                                                 + s.box((x, 0.8, z * 1.18), (0.14, 0.5, 0.03))
                                                 for x in (-0.3, 0, 0.3) for z in (-0.42, 0.42)),
                                                [])),
                             ("wood_dark", sum((s.box((x, 0.26, z), (0.03, 0.52, 0.03))
                                                for x in (-0.3, 0, 0.3) for z in (-0.42, 0.42)),
                                               []))],
    "round_table": lambda: [("wood_light", s.cylinder((0, 0.94, 0), 0.5, 0.12, segments=12)),
                            ("wood", s.cylinder((0, 0.45, 0), 0.07, 0.9)
                             + s.cylinder((0, 0.03, 0), 0.3, 0.06, segments=10))],
    "coffee_table": lambda: [("wood_light", s.box((0, 0.9, 0), (1, 0.2, 1))),
                             ("wood_dark", _legs(0.42, 0.4, 0.8, 0.1)),
                             ("paper", s.box((0.2, 1.02, 0.1), (0.3, 0.04, 0.35)))],
    "desk": lambda: [("wood", s.box((0, 0.94, 0), (1, 0.12, 1)) + s.box((0.32, 0.45, 0), (0.34, 0.9, 0.94))
                      ),
                     ("wood_dark", s.box((-0.44, 0.45, 0), (0.08, 0.9, 0.9))),
                     ("steel", s.box((0.32, 0.7, 0.48), (0.12, 0.04, 0.03))
                      + s.box((0.32, 0.4, 0.48), (0.12, 0.04, 0.03)))],
    "chairs": lambda: [("fabric_mustard",
                        s.box((-0.25, 0.45, 0.05), (0.42, 0.3, 0.8)) + s.box((-0.25, 0.8, -0.36), (0.42, 0.5, 0.2))
                        + s.box((0.25, 0.45, 0.05), (0.42, 0.3, 0.8)) + s.box((0.25, 0.8, -0.36), (0.42, 0.5, 0.2))),
                       ("wood_dark", _legs(0.42, 0.4, 0.3, 0.06))],
    "bench": lambda: [("wood", s.box((0, 0.85, 0), (1, 0.2, 1))),
                      ("wood_dark", _legs(0.44, 0.35, 0.75, 0.08))],
    "shelves": lambda: [("wood", s.box((-0.48, 0.5, 0), (0.04, 1, 1)) + s.box((0.48, 0.5, 0), (0.04, 1, 1))
                         + s.box((0, 0.5, -0.48), (1, 1, 0.04))
                         + sum((s.box((0, y, 0), (1, 0.03, 1)) for y in (0.02, 0.34, 0.66, 0.98)), [])),
                        ("book_red", s.box((-0.25, 0.15, 0), (0.3, 0.22, 0.7)) + s.box((0.2, 0.79, 0), (0.2, 0.22, 0.7))),
                        ("book_blue", s.box((0.15, 0.15, 0), (0.25, 0.2, 0.7)) + s.box((-0.2, 0.47, 0), (0.35, 0.22, 0.7))),
                        ("book_green", s.box((0.25, 0.47, 0), (0.2, 0.18, 0.7)) + s.box((-0.3, 0.79, 0), (0.18, 0.2, 0.7)))],
    "kitchen_unit": lambda: [("wood_light", s.box((0, 0.45, 0.02), (1, 0.9, 0.96))),
                             ("stone", s.box((0, 0.95, 0), (1, 0.1, 1))),
                             ("steel", sum((s.box((x, 0.78, 0.5), (0.1, 0.04, 0.03))
                                            for x in (-0.35, -0.1, 0.15, 0.4)), []))],
    "sink": lambda: [("wood_light", s.box((0, 0.45, 0.02), (1, 0.9, 0.96))),
                     ("ceramic", s.box((0, 0.95, 0), (1, 0.1, 1))),
                     ("steel", s.box((0, 0.98, 0.05), (0.5, 0.06, 0.6))
                      + s.box((0, 1.12, -0.38), (0.06, 0.24, 0.06))
                      + s.box((0, 1.22, -0.26), (0.06, 0.05, 0.24)))],
    "cabinet": lambda: [("wood", s.box((0, 0.5, 0), (1, 1, 1))),
                        ("wood_dark", s.box((0, 0.5, 0.5), (0.02, 0.96, 0.04))),
                        ("gold", s.box((-0.08, 0.55, 0.52), (0.04, 0.12, 0.04))
                         + s.box((0.08, 0.55, 0.52), (0.04, 0.12, 0.04)))],
    "tub": lambda: [("ceramic", s.box((0, 0.5, -0.45), (1, 1, 0.1)) + s.box((0, 0.5, 0.45), (1, 1, 0.1))
                     + s.box((-0.45, 0.5, 0), (0.1, 1, 1)) + s.box((0.45, 0.5, 0), (0.1, 1, 1))
                     + s.box((0, 0.08, 0), (1, 0.16, 1))),
                    ("canvas_sky", s.box((0, 0.6, 0), (0.8, 0.04, 0.8))),
                    ("steel", s.box((0, 1.05, -0.42), (0.08, 0.1, 0.1)))],
    "plant": lambda: [("pot", s.cone((0, 0.17, 0), 0.34, 0.34, segments=8, top_radius=0.45)),
                      ("plant", s.ball((0, 0.62, 0), (0.46, 0.34, 0.46), segments=7, rings=4)
                       + s.ball((0.1, 0.88, 0.05), (0.28, 0.14, 0.28), segments=6, rings=3))],
    "plinth": lambda: [("marble", s.box((0, 0.5, 0), (0.86, 1, 0.86)) + s.box((0, 0.96, 0), (1, 0.08, 1))
                        + s.box((0, 0.04, 0), (1, 0.08, 1)))],
    "drums": lambda: [("fabric_red", s.cylinder((0, 0.3, 0.1), 0.32, 0.5, segments=10)),
                      ("linen", s.cylinder((0, 0.56, 0.1), 0.3, 0.02, segments=10)
                       + s.cylinder((-0.35, 0.72, -0.15), 0.16, 0.12, segments=8)
                       + s.cylinder((0.35, 0.72, -0.15), 0.16, 0.12, segments=8)),
                      ("gold", s.cylinder((0.38, 0.98, 0.25), 0.2, 0.02, segments=10)
                       + s.cylinder((0.38, 0.5, 0.25), 0.015, 0.96))],
    "amplifier": lambda: [("black", s.box((0, 0.5, 0), (1, 1, 1))),
                          ("steel_dark", s.box((0, 0.42, 0.5), (0.8, 0.66, 0.03))),
                          ("gold", s.box((0, 0.88, 0.5), (0.7, 0.06, 0.03)))],
    "armchairs": lambda: [("fabric_red", sum((s.box((x, 0.35, 0.05), (0.44, 0.3, 0.8))
                                              + s.box((x, 0.72, -0.36), (0.44, 0.56, 0.2))
                                              + s.box((x - 0.2, 0.55, 0.05), (0.06, 0.3, 0.8))
                                              + s.box((x + 0.2, 0.55, 0.05), (0.06, 0.3, 0.8))
                                              for x in (-0.26, 0.26)), [])),
                          ("wood_dark", _legs(0.44, 0.4, 0.2, 0.06))],
    "rug": lambda: [("fabric_red", s.box((0, 0.5, 0), (1, 1, 1))),
                    ("fabric_mustard", s.box((0, 0.55, 0), (0.7, 1, 0.6)))],
    "island": lambda: [("wood_light", s.box((0, 0.45, 0), (0.94, 0.9, 0.9))),
                       ("stone", s.box((0, 0.95, 0), (1, 0.1, 1))),
                       ("steel", s.box((0.2, 1.02, 0), (0.3, 0.04, 0.4)))],
    "washer": lambda: [("white_goods", s.box((0, 0.5, 0), (1, 1, 1))),
                       ("steel_dark", s.cylinder((0, 0.45, 0.5), 0.3, 0.04, axis="z", segments=12)),
                       ("glass", s.cylinder((0, 0.45, 0.52), 0.22, 0.02, axis="z", segments=12)),
                       ("steel", s.box((-0.25, 0.9, 0.5), (0.3, 0.08, 0.03)))],
    "harp": lambda: [("gold", s.box((-0.3, 0.5, 0), (0.14, 1, 0.3)) + s.box((0.05, 0.92, 0), (0.6, 0.12, 0.26))
                      + s.box((0.2, 0.06, 0), (0.6, 0.12, 0.6))),
                     ("linen", sum((s.box((x, 0.5, 0), (0.015, 0.8, 0.015))
                                    for x in (-0.15, -0.05, 0.05, 0.15, 0.25)), []))],
    "vanity": lambda: [("ceramic", s.box((0, 0.4, 0), (1, 0.8, 1))),
                       ("silver", s.box((0, 0.95, -0.4), (0.6, 0.1, 0.1))),
                       ("glass", s.box((0, 0.9, -0.42), (0.5, 0.04, 0.06))),
                       ("gold", s.box((0, 0.5, 0.5), (0.3, 0.04, 0.03)))],
    "hearth": lambda: [("stone", s.box((0, 0.5, 0), (1, 1, 1))),
                       ("black", s.box((0, 0.35, 0.45), (0.6, 0.5, 0.12))),
                       ("alarm", s.cone((0, 0.12, 0.42), 0.16, 0.3, segments=6)),
                       ("wood_dark", s.box((0, 1.02, 0), (1.04, 0.06, 1.04)))],
    "mirror": lambda: [("wood_dark", s.box((0, 0.5, 0), (1, 1, 1))),
                       ("glass", s.box((0, 0.52, 0.5), (0.86, 0.86, 0.03)))],
    "billiard": lambda: [("wood_dark", s.box((0, 0.45, 0), (0.9, 0.5, 0.8)) + _legs(0.42, 0.38, 0.4, 0.1)
                          + s.box((0, 0.95, -0.47), (1, 0.1, 0.06)) + s.box((0, 0.95, 0.47), (1, 0.1, 0.06))
                          + s.box((-0.47, 0.95, 0), (0.06, 0.1, 1)) + s.box((0.47, 0.95, 0), (0.06, 0.1, 1))),
                         ("felt", s.box((0, 0.92, 0), (0.88, 0.06, 0.88))),
                         ("pillow", s.ball((0.2, 0.97, 0.1), 0.04, segments=6, rings=3)),
                         ("ruby", s.ball((-0.1, 0.97, -0.1), 0.04, segments=6, rings=3))],
    "bar": lambda: [("wood_dark", s.box((0, 0.45, 0), (1, 0.9, 0.9))),
                    ("wood_light", s.box((0, 0.95, 0), (1, 0.1, 1))),
                    ("glass", s.cylinder((-0.2, 1.06, 0), 0.05, 0.14) + s.cylinder((0.25, 1.06, 0.1), 0.05, 0.14)),
                    ("plant", s.cylinder((0.05, 1.12, -0.1), 0.05, 0.26))],
}


def furniture(kind):
    return _model("Furniture_" + kind, KINDS[kind]())
