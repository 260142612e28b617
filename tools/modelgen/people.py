"""The burglar and the residents: one jointed body (hips, torso, head, arms, legs), rigid parts
turned per node by the clips. Every clip of a body keys every joint, so a clip never inherits a
pose from the one before it."""

from . import shapes as s
from .glb import Clip, Node
from .motion import hold, poses, swing, wave

JOINTS = ("Hips", "Torso", "Head", "ArmL", "ArmR", "LegL", "LegR")


class Build:
    """Body proportions: `width` scales shoulders and hips, `leg` the leg length, `belly` the
    depth of the torso, `height` the torso height."""

    def __init__(self, width=1.0, leg=0.84, belly=1.0, height=1.0, head=0.26):
        self.width, self.leg, self.belly, self.height, self.head = width, leg, belly, height, head

    @property
    def hip_y(self):
        return self.leg + 0.08

    @property
    def shoulder_y(self):
        return 0.56 * self.height


def body(name, build, colours, head_extras, torso_extras=()):
    """The jointed body. `colours` names: top, bottom, skin, shoe, hand. `head_extras` and
    `torso_extras` are further nodes for the head (hair, mask, eyes) and the torso (a bag)."""
    w = build.width
    hips = Node("Hips", translation=(0, build.hip_y, 0),
                mesh=s.box((0, 0.02, 0), (0.5 * w, 0.24, 0.32 * build.belly)),
                material=colours["bottom"])
    chest_h = 0.6 * build.height
    torso = Node("Torso", translation=(0, 0.1, 0),
                 mesh=s.box((0, chest_h / 2, 0), (0.6 * w, chest_h, 0.36 * build.belly))
                 + s.box((0, chest_h * 0.82, 0), (0.68 * w, chest_h * 0.3, 0.34 * build.belly)),
                 material=colours["top"])
    head = Node("Head", translation=(0, chest_h - 0.02, 0),
                mesh=s.ball((0, build.head * 0.9, 0), (build.head, build.head * 1.02, build.head),
                            segments=8, rings=5)
                + s.cylinder((0, 0.02, 0), 0.09, 0.12),
                material=colours["skin"])
    head.add(*head_extras)
    arms = []
    for side, sign in (("L", -1), ("R", 1)):
        arm = Node("Arm" + side, translation=(sign * (0.36 * w + 0.06), build.shoulder_y, 0),
                   mesh=s.box((0, -0.27, 0), (0.17, 0.6, 0.19)), material=colours["top"])
        arm.add(Node("Hand" + side, translation=(0, -0.6, 0),
                     mesh=s.ball((0, 0, 0), 0.1, segments=6, rings=3), material=colours["hand"]))
        arms.append(arm)
    torso.add(head, *arms, *torso_extras)
    legs = []
    for side, sign in (("L", -1), ("R", 1)):
        leg = Node("Leg" + side, translation=(sign * 0.14 * w, -0.02, 0),
                   mesh=s.box((0, -build.leg / 2, 0), (0.2, build.leg, 0.24)),
                   material=colours["bottom"])
        leg.add(Node("Shoe" + side, translation=(0, -build.leg + 0.06, 0.04),
                     mesh=s.box((0, 0, 0.02), (0.22, 0.12, 0.34)), material=colours["shoe"]))
        legs.append(leg)
    hips.add(torso, *legs)
    return Node(name, children=[hips])


def _find(root, name):
    for n in root.walk():
        if n.name == name:
            return n
    raise KeyError(name)


def _complete(root, length, channels):
    """Adds a held rest pose for every joint property a clip leaves alone."""
    keyed = {(c.node.name, c.path) for c in channels}
    out = list(channels)
    for name in JOINTS:
        node = _find(root, name)
        if (name, "rotation") not in keyed:
            out.append(hold(node, "rotation", length, node.rotation))
        if (name, "translation") not in keyed:
            out.append(hold(node, "translation", length, node.translation))
    return out


