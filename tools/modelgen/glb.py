"""Writes glTF 2.0 binary files (.glb) from a small in-memory model description.

A model is a tree of nodes. A node may carry one mesh made of flat-shaded triangles in one
material (each triangle has its own three vertices and the face normal, so the shading is
faceted), and the model may carry animation clips whose channels move nodes (translation,
rotation as a quaternion, scale), with linear or step interpolation.

Models are described in the game's own axes (y up, +z forward, +x to the model's right) and
written as glTF wants them (right-handed, +x to the model's left): x is mirrored on the way out,
triangles are wound the other way round and rotations turned to match.

Everything is written in a fixed order with numbers rounded to six decimals before they are
packed, so the same description gives the same bytes on every run and machine.
"""

import json
import math
import struct

DIGITS = 6


def _r(value):
    value = round(float(value), DIGITS)
    return 0.0 if value == 0.0 else value  # no negative zero


class Node:
    def __init__(self, name, translation=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1),
                 mesh=None, material=None, children=None):
        self.name = name
        self.translation = tuple(translation)
        # Euler degrees (x, y, z) applied z first, then x, then y, as the engine does.
        self.rotation = tuple(rotation)
        self.scale = tuple(scale)
        self.mesh = mesh  # a list of triangles ((a, b, c) with a, b, c 3-tuples) or None
        self.material = material  # a palette colour name when the node has a mesh
        self.children = list(children or [])

    def add(self, *nodes):
        self.children.extend(nodes)
        return self

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()


class Channel:
    """Keys of one node property: path is "translation", "rotation" (euler degrees per key,
    written as quaternions) or "scale"."""

    def __init__(self, node, path, keys, interpolation="LINEAR"):
        self.node = node
        self.path = path
        self.keys = list(keys)  # [(time, (x, y, z)), ...], times increasing
        self.interpolation = interpolation


class Clip:
    def __init__(self, name, channels):
        self.name = name
        self.channels = list(channels)


def euler_to_quat(euler):
    """Quaternion (x, y, z, w) of an euler rotation applied z, then x, then y."""
    def axis(ax, deg):
        h = math.radians(deg) / 2.0
        s = math.sin(h)
        q = [0.0, 0.0, 0.0, math.cos(h)]
        q[ax] = s
        return q

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax * bw + ay * bz - az * by,
                aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw,
                aw * bw - ax * bx - ay * by - az * bz]

    q = mul(axis(1, euler[1]), mul(axis(0, euler[0]), axis(2, euler[2])))
    if q[3] < 0:
        q = [-c for c in q]
    return q


def _mirror_point(p):
    return (-p[0], p[1], p[2])


def _mirror_quat(q):
    """The rotation seen in the mirror x -> -x: (x, y, z, w) -> (x, -y, -z, w)."""
    return [q[0], -q[1], -q[2], q[3]]


def _is_identity_rotation(euler):
    return all(abs(c) < 1e-9 for c in euler)


def _face_normal(a, b, c):
    ux, uy, uz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    vx, vy, vz = c[0] - a[0], c[1] - a[1], c[2] - a[2]
    n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
    length = math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
    if length < 1e-12:
        return None
    return (n[0] / length, n[1] / length, n[2] / length)


class _Buffer:
    """The binary chunk: vertex data in one buffer view, animation keys in another, each
    accessor a slice of its view. An accessor asked for twice with the same values (a clip's
    key times, shared by all its channels) is written once."""

    VERTICES, KEYS = 0, 1

    def __init__(self):
        self.blobs = (bytearray(), bytearray())
        self.accessors = []  # (stream, accessor dict without its bufferView)
        self.known = {}

    def floats(self, rows, kind, stream, bounds=False):
        width = {"SCALAR": 1, "VEC3": 3, "VEC4": 4}[kind]
        flat = []
        for row in rows:
            row = (row,) if width == 1 else row
            flat.extend(_r(v) for v in row)
        blob = struct.pack("<%df" % len(flat), *flat)
        key = (stream, kind, bounds, blob)
        if key in self.known:
            return self.known[key]
        data = self.blobs[stream]
        accessor = {"componentType": 5126, "count": len(rows), "type": kind}
        if data:
            accessor["byteOffset"] = len(data)
        data.extend(blob)
        if bounds:
            # The packed (float32) values, so that min and max match the data exactly.
            packed = struct.unpack("<%df" % len(flat), blob)
            cols = [packed[i::width] for i in range(width)]
            accessor["min"] = [_r(min(c)) for c in cols]
            accessor["max"] = [_r(max(c)) for c in cols]
        self.accessors.append((stream, accessor))
        self.known[key] = len(self.accessors) - 1
        return len(self.accessors) - 1

    def finish(self):
        """(accessors, buffer views, the buffer's bytes): the views that hold anything, in
        stream order, each starting on a 4-byte boundary."""
        data, views, view_of = bytearray(), [], {}
        for stream, blob in enumerate(self.blobs):
            if not blob:
                continue
            view = {"buffer": 0, "byteLength": len(blob)}
            if data:
                view["byteOffset"] = len(data)
            if stream == self.VERTICES:
                view["target"] = 34962
            view_of[stream] = len(views)
            views.append(view)
            data.extend(blob)
            while len(data) % 4:
                data.append(0)
        accessors = [dict({"bufferView": view_of[stream]}, **a) for stream, a in self.accessors]
        return accessors, views, bytes(data)


