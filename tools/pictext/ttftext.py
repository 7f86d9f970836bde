"""Text for the picture scripts: lays out a line of a TrueType font and
rasterises its outlines into a coverage mask, with nothing but the Python
standard library.

Only what Debian's DejaVu fonts need is read: the table directory, "head",
"hhea", "hmtx", "maxp", "loca", "glyf" (simple glyphs and composites made of
offset, optionally scaled parts) and a format 4 "cmap". Quadratic curves are
cut into short lines; coverage is found on four sub-rows per pixel row with
exact horizontal ends under the non-zero winding rule. Deterministic.

    from ttftext import Font
    font = Font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    mask = font.render("Vellamar Tesk", 64)   # mask.w, mask.h, mask.rows[y][x] in 0..1
"""
import struct

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
SUB_ROWS = 4
CURVE_STEPS = 8


class Mask:
    """Coverage rows of a rendered line; baseline is the row of y = 0."""

    def __init__(self, w, h, baseline):
        self.w, self.h, self.baseline = w, h, baseline
        self.rows = [[0.0] * w for _ in range(h)]

    def at(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.rows[y][x]
        return 0.0


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        num_tables = struct.unpack(">H", d[4:6])[0]
        self.tables = {}
        for i in range(num_tables):
            tag, _, offset, length = struct.unpack(">4sIII", d[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units = struct.unpack(">H", d[head + 18:head + 20])[0]
        self.loca_long = struct.unpack(">h", d[head + 50:head + 52])[0] == 1
        hhea = self.tables["hhea"][0]
        self.ascent, self.descent = struct.unpack(">hh", d[hhea + 4:hhea + 8])
        self.num_hmetrics = struct.unpack(">H", d[hhea + 34:hhea + 36])[0]
        maxp = self.tables["maxp"][0]
        self.num_glyphs = struct.unpack(">H", d[maxp + 4:maxp + 6])[0]
        self.cmap = self._read_cmap()
        self._outline_cache = {}

    # ---------------------------------------------------------------- tables

    def _read_cmap(self):
        d = self.data
        base = self.tables["cmap"][0]
        count = struct.unpack(">H", d[base + 2:base + 4])[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", d[base + 4 + 8 * i:base + 12 + 8 * i])
            sub = base + offset
            if struct.unpack(">H", d[sub:sub + 2])[0] == 4 and (platform, encoding) in ((3, 1), (0, 3), (0, 4)):
                return self._read_format4(sub)
        raise ValueError("no Unicode format 4 cmap")

    def _read_format4(self, sub):
        d = self.data
        seg2 = struct.unpack(">H", d[sub + 6:sub + 8])[0]
        n = seg2 // 2
        ends = struct.unpack(">%dH" % n, d[sub + 14:sub + 14 + seg2])
        starts_at = sub + 16 + seg2
        starts = struct.unpack(">%dH" % n, d[starts_at:starts_at + seg2])
        deltas = struct.unpack(">%dh" % n, d[starts_at + seg2:starts_at + 2 * seg2])
        ranges_at = starts_at + 2 * seg2
        ranges = struct.unpack(">%dH" % n, d[ranges_at:ranges_at + seg2])
        table = {}
        for i in range(n):
            for c in range(starts[i], ends[i] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[i] == 0:
                    g = (c + deltas[i]) & 0xFFFF
                else:
                    at = ranges_at + 2 * i + ranges[i] + 2 * (c - starts[i])
                    g = struct.unpack(">H", d[at:at + 2])[0]
                    if g:
                        g = (g + deltas[i]) & 0xFFFF
                if g:
                    table[c] = g
        return table

    def advance(self, glyph):
        d = self.data
        hmtx = self.tables["hmtx"][0]
        i = min(glyph, self.num_hmetrics - 1)
        return struct.unpack(">H", d[hmtx + 4 * i:hmtx + 4 * i + 2])[0]

    def _glyph_range(self, glyph):
        d = self.data
        loca = self.tables["loca"][0]
        if self.loca_long:
            a, b = struct.unpack(">II", d[loca + 4 * glyph:loca + 4 * glyph + 8])
        else:
            a, b = struct.unpack(">HH", d[loca + 2 * glyph:loca + 2 * glyph + 4])
            a, b = 2 * a, 2 * b
        glyf = self.tables["glyf"][0]
        return glyf + a, b - a

    # ---------------------------------------------------------------- outlines

    def outline(self, glyph):
        """Closed polygons of the glyph in font units, y up."""
        if glyph in self._outline_cache:
            return self._outline_cache[glyph]
        start, length = self._glyph_range(glyph)
        polys = []
        if length > 0:
            d = self.data
            contours = struct.unpack(">h", d[start:start + 2])[0]
            if contours >= 0:
                polys = self._simple(start, contours)
            else:
                polys = self._composite(start)
        self._outline_cache[glyph] = polys
        return polys

    def _simple(self, start, contours):
        d = self.data
        at = start + 10
        ends = struct.unpack(">%dH" % contours, d[at:at + 2 * contours])
        at += 2 * contours
        ins = struct.unpack(">H", d[at:at + 2])[0]
        at += 2 + ins
        count = ends[-1] + 1 if contours else 0
        flags = []
        while len(flags) < count:
            f = d[at]
            at += 1
            flags.append(f)
            if f & 8:
                repeat = d[at]
                at += 1
                flags.extend([f] * repeat)
        flags = flags[:count]
        xs, ys = [], []
        for coords, short_bit, same_bit in ((xs, 2, 16), (ys, 4, 32)):
            v = 0
            for f in flags:
                if f & short_bit:
                    delta = d[at]
                    at += 1
                    v += delta if f & same_bit else -delta
                elif not f & same_bit:
                    v += struct.unpack(">h", d[at:at + 2])[0]
                    at += 2
                coords.append(v)
        polys = []
        first = 0
        for end in ends:
            pts = [(xs[i], ys[i], bool(flags[i] & 1)) for i in range(first, end + 1)]
            first = end + 1
            if len(pts) >= 2:
                polys.append(_flatten(pts))
        return polys

    def _composite(self, start):
        d = self.data
        at = start + 10
        polys = []
        while True:
            flags, glyph = struct.unpack(">HH", d[at:at + 4])
            at += 4
            if flags & 1:
                dx, dy = struct.unpack(">hh", d[at:at + 4])
                at += 4
            else:
                dx, dy = struct.unpack(">bb", d[at:at + 2])
                at += 2
            a, b, c, e = 1.0, 0.0, 0.0, 1.0
            if flags & 8:
                a = e = struct.unpack(">h", d[at:at + 2])[0] / 16384
                at += 2
            elif flags & 0x40:
                a, e = (v / 16384 for v in struct.unpack(">hh", d[at:at + 4]))
                at += 4
            elif flags & 0x80:
                a, b, c, e = (v / 16384 for v in struct.unpack(">hhhh", d[at:at + 8]))
                at += 8
            if not flags & 2:
                dx = dy = 0  # point matching is not used by our fonts' Latin letters
            for poly in self.outline(glyph):
                polys.append([(x * a + y * c + dx, x * b + y * e + dy) for x, y in poly])
            if not flags & 0x20:
                break
        return polys

    # ---------------------------------------------------------------- layout

    def glyph_of(self, ch):
        return self.cmap.get(ord(ch), 0)

    def width(self, text, size, tracking=0.0):
        scale = size / self.units
        w = 0.0
        for ch in text:
            w += self.advance(self.glyph_of(ch)) * scale + tracking
        return w - tracking if text else 0.0

    def polygons(self, text, size, x0=0.0, tracking=0.0):
        """The line's polygons in pixels, baseline at y = 0, y down."""
        scale = size / self.units
        x = x0
        out = []
        for ch in text:
            g = self.glyph_of(ch)
            for poly in self.outline(g):
                out.append([(x + px * scale, -py * scale) for px, py in poly])
            x += self.advance(g) * scale + tracking
        return out

    def render(self, text, size, pad=2, tracking=0.0):
        """A mask just large enough for the line (plus pad pixels around)."""
        scale = size / self.units
        top = int(self.ascent * scale + 0.999) + pad
        bottom = int(-self.descent * scale + 0.999) + pad
        w = int(self.width(text, size, tracking) + 0.999) + 2 * pad
        mask = Mask(w, top + bottom, top)
        polys = [[(x + pad, y + top) for x, y in p] for p in self.polygons(text, size, 0.0, tracking)]
        fill_polygons(mask.rows, mask.w, mask.h, polys)
        return mask


def _flatten(pts):
    """A TrueType contour (points with on-curve flags) as a polygon."""
    n = len(pts)
    start = next((i for i in range(n) if pts[i][2]), None)
    if start is None:
        # All points off the curve: begin at the middle of the first two.
        a, b = pts[0], pts[1]
        pts = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, True)] + pts[1:] + pts[:1]
        start, n = 0, len(pts)
    seq = pts[start:] + pts[:start]
    out = [(seq[0][0], seq[0][1])]
    cur = (seq[0][0], seq[0][1])
    i = 1
    while i <= n:
        p = seq[i % n]
        if p[2]:
            out.append((p[0], p[1]))
            cur = (p[0], p[1])
            i += 1
            continue
        q = seq[(i + 1) % n]
        end = (q[0], q[1]) if q[2] else ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        for k in range(1, CURVE_STEPS + 1):
            t = k / CURVE_STEPS
            u = 1 - t
            out.append((u * u * cur[0] + 2 * u * t * p[0] + t * t * end[0],
                        u * u * cur[1] + 2 * u * t * p[1] + t * t * end[1]))
        cur = end
        i += 2 if q[2] else 1
    return out


def fill_polygons(rows, w, h, polys, weight=1.0):
    """Adds the coverage of the polygons (pixels, y down) to rows."""
    edges = []
    for poly in polys:
        for i in range(len(poly)):
            x0, y0 = poly[i]
            x1, y1 = poly[(i + 1) % len(poly)]
            if y0 == y1:
                continue
            winding = 1 if y1 > y0 else -1
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), winding))
    if not edges:
        return
    part = weight / SUB_ROWS
    ymin = max(0, int(min(e[0] for e in edges)))
    ymax = min(h, int(max(e[1] for e in edges)) + 1)
    for y in range(ymin, ymax):
        row = rows[y]
        for s in range(SUB_ROWS):
            sy = y + (s + 0.5) / SUB_ROWS
            crossings = []
            for y0, y1, x0, slope, winding in edges:
                if y0 <= sy < y1:
                    crossings.append((x0 + (sy - y0) * slope, winding))
            if not crossings:
                continue
            crossings.sort()
            total = 0
            for k in range(len(crossings) - 1):
                total += crossings[k][1]
                if total == 0:
                    continue
                _span(row, w, crossings[k][0], crossings[k + 1][0], part)


def _span(row, w, a, b, part):
    if b <= 0 or a >= w or b <= a:
        return
    a, b = max(a, 0.0), min(b, float(w))
    ia, ib = int(a), int(b)
    if ia == ib:
        row[ia] += (b - a) * part
        return
    row[ia] += (ia + 1 - a) * part
    for x in range(ia + 1, ib):
        row[x] += part
    if ib < w:
        row[ib] += (b - ib) * part
