"""The guard dog: a body with four legs, a head with a jaw that opens when he barks, ears and a
tail. Clips: dog_sleep (curled up, breathing), dog_run (a gallop), dog_bark."""

from . import shapes as s
from .glb import Clip, Node
from .motion import hold, poses, swing, wave

JOINTS = ("Body", "Head", "Jaw", "Tail", "LegFL", "LegFR", "LegBL", "LegBR")
BODY_Y = 0.48


def _find(root, name):
    return next(n for n in root.walk() if n.name == name)


def _complete(root, length, channels):
    keyed = {(c.node.name, c.path) for c in channels}
    out = list(channels)
    for name in JOINTS:
        node = _find(root, name)
        for path, value in (("rotation", node.rotation), ("translation", node.translation),
                            ("scale", node.scale)):
            if (name, path) not in keyed:
                out.append(hold(node, path, length, value))
    return out


def dog():
    body = Node("Body", translation=(0, BODY_Y, 0),
                mesh=s.box((0, 0.02, 0), (0.36, 0.3, 0.78))
                + s.box((0, 0.06, 0.3), (0.38, 0.34, 0.28)), material="dog")
    head = Node("Head", translation=(0, 0.18, 0.44), rotation=(-10, 0, 0),
                mesh=s.box((0, 0.08, 0.02), (0.3, 0.28, 0.3))
                + s.box((0, 0.02, 0.2), (0.18, 0.12, 0.2)), material="dog")
    head.add(Node("Ears", mesh=s.wedge((-0.12, 0.26, -0.04), (0.08, 0.16, 0.12))
                  + s.wedge((0.12, 0.26, -0.04), (0.08, 0.16, 0.12)), material="dog_dark"),
             Node("Snout", mesh=s.box((0, 0.06, 0.31), (0.08, 0.06, 0.04))
                  + s.box((-0.07, 0.14, 0.17), (0.04, 0.04, 0.02))
                  + s.box((0.07, 0.14, 0.17), (0.04, 0.04, 0.02)), material="nose"),
             Node("Jaw", translation=(0, -0.04, 0.1),
                  mesh=s.box((0, -0.02, 0.08), (0.16, 0.05, 0.2)), material="dog_dark"))
    collar = Node("Collar", mesh=s.box((0, 0.1, 0.4), (0.4, 0.08, 0.08)), material="collar")
    tail = Node("Tail", translation=(0, 0.1, -0.38), rotation=(-40, 0, 0),
                mesh=s.box((0, 0, -0.16), (0.07, 0.07, 0.34)), material="dog_dark")
    legs = []
    for name, x, z in (("LegFL", -0.12, 0.28), ("LegFR", 0.12, 0.28), ("LegBL", -0.12, -0.28),
                       ("LegBR", 0.12, -0.28)):
        leg = Node(name, translation=(x, -0.08, z),
                   mesh=s.box((0, -0.17, 0), (0.1, 0.36, 0.1)), material="dog")
        leg.add(Node("Paw" + name[3:], translation=(0, -0.36, 0.03),
                     mesh=s.box((0, 0.02, 0), (0.12, 0.05, 0.15)), material="dog_dark"))
        legs.append(leg)
    body.add(head, collar, tail, *legs)
    root = Node("Dog", children=[body])
    return root, _clips(root)


def _clips(root):
    j = {n: _find(root, n) for n in JOINTS}
    clips = []
    # Sleep: lying flat, legs tucked, head on the paws, breathing slowly.
    L = 3.0
    clips.append(Clip("dog_sleep", _complete(root, L, [
        hold(j["Body"], "translation", L, (0, 0.2, 0)),
        wave(j["Body"], "scale", L, (1, 1.03, 1), (0, 0.03, 0)),
        hold(j["Head"], "rotation", L, (18, 0, 0)),
        hold(j["Head"], "translation", L, (0, 0.08, 0.46)),
        hold(j["LegFL"], "rotation", L, (-82, 0, 0)),
        hold(j["LegFR"], "rotation", L, (-82, 0, 0)),
        hold(j["LegBL"], "rotation", L, (80, 0, 0)),
        hold(j["LegBR"], "rotation", L, (80, 0, 0)),
        hold(j["Tail"], "rotation", L, (20, 35, 0)),
    ])))
    # Run: a gallop, front and back legs in pairs, the back rocking, the tail streaming.
    L = 0.5
    clips.append(Clip("dog_run", _complete(root, L, [
        swing(j["LegFL"], L, 50),
        swing(j["LegFR"], L, 50, phase=0.08),
        swing(j["LegBL"], L, 50, phase=0.5),
        swing(j["LegBR"], L, 50, phase=0.58),
        swing(j["Body"], L, 7, phase=0.25),
        wave(j["Body"], "translation", L, (0, BODY_Y + 0.04, 0), (0, 0.05, 0), cycles=2),
        swing(j["Head"], L, 8, base=(-15, 0, 0), phase=0.75),
        swing(j["Tail"], L, 14, base=(-10, 0, 0), axis=1),
    ])))
    # Bark: braced on the front legs, the head snapping up with the jaw open, twice.
    L = 0.6
    clips.append(Clip("dog_bark", _complete(root, L, [
        poses(j["Head"], "rotation", [(0, (-10, 0, 0)), (0.1, (-32, 0, 0)), (0.3, (-10, 0, 0)),
                                      (0.4, (-32, 0, 0)), (0.6, (-10, 0, 0))]),
        poses(j["Jaw"], "rotation", [(0, (0, 0, 0)), (0.1, (35, 0, 0)), (0.25, (0, 0, 0)),
                                     (0.4, (35, 0, 0)), (0.55, (0, 0, 0)), (0.6, (0, 0, 0))]),
        poses(j["Body"], "rotation", [(0, (0, 0, 0)), (0.1, (-6, 0, 0)), (0.3, (0, 0, 0)),
                                      (0.4, (-6, 0, 0)), (0.6, (0, 0, 0))]),
        hold(j["LegFL"], "rotation", L, (-14, 0, 0)),
        hold(j["LegFR"], "rotation", L, (-14, 0, 0)),
        swing(j["Tail"], L, 25, base=(-55, 0, 0), axis=1, cycles=3),
    ])))
    return clips