def _gait(root, build, length, leg, arm, bob, lean=0.0, arms_base=0.0, arm_swing=True):
    j = {n: _find(root, n) for n in JOINTS}
    hy = build.hip_y
    ch = [
        swing(j["LegL"], length, leg),
        swing(j["LegR"], length, leg, phase=0.5),
        wave(j["Hips"], "translation", length, (0, hy - bob / 2, 0), (0, bob / 2, 0),
             phase=0.25, cycles=2),
        hold(j["Torso"], "rotation", length, (lean, 0, 0)),
    ]
    if arm_swing:
        ch += [swing(j["ArmL"], length, arm, phase=0.5, base=(arms_base, 0, 0)),
               swing(j["ArmR"], length, arm, base=(arms_base, 0, 0))]
    else:
        ch += [hold(j["ArmL"], "rotation", length, (arms_base, 0, -8)),
               hold(j["ArmR"], "rotation", length, (arms_base, 0, 8))]
    return ch


def idle(root, build, name, length=2.0):
    j = {n: _find(root, n) for n in JOINTS}
    return Clip(name, _complete(root, length, [
        wave(j["Torso"], "rotation", length, (2, 0, 0), (2, 0, 0)),
        wave(j["Head"], "rotation", length, (0, 0, 0), (0, 8, 0), phase=0.25),
        wave(j["ArmL"], "rotation", length, (0, 0, -4), (3, 0, 2), phase=0.5),
        wave(j["ArmR"], "rotation", length, (0, 0, 4), (3, 0, -2)),
        wave(j["Hips"], "translation", length, (0, build.hip_y - 0.01, 0), (0, 0.01, 0)),
    ]))


def walk(root, build, name, length):
    return Clip(name, _complete(root, length, _gait(root, build, length, 32, 28, 0.05, lean=4)))


def run(root, build, name, length):
    ch = _gait(root, build, length, 52, 62, 0.1, lean=14, arms_base=-10)
    return Clip(name, _complete(root, length, ch))


def _moves(root, build, who, walk_length, run_length):
    """The joints by name, and the clips `who`_idle, `who`_walk and `who`_run."""
    return {n: _find(root, n) for n in JOINTS}, [
        idle(root, build, who + "_idle", 2.0),
        walk(root, build, who + "_walk", walk_length),
        run(root, build, who + "_run", run_length)]


def burglar_clips(root, build):
    j, clips = _moves(root, build, "burglar", 0.8, 0.5)
    hy = build.hip_y
    # Steal: bent forward over the item, both hands reaching and grabbing in turn.
    L = 1.0
    clips.append(Clip("burglar_steal", _complete(root, L, [
        hold(j["Torso"], "rotation", L, (28, 0, 0)),
        hold(j["Head"], "rotation", L, (-12, 0, 0)),
        wave(j["ArmL"], "rotation", L, (-75, 0, -6), (-18, 0, 0)),
        wave(j["ArmR"], "rotation", L, (-75, 0, 6), (-18, 0, 0), phase=0.5),
        hold(j["LegL"], "rotation", L, (-14, 0, 0)),
        hold(j["LegR"], "rotation", L, (10, 0, 0)),
        wave(j["Hips"], "translation", L, (0, hy - 0.06, 0), (0, 0.015, 0), cycles=2),
    ])))
    # Carry: walking with both arms up and back, holding the load on his back.
    L = 1.0
    ch = _gait(root, build, L, 26, 0, 0.05, lean=10, arms_base=-165, arm_swing=False)
    clips.append(Clip("burglar_carry", _complete(root, L, ch)))
    # Fall: caught, he topples backwards to the floor and lies there (played once).
    L = 1.0
    clips.append(Clip("burglar_fall", _complete(root, L, [
        poses(j["Hips"], "rotation", [(0, (0, 0, 0)), (0.25, (-20, 0, 0)), (0.6, (-88, 0, 0)),
                                      (0.75, (-80, 0, 0)), (1.0, (-86, 0, 0))]),
        poses(j["Hips"], "translation", [(0, (0, hy, 0)), (0.25, (0, hy - 0.05, -0.1)),
                                         (0.6, (0, 0.22, -0.5)), (0.75, (0, 0.3, -0.55)),
                                         (1.0, (0, 0.22, -0.55))]),
        poses(j["ArmL"], "rotation", [(0, (0, 0, 0)), (0.3, (-150, 0, -30)),
                                      (0.7, (-170, 0, -50)), (1.0, (-160, 0, -60))]),
        poses(j["ArmR"], "rotation", [(0, (0, 0, 0)), (0.3, (-150, 0, 30)),
                                      (0.7, (-170, 0, 50)), (1.0, (-160, 0, 60))]),
        poses(j["LegL"], "rotation", [(0, (0, 0, 0)), (0.4, (-40, 0, 0)), (1.0, (-10, 0, -6))]),
        poses(j["LegR"], "rotation", [(0, (0, 0, 0)), (0.5, (-25, 0, 0)), (1.0, (-5, 0, 6))]),
        poses(j["Head"], "rotation", [(0, (0, 0, 0)), (0.6, (25, 0, 0)), (1.0, (10, 0, 0))]),
    ])))
    return clips


