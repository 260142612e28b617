"""The getaway car in two models, so the car's existing clips keep moving the same objects:
the body (chassis, cabin with windows, lamps, bumpers, four wheels) and the driver's door."""

from . import shapes as s
from .glb import Node


def car_body():
    chassis = (s.box((0, 0.72, 0.05), (2.16, 0.56, 4.5))
               + s.box((0, 1.06, 1.45), (2.1, 0.14, 1.5))      # bonnet
               + s.box((0, 1.06, -1.75), (2.1, 0.14, 0.9)))    # boot
    roof = (s.box((0, 1.86, -0.45), (1.9, 0.1, 2.1))
            + s.box((0.9, 1.48, 0.55), (0.1, 0.7, 0.1)) + s.box((-0.9, 1.48, 0.55), (0.1, 0.7, 0.1))
            + s.box((0.9, 1.48, -1.45), (0.1, 0.7, 0.1))
            + s.box((-0.9, 1.48, -1.45), (0.1, 0.7, 0.1)))
    glass = s.box((0, 1.48, -0.45), (1.84, 0.66, 2.0))
    lamps = s.box((0.72, 0.86, 2.31), (0.42, 0.18, 0.06)) + s.box((-0.72, 0.86, 2.31),
                                                                    (0.42, 0.18, 0.06))
    tails = s.box((0.78, 0.86, -2.21), (0.36, 0.16, 0.06)) + s.box((-0.78, 0.86, -2.21),
                                                                     (0.36, 0.16, 0.06))
    bumpers = s.box((0, 0.5, 2.3), (2.2, 0.16, 0.14)) + s.box((0, 0.5, -2.22), (2.2, 0.16, 0.14))
    root = Node("CarBody")
    root.add(Node("Chassis", mesh=chassis, material="car_red"),
             Node("Roof", mesh=roof, material="car_red_dark"),
             Node("Windows", mesh=glass, material="glass"),
             Node("Lamps", mesh=lamps, material="lamp"),
             Node("TailLights", mesh=tails, material="tail"),
             Node("Bumpers", mesh=bumpers, material="chrome"))
    for name, x, z in (("WheelFL", 1.05, 1.5), ("WheelFR", -1.05, 1.5), ("WheelRL", 1.05, -1.5),
                       ("WheelRR", -1.05, -1.5)):
        wheel = Node(name, translation=(x, 0.4, z),
                     mesh=s.cylinder((0, 0, 0), 0.4, 0.26, axis="x", segments=10),
                     material="tyre")
        side = 1 if x > 0 else -1
        wheel.add(Node("Rim" + name[5:], mesh=s.cylinder((side * 0.12, 0, 0), 0.22, 0.04,
                                                         axis="x", segments=8),
                       material="rim"))
        root.add(wheel)
    return root, []


def car_door():
    """The door as hung from its hinge at the front edge: it opens about y."""
    panel = s.box((0, 0.82, -0.7), (0.06, 0.64, 1.36))
    window = s.box((0, 1.42, -0.75), (0.05, 0.56, 1.2))
    root = Node("CarDoor")
    root.add(Node("DoorPanel", mesh=panel, material="car_red"),
             Node("DoorWindow", mesh=window, material="glass"),
             Node("DoorHandle", mesh=s.box((0.05, 1.02, -1.15), (0.05, 0.06, 0.22)),
                  material="chrome"))
    return root, []
