#!/usr/bin/env python3
"""Writes the small glTF files the model loader's tests read (standard library only).

figure.glb / figure.gltf hold the same little figure, as a binary and as a text file:
  Figure                      root, moved 1 along +X (glTF's left)
    Body   mesh 0 (a box)     material "Red" (factor 0.8 0.1 0.1 1)
      Arm  mesh 1 (a box)     material "Painted" (factor 0.5 0.5 0.5 1, a 2x2 PNG texture),
                              turned 90 degrees about glTF's +Y
      Head                    scale 2 2 2, no mesh
  Lamp                        a second root
and three clips, one per channel kind:
  wave  rotation of Arm, LINEAR, 0 -> 90 degrees about +Z over 1 s
  hop   translation of Body, STEP, keys 0: (0,0,0), 0.5: (0,1,0), 1: (0,0,0)
  grow  scale of Head, LINEAR, 1 -> 3 over 2 s

Run it from anywhere; it rewrites the files beside it byte for byte.
"""
import base64
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png_2x2():
    rows = b"".join(b"\x00" + bytes(px) for px in ([255, 0, 0, 255, 0, 255, 0, 255],
                                                   [0, 0, 255, 255, 255, 255, 255, 255]))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def view(self, raw):
        while len(self.data) % 4:
            self.data.append(0)
        self.views.append({"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)})
        self.data += raw
        return len(self.views) - 1

    def floats(self, rows, kind, minmax=False):
        flat = [v for row in rows for v in (row if isinstance(row, (list, tuple)) else [row])]
        view = self.view(struct.pack("<%df" % len(flat), *flat))
        acc = {"bufferView": view, "componentType": 5126, "count": len(rows), "type": kind}
        if minmax:
            n = len(rows[0]) if isinstance(rows[0], (list, tuple)) else 1
            cols = [[(r if n == 1 else r[i]) for r in rows] for i in range(n)]
            acc["min"] = [min(c) for c in cols]
            acc["max"] = [max(c) for c in cols]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def indices(self, values):
        view = self.view(struct.pack("<%dH" % len(values), *values))
        self.accessors.append({"bufferView": view, "componentType": 5123, "count": len(values),
                               "type": "SCALAR"})
        return len(self.accessors) - 1


def box(buf, sx, sy, sz, textured):
    """A box centred on the origin, one flat normal per face, counter-clockwise from outside."""
    faces = [((1, 0, 0), (0, 1, 0)), ((-1, 0, 0), (0, 1, 0)), ((0, 1, 0), (0, 0, 1)),
             ((0, -1, 0), (0, 0, 1)), ((0, 0, 1), (0, 1, 0)), ((0, 0, -1), (0, 1, 0))]
    pos, nor, uv, idx = [], [], [], []
    for n, up in faces:
        right = (up[1] * n[2] - up[2] * n[1], up[2] * n[0] - up[0] * n[2],
                 up[0] * n[1] - up[1] * n[0])
        base = len(pos)
        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [(n[i] + a * right[i] + b * up[i]) * 0.5 for i in range(3)]
            pos.append([p[0] * sx, p[1] * sy, p[2] * sz])
            nor.append(list(map(float, n)))
            uv.append([(a + 1) / 2.0, (b + 1) / 2.0])
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    attributes = {"POSITION": buf.floats(pos, "VEC3", True), "NORMAL": buf.floats(nor, "VEC3")}
    if textured:
        attributes["TEXCOORD_0"] = buf.floats(uv, "VEC2")
    return {"attributes": attributes, "indices": buf.indices(idx)}


def figure():
    buf = Buffer()
    body = box(buf, 1.0, 2.0, 0.5, False)
    body["material"] = 0
    arm = box(buf, 0.2, 1.0, 0.2, True)
    arm["material"] = 1
    image_view = buf.view(png_2x2())
    s = math.sqrt(0.5)
    t_wave = buf.floats([0.0, 1.0], "SCALAR", True)
    v_wave = buf.floats([[0, 0, 0, 1], [0, 0, s, s]], "VEC4")
    t_hop = buf.floats([0.0, 0.5, 1.0], "SCALAR", True)
    v_hop = buf.floats([[0, 0, 0], [0, 1, 0], [0, 0, 0]], "VEC3")
    t_grow = buf.floats([0.0, 2.0], "SCALAR", True)
    v_grow = buf.floats([[1, 1, 1], [3, 3, 3]], "VEC3")
    doc = {
        "asset": {"version": "2.0", "generator": "burglar test fixtures"},
        "scene": 0,
        "scenes": [{"nodes": [0, 4]}],
        "nodes": [
            {"name": "Figure", "translation": [1, 0, 0], "children": [1]},
            {"name": "Body", "mesh": 0, "translation": [0, 1, 0], "children": [2, 3]},
            {"name": "Arm", "mesh": 1, "translation": [0.6, 0.5, 0],
             "rotation": [0, s, 0, s]},
            {"name": "Head", "translation": [0, 1.5, 0], "scale": [2, 2, 2]},
            {"name": "Lamp", "translation": [0, 3, 2]},
        ],
        "meshes": [{"name": "BodyBox", "primitives": [body]},
                   {"name": "ArmBox", "primitives": [arm]}],
        "materials": [
            {"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.1, 0.1, 1]}},
            {"name": "Painted", "pbrMetallicRoughness": {
                "baseColorFactor": [0.5, 0.5, 0.5, 1], "baseColorTexture": {"index": 0}}},
        ],
        "textures": [{"source": 0}],
        "images": [{"bufferView": image_view, "mimeType": "image/png"}],
        "animations": [
            {"name": "wave", "samplers": [{"input": t_wave, "output": v_wave}],
             "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}]},
            {"name": "hop", "samplers": [{"input": t_hop, "output": v_hop,
                                          "interpolation": "STEP"}],
             "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}]},
            {"name": "grow", "samplers": [{"input": t_grow, "output": v_grow,
                                           "interpolation": "LINEAR"}],
             "channels": [{"sampler": 0, "target": {"node": 3, "path": "scale"}}]},
        ],
        "bufferViews": buf.views,
        "accessors": buf.accessors,
    }
    while len(buf.data) % 4:
        buf.data.append(0)
    return doc, bytes(buf.data)


def write_glb(path, doc, binary):
    doc = dict(doc, buffers=[{"byteLength": len(binary)}])
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<I4s", len(text), b"JSON") + text)
        f.write(struct.pack("<I4s", len(binary), b"BIN\x00") + binary)


def write_gltf(path, doc, binary):
    uri = "data:application/octet-stream;base64," + base64.b64encode(binary).decode()
    doc = dict(doc, buffers=[{"byteLength": len(binary), "uri": uri}])
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    doc, binary = figure()
    write_glb(os.path.join(HERE, "figure.glb"), doc, binary)
    write_gltf(os.path.join(HERE, "figure.gltf"), doc, binary)