def resident_clips(root, build):
    j, clips = _moves(root, build, "resident", 1.0, 0.6)
    hy = build.hip_y
    # Alert: got him! Arms thrown up, a hop, then pointing at the burglar (played once).
    L = 1.2
    clips.append(Clip("resident_alert", _complete(root, L, [
        poses(j["Hips"], "translation", [(0, (0, hy, 0)), (0.15, (0, hy - 0.08, 0)),
                                         (0.35, (0, hy + 0.18, 0)), (0.55, (0, hy, 0)),
                                         (1.2, (0, hy, 0))]),
        poses(j["ArmL"], "rotation", [(0, (0, 0, 0)), (0.3, (-170, 0, -25)),
                                      (0.7, (-170, 0, -25)), (1.2, (-90, 0, -10))]),
        poses(j["ArmR"], "rotation", [(0, (0, 0, 0)), (0.3, (-170, 0, 25)),
                                      (0.7, (-170, 0, 25)), (1.2, (-20, 0, 10))]),
        poses(j["Torso"], "rotation", [(0, (0, 0, 0)), (0.35, (-10, 0, 0)), (1.2, (6, 0, 0))]),
        poses(j["Head"], "rotation", [(0, (0, 0, 0)), (0.35, (-15, 0, 0)), (1.2, (5, 0, 0))]),
        poses(j["LegL"], "rotation", [(0, (0, 0, 0)), (0.35, (-12, 0, 0)), (0.55, (0, 0, 0)),
                                      (1.2, (0, 0, 0))]),
        poses(j["LegR"], "rotation", [(0, (0, 0, 0)), (0.35, (8, 0, 0)), (0.55, (0, 0, 0)),
                                      (1.2, (0, 0, 0))]),
    ])))
    return clips


def burglar():
    build = Build(width=1.0, leg=0.82, belly=1.05)
    colours = {"top": "night", "bottom": "night_light", "skin": "skin", "shoe": "mask",
               "hand": "glove"}
    r = build.head
    cy = r * 0.9
    mask = Node("Mask", mesh=s.ball((0, cy + 0.07, -0.01), (r * 1.06, r * 0.86, r * 1.06),
                                    segments=8, rings=4)
                + s.box((0, cy + 0.02, r * 0.72), (r * 2.1, r * 0.5, r * 0.5))
                + s.cylinder((0, cy + r * 0.95, 0), r * 0.35, 0.08),
                material="mask")
    eyes = Node("Eyes", mesh=s.box((-0.1, cy + 0.03, r * 0.98), (0.09, 0.07, 0.03))
                + s.box((0.1, cy + 0.03, r * 0.98), (0.09, 0.07, 0.03)), material="eye")
    bag = Node("Bag", translation=(0, 0.3, -0.22),
               mesh=s.ball((0, 0, -0.18), (0.3, 0.34, 0.22), segments=8, rings=4),
               material="sack")
    bag.add(Node("BagTie", mesh=s.ball((0, 0.33, -0.18), (0.12, 0.08, 0.1), segments=6, rings=3)
                 + s.box((-0.22, 0.26, 0.05), (0.06, 0.06, 0.44))
                 + s.box((0.22, 0.26, 0.05), (0.06, 0.06, 0.44)),
                 material="sack_dark"))
    root = body("Burglar", build, colours, [mask, eyes], [bag])
    return root, burglar_clips(root, build)


