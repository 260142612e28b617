"""Low-poly solids as lists of triangles, each wound counter-clockwise seen from outside (its
cross product points away from the solid), in the model's units: y up, +z forward, +x right.

Every maker takes a centre and sizes; `turn` and `move` place a finished piece, and pieces of
one colour are simply added together (lists of triangles)."""

import math


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def _dot(u, v):
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]


def _outward(tris, centre):
    """Turns each triangle so that its normal points away from `centre` (convex pieces)."""
    out = []
    for a, b, c in tris:
        n = _cross(_sub(b, a), _sub(c, a))
        mid = ((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3)
        out.append((a, c, b) if _dot(n, _sub(mid, centre)) < 0 else (a, b, c))
    return out


def _quad(a, b, c, d):
    return [(a, b, c), (a, c, d)]


def box(centre, size):
    cx, cy, cz = centre
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    p = [(cx + sx * hx, cy + sy * hy, cz + sz * hz)
         for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    tris = []
    for a, b, c, d in faces:
        tris += _quad(p[a], p[b], p[c], p[d])
    return _outward(tris, centre)


def _ring(radius_x, radius_z, y, segments, phase):
    return [(radius_x * math.sin(phase + 2 * math.pi * i / segments), y,
             radius_z * math.cos(phase + 2 * math.pi * i / segments)) for i in range(segments)]


def _frustum(r_bottom, r_top, height, segments, depth_scale=1.0):
    """A cylinder-like solid along y from 0 to height, its axis through the origin."""
    phase = math.pi / segments
    lo = _ring(r_bottom, r_bottom * depth_scale, 0.0, segments, phase)
    hi = _ring(r_top, r_top * depth_scale, height, segments, phase)
    tris = []
    for i in range(segments):
        j = (i + 1) % segments
        if r_top > 1e-9:
            tris += _quad(lo[i], lo[j], hi[j], hi[i])
        else:
            tris.append((lo[i], lo[j], (0.0, height, 0.0)))
        if r_bottom > 1e-9:
            tris.append(((0.0, 0.0, 0.0), lo[j], lo[i]))
        if r_top > 1e-9:
            tris.append(((0.0, height, 0.0), hi[i], hi[j]))
    return _outward(tris, (0.0, height / 2, 0.0))


def _along(tris, centre, axis, height):
    """Places a y-axis solid (from 0 to height) centred on `centre` along `axis`."""
    tris = move(tris, (0, -height / 2, 0))
    if axis == "x":
        tris = turn(tris, (0, 0, 90))
    elif axis == "z":
        tris = turn(tris, (90, 0, 0))
    return move(tris, centre)


def cylinder(centre, radius, height, axis="y", segments=8, depth_scale=1.0):
    return _along(_frustum(radius, radius, height, segments, depth_scale), centre, axis, height)


def cone(centre, radius, height, axis="y", segments=8, top_radius=0.0):
    """A cone (or, with top_radius, a frustum) whose base lies below `centre` on the axis."""
    return _along(_frustum(radius, top_radius, height, segments), centre, axis, height)


def ball(centre, radii, segments=8, rings=4):
    """A faceted ellipsoid."""
    rx, ry, rz = radii if isinstance(radii, (tuple, list)) else (radii, radii, radii)
    points = []
    for k in range(rings + 1):
        theta = math.pi * k / rings
        y, r = math.cos(theta), math.sin(theta)
        row = []
        for i in range(segments):
            phi = 2 * math.pi * (i + 0.5 * (k % 2)) / segments
            row.append((centre[0] + rx * r * math.sin(phi), centre[1] + ry * y,
                        centre[2] + rz * r * math.cos(phi)))
        points.append(row)
    tris = []
    for k in range(rings):
        for i in range(segments):
            j = (i + 1) % segments
            a, b = points[k][i], points[k][j]
            c, d = points[k + 1][j], points[k + 1][i]
            if k == 0:
                tris.append((a, c, d))
            elif k == rings - 1:
                tris.append((a, b, d))
            else:
                tris += _quad(a, b, c, d)
    return _outward([t for t in tris if len({t[0], t[1], t[2]}) == 3], centre)


def prism(outline, y0, y1):
    """A convex polygon `outline` ([(x, z), ...]) extruded from y0 to y1."""
    lo = [(x, y0, z) for x, z in outline]
    hi = [(x, y1, z) for x, z in outline]
    n = len(outline)
    tris = []
    for i in range(1, n - 1):
        tris.append((lo[0], lo[i], lo[i + 1]))
        tris.append((hi[0], hi[i], hi[i + 1]))
    for i in range(n):
        j = (i + 1) % n
        tris += _quad(lo[i], lo[j], hi[j], hi[i])
    cx = sum(p[0] for p in outline) / n
    cz = sum(p[1] for p in outline) / n
    return _outward(tris, (cx, (y0 + y1) / 2, cz))


def wedge(centre, size):
    """A ramp: full height at -z, nothing at +z (a triangle in the y-z plane, x wide)."""
    cx, cy, cz = centre
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    tris = []
    for s in (-1, 1):
        x = cx + s * hx
        tris.append(((x, cy - hy, cz - hz), (x, cy + hy, cz - hz), (x, cy - hy, cz + hz)))
    a, b = (cx - hx, cy - hy, cz - hz), (cx + hx, cy - hy, cz - hz)
    c, d = (cx + hx, cy + hy, cz - hz), (cx - hx, cy + hy, cz - hz)
    e, f = (cx - hx, cy - hy, cz + hz), (cx + hx, cy - hy, cz + hz)
    tris += _quad(a, b, c, d) + _quad(a, e, f, b) + _quad(d, c, f, e)
    return _outward(tris, (cx, cy - hy / 3, cz - hz / 3))


def flat(points, y, up=True):
    """A flat convex polygon at height y facing up (or down)."""
    p = [(x, y, z) for x, z in points]
    tris = [(p[0], p[i + 1], p[i]) for i in range(1, len(p) - 1)]
    fixed = []
    for a, b, c in tris:
        n = _cross(_sub(b, a), _sub(c, a))
        fixed.append((a, b, c) if (n[1] > 0) == up else (a, c, b))
    return fixed


def turn(tris, euler):
    """Rotates triangles about the origin by euler degrees (z first, then x, then y)."""
    ax, ay, az = (math.radians(a) for a in euler)

    def rot(p):
        x, y, z = p
        x, y = x * math.cos(az) - y * math.sin(az), x * math.sin(az) + y * math.cos(az)
        y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
        x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
        return (x, y, z)

    return [tuple(rot(p) for p in t) for t in tris]


def move(tris, offset):
    ox, oy, oz = offset
    return [tuple((p[0] + ox, p[1] + oy, p[2] + oz) for p in t) for t in tris]


def scaled(tris, factor):
    fx, fy, fz = factor if isinstance(factor, (tuple, list)) else (factor,) * 3
    out = []
    for t in tris:
        q = tuple((p[0] * fx, p[1] * fy, p[2] * fz) for p in t)
        out.append(q if fx * fy * fz > 0 else (q[0], q[2], q[1]))
    return out


def glyph(rows, cell, depth, centre):
    """A pixel-font character: `rows` top to bottom, '#' a filled cell, as a block of boxes
    standing in the x-y plane, `depth` thick along z."""
    tris = []
    height = len(rows) * cell
    width = max(len(r) for r in rows) * cell
    for k, row in enumerate(rows):
        i = 0
        while i < len(row):
            if row[i] != "#":
                i += 1
                continue
            j = i
            while j < len(row) and row[j] == "#":
                j += 1
            x0 = centre[0] - width / 2 + i * cell
            x1 = centre[0] - width / 2 + j * cell
            y = centre[1] + height / 2 - (k + 0.5) * cell
            tris += box(((x0 + x1) / 2, y, centre[2]), (x1 - x0, cell, depth))
            i = j
    return tris
