"""Keyframe helpers: loops sampled from sine waves, so that walk cycles are smooth with linear
interpolation, and one-shot moves from a few poses."""

import math

from .glb import Channel

STEPS = 8  # keys per loop (plus the closing key, equal to the first)


def wave(node, path, length, base, amplitude, phase=0.0, cycles=1, steps=STEPS):
    """`base` + `amplitude` * sin(2 pi (cycles * t / length + phase)), per component."""
    keys = []
    for i in range(steps + 1):
        t = length * i / steps
        s = math.sin(2 * math.pi * (cycles * i / steps + phase))
        keys.append((t, tuple(b + a * s for b, a in zip(base, amplitude))))
    return Channel(node, path, keys)


def swing(node, length, degrees, phase=0.0, base=(0, 0, 0), axis=0, cycles=1):
    """A rotation to and fro about one axis (0 x, 1 y, 2 z) around `base`."""
    amplitude = [0.0, 0.0, 0.0]
    amplitude[axis] = degrees
    return wave(node, "rotation", length, base, amplitude, phase, cycles)


def hold(node, path, length, value):
    return Channel(node, path, [(0.0, tuple(value)), (length, tuple(value))])


def poses(node, path, keys, interpolation="LINEAR"):
    return Channel(node, path, [(t, tuple(v)) for t, v in keys], interpolation)