# The residents differ in clothes, hair and build.
RESIDENTS = {
    "resident_1": dict(build=Build(width=1.15, leg=0.8, belly=1.25), top="shirt_blue",
                       bottom="trousers", skin="skin", hair="short", hair_colour="hair_brown",
                       shoe="shoe"),
    "resident_2": dict(build=Build(width=0.88, leg=0.86, belly=0.9), top="shirt_rose",
                       bottom="trousers_brown", skin="skin_pale", hair="long",
                       hair_colour="hair_blond", shoe="slipper"),
    "resident_3": dict(build=Build(width=1.05, leg=0.78, belly=1.45, height=0.95),
                       top="shirt_green", bottom="trousers", skin="skin", hair="bald",
                       hair_colour="hair_grey", shoe="shoe"),
    "resident_4": dict(build=Build(width=0.95, leg=0.9, belly=1.0, height=1.05),
                       top="shirt_yellow", bottom="trousers_brown", skin="skin_dark", hair="bun",
                       hair_colour="hair_black", shoe="slipper"),
}


def _hair(style, colour, r):
    cy = r * 0.9
    if style == "short":
        mesh = s.ball((0, cy + 0.08, -0.02), (r * 1.05, r * 0.8, r * 1.06), segments=8, rings=4)
    elif style == "long":
        mesh = (s.ball((0, cy + 0.06, -0.02), (r * 1.08, r * 0.88, r * 1.08), segments=8,
                       rings=4)
                + s.box((0, cy - r * 0.55, -r * 0.55), (r * 1.9, r * 1.5, r * 0.7)))
    elif style == "bun":
        mesh = (s.ball((0, cy + 0.07, -0.02), (r * 1.05, r * 0.82, r * 1.05), segments=8,
                       rings=4)
                + s.ball((0, cy + r * 0.95, -r * 0.45), r * 0.45, segments=6, rings=3))
    else:  # bald: a fringe of grey round the back and sides
        mesh = (s.box((0, cy - 0.02, -r * 0.8), (r * 1.7, r * 0.5, r * 0.4))
                + s.box((-r * 0.92, cy - 0.02, -r * 0.1), (r * 0.3, r * 0.45, r * 1.2))
                + s.box((r * 0.92, cy - 0.02, -r * 0.1), (r * 0.3, r * 0.45, r * 1.2)))
    return Node("Hair", mesh=mesh, material=colour)


def resident(name):
    spec = RESIDENTS[name]
    build = spec["build"]
    colours = {"top": spec["top"], "bottom": spec["bottom"], "skin": spec["skin"],
               "shoe": spec["shoe"], "hand": spec["skin"]}
    r = build.head
    cy = r * 0.9
    eyes = Node("Eyes", mesh=s.box((-0.09, cy + 0.04, r * 0.93), (0.07, 0.08, 0.04))
                + s.box((0.09, cy + 0.04, r * 0.93), (0.07, 0.08, 0.04)), material="pupil")
    nose = Node("Nose", mesh=s.box((0, cy - 0.03, r * 1.0), (0.07, 0.09, 0.08)),
                material=spec["skin"])
    root = body("Resident", build, colours, [_hair(spec["hair"], spec["hair_colour"], r), eyes,
                                             nose])
    return root, resident_clips(root, build)
