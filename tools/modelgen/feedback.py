"""What tells the player what is happening: the steal and device bars (clip "bar_fill": the
fill grows from the left edge to full length over one second, the empty part shrinks to the
right), the marks over heads ("!" seen, "?" lured, the dog's alarm) and the sight cone laid on
the floor. Bars and marks stand in the x-y plane, facing -z, a hair thick, so they read the
same when their parent flattens them along z."""

import math

from . import shapes as s
from .glb import Clip, Node
from .motion import poses

BAR_LENGTH = 1.2  # [units]
BAR_HEIGHT = 0.18
EDGE = 0.04
THIN = 0.02


def bar(name, fill_colour):
    L, H = BAR_LENGTH, BAR_HEIGHT
    frame = (s.box((0, (H + EDGE) / 2, 0), (L + 2 * EDGE, EDGE, THIN))
             + s.box((0, -(H + EDGE) / 2, 0), (L + 2 * EDGE, EDGE, THIN))
             + s.box((-(L + EDGE) / 2, 0, 0), (EDGE, H, THIN))
             + s.box(((L + EDGE) / 2, 0, 0), (EDGE, H, THIN)))
    fill = Node("Fill", translation=(-L / 2, 0, 0), scale=(0.0001, 1, 1),
                mesh=s.box((L / 2, 0, 0), (L, H, THIN)), material=fill_colour)
    empty = Node("Empty", translation=(L / 2, 0, 0),
                 mesh=s.box((-L / 2, 0, 0), (L, H, THIN)), material="bar_empty")
    root = Node(name, children=[Node("Frame", mesh=frame, material="bar_frame"), fill, empty])
    # A scale of exactly zero would leave the fill without a usable normal; a ten-thousandth is
    # nothing on screen.
    clip = Clip("bar_fill", [
        poses(fill, "scale", [(0, (0.0001, 1, 1)), (1, (1, 1, 1))]),
        poses(empty, "scale", [(0, (1, 1, 1)), (1, (0.0001, 1, 1))]),
    ])
    return root, [clip]


def steal_bar():
    return bar("StealBarModel", "bar_fill")


def device_bar():
    return bar("DeviceBarModel", "device_fill")


def _outlined(name, rows, colour):
    cell = 0.09
    face = s.glyph(rows, cell, 0.06, (0, 0, 0))
    edge = s.glyph(rows, cell, 0.02, (0, 0, 0.045))
    edge = s.scaled(edge, (1.18, 1.12, 1))
    return Node(name, children=[Node(name + "Face", mesh=face, material=colour),
                                Node(name + "Edge", mesh=edge, material="mark_edge")])


EXCLAIM = ["##", "##", "##", "##", "##", "  ", "##"]
QUESTION = [" #### ", "##  ##", "    ##", "   ## ", "  ##  ", "      ", "  ##  "]


def mark_seen():
    return _outlined("MarkSeen", EXCLAIM, "alert"), []


def mark_lured():
    return _outlined("MarkLured", QUESTION, "query"), []


def mark_alarm():
    """The dog's alarm: a "!" between two sound waves."""
    root = _outlined("MarkAlarm", EXCLAIM, "alarm")
    waves = []
    for side in (-1, 1):
        for k, r in enumerate((0.32, 0.46)):
            a0, a1 = -35, 35
            for i in range(4):
                t0 = math.radians(a0 + (a1 - a0) * i / 4)
                t1 = math.radians(a0 + (a1 - a0) * (i + 1) / 4)
                mid = (t0 + t1) / 2
                x, y = side * r * math.cos(mid), r * math.sin(mid)
                length = r * (t1 - t0) + 0.02
                piece = s.box((0, 0, 0), (0.05, length, 0.05))
                piece = s.turn(piece, (0, 0, math.degrees(mid) * side))
                waves += s.move(piece, (x, y, 0))
    root.add(Node("MarkAlarmWaves", mesh=waves, material="alarm"))
    return root, []


SIGHT_HALF_ANGLE = 50.0  # [degrees] the cone as drawn at scale 1: the residents' own angle
SIGHT_SEGMENTS = 12


def sight_cone():
    """A flat fan of radius 1 on y = 0 opening toward +z; scaled by the view distance."""
    a = math.radians(SIGHT_HALF_ANGLE)
    tris = []
    for i in range(SIGHT_SEGMENTS):
        t0 = -a + 2 * a * i / SIGHT_SEGMENTS
        t1 = -a + 2 * a * (i + 1) / SIGHT_SEGMENTS
        tris += s.flat([(0, 0), (math.sin(t0), math.cos(t0)), (math.sin(t1), math.cos(t1))], 0.0)
    return Node("SightCone", children=[Node("SightConeFan", mesh=tris, material="linen")]), []