def write_glb(path, root, clips, palette):
    """Writes the model under `root` with `clips` to `path`; `palette` maps colour names to
    (r, g, b) in 0..1."""
    nodes = list(root.walk())
    index = {id(n): i for i, n in enumerate(nodes)}
    names = [n.name for n in nodes]
    if len(set(names)) != len(names):
        raise ValueError("%s: node names repeat" % path)

    buf = _Buffer()
    materials, material_index, meshes = [], {}, []
    gl_nodes = []
    for n in nodes:
        entry = {"name": n.name}
        if n.children:
            entry["children"] = [index[id(c)] for c in n.children]
        if any(abs(v) > 1e-12 for v in n.translation):
            entry["translation"] = [_r(v) for v in _mirror_point(n.translation)]
        if not _is_identity_rotation(n.rotation):
            entry["rotation"] = [_r(v) for v in _mirror_quat(euler_to_quat(n.rotation))]
        if any(abs(v - 1) > 1e-12 for v in n.scale):
            entry["scale"] = [_r(v) for v in n.scale]
        if n.mesh:
            if n.material not in material_index:
                r, g, b = palette[n.material]
                material_index[n.material] = len(materials)
                materials.append({"name": n.material,
                                  "pbrMetallicRoughness": {
                                      "baseColorFactor": [_r(r), _r(g), _r(b), 1.0],
                                      "metallicFactor": 0.0}})
            positions, normals = [], []
            for tri in n.mesh:
                a, b, c = (_mirror_point(v) for v in tri)
                normal = _face_normal(a, c, b)
                if normal is None:
                    continue
                for v in (a, c, b):
                    positions.append(v)
                    normals.append(normal)
            pos = buf.floats(positions, "VEC3", buf.VERTICES, bounds=True)
            nor = buf.floats(normals, "VEC3", buf.VERTICES)
            meshes.append({"name": n.name,
                           "primitives": [{"attributes": {"POSITION": pos, "NORMAL": nor},
                                           "material": material_index[n.material]}]})
            entry["mesh"] = len(meshes) - 1
        gl_nodes.append(entry)

    animations = []
    for clip in clips:
        samplers, channels = [], []
        for ch in clip.channels:
            times = [k[0] for k in ch.keys]
            if ch.path == "rotation":
                values = [_mirror_quat(euler_to_quat(k[1])) for k in ch.keys]
                kind = "VEC4"
            elif ch.path == "translation":
                values = [_mirror_point(k[1]) for k in ch.keys]
                kind = "VEC3"
            else:
                values = [k[1] for k in ch.keys]
                kind = "VEC3"
            t = buf.floats(times, "SCALAR", buf.KEYS, bounds=True)
            v = buf.floats(values, kind, buf.KEYS)
            sampler = {"input": t, "output": v}
            if ch.interpolation != "LINEAR":  # glTF's default
                sampler["interpolation"] = ch.interpolation
            if sampler not in samplers:
                samplers.append(sampler)
            channels.append({"sampler": samplers.index(sampler),
                             "target": {"node": index[id(ch.node)], "path": ch.path}})
        animations.append({"name": clip.name, "samplers": samplers, "channels": channels})

    accessors, views, body = buf.finish()
    doc = {"asset": {"version": "2.0", "generator": "tools/make-models"},
           "scene": 0, "scenes": [{"name": root.name, "nodes": [0]}],
           "nodes": gl_nodes, "meshes": meshes, "materials": materials}
    if animations:
        doc["animations"] = animations
    doc["accessors"] = accessors
    doc["bufferViews"] = views
    doc["buffers"] = [{"byteLength": len(body)}]

    text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
    while len(text) % 4:
        text += b" "
    total = 12 + 8 + len(text) + 8 + len(body)
    out = struct.pack("<4sII", b"glTF", 2, total)
    out += struct.pack("<I4s", len(text), b"JSON") + text
    out += struct.pack("<I4s", len(body), b"BIN\x00") + body
    with open(path, "wb") as f:
        f.write(out)
    return len(out)
