#!/usr/bin/env python3
# Builds resources/bg.svg, the editor's panel artwork, with all text outlined
# from the Abel face (so it renders the same with any SVG reader).
# Usage: python3 tools/artwork/make_bg.py path/to/Abel_400Regular.ttf [out.svg]
# Needs fontTools (Debian: python3-fonttools). The TTF comes from the npm
# package @expo-google-fonts/abel 0.4.0 (OFL); no font data is committed.
#
# Coordinates are pixels of the 900 x 300 panel; U is the editor's layout
# unit at that size, so control positions are written as the editor does.

import math
import random
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

U = 9.0
W, H = 900, 300
# Stroke that thickens the small labels' outlines, in pixels at 900 x 300.
SMALL_BOLD = 0.3

PANEL = "#232323"
FRAME = "#515151"
TEXT = "#d7d7d7"
RED = "#b41018"


def n(v):
    """Compact number text: at most two decimals, no trailing zeros."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


# --------------------------------------------------------------------------
# Glyph outlines: each glyph is one <path> in <defs>, 100 units to the em,
# y down, origin on the baseline; labels place them with <use transform>.

class _SvgPen(BasePen):
    """Relative path commands on a whole-number grid of 1/100 em."""

    def __init__(self, glyphset, scale):
        super().__init__(glyphset)
        self.k = scale
        self.d = []
        self.at = (0, 0)
        self.start = (0, 0)

    def _q(self, pt):
        return (round(pt[0] * self.k), round(-pt[1] * self.k))

    def _rel(self, *pts):
        out = []
        x0, y0 = self.at
        for pt in pts:
            x, y = self._q(pt)
            out.append((x - x0, y - y0))
        self.at = self._q(pts[-1])
        s = ""
        for dx, dy in out:
            for v in (dx, dy):
                t = str(v)
                s += t if (t[0] == "-" or not s or s[-1] in "MmLlQqCcZz") else " " + t
        return s

    def _moveTo(self, pt):
        self.d.append("m" + self._rel(pt))
        self.start = self.at

    def _lineTo(self, pt):
        self.d.append("l" + self._rel(pt))

    def _qCurveToOne(self, p1, p2):
        self.d.append("q" + self._rel(p1, p2))

    def _curveToOne(self, p1, p2, p3):
        self.d.append("c" + self._rel(p1, p2, p3))

    def _closePath(self):
        self.d.append("z")
        self.at = self.start


class Face:
    EM = 100.0

    def __init__(self, path):
        self.font = TTFont(path)
        self.cmap = self.font.getBestCmap()
        self.glyphs = self.font.getGlyphSet()
        self.upem = self.font["head"].unitsPerEm
        self.hmtx = self.font["hmtx"]
        self.cap = self.font["OS/2"].sCapHeight / self.upem
        self.used = {}

    def name(self, ch):
        return self.cmap[ord(ch)]

    def advance(self, ch):
        return self.hmtx[self.name(ch)][0] / self.upem

    def gid(self, ch):
        g = self.name(ch)
        if g not in self.used:
            self.used[g] = "g" + "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[len(self.used) % 52] \
                + ("" if len(self.used) < 52 else str(len(self.used) // 52))
        return self.used[g]

    def defs(self):
        out = []
        for g, i in self.used.items():
            pen = _SvgPen(self.glyphs, self.EM / self.upem)
            self.glyphs[g].draw(pen)
            if pen.d:
                out.append(f'<path id="{i}" d="{"".join(pen.d)}"/>')
        return out


# --------------------------------------------------------------------------

class Panel:
    def __init__(self, face):
        self.face = face
        self.out = []
        self.grads = []

    def add(self, s):
        self.out.append(s)

    # Gradients ---------------------------------------------------------
    def lin(self, gid, stops, x2="0%", y2="100%"):
        st = "".join(f'<stop offset="{o}" stop-color="{c}"'
                     + (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                     for o, c, a in stops)
        self.grads.append(f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="{x2}" y2="{y2}">{st}</linearGradient>')
        return f"url(#{gid})"

    def rad(self, gid, stops):
        st = "".join(f'<stop offset="{o}" stop-color="{c}"'
                     + (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                     for o, c, a in stops)
        self.grads.append(f'<radialGradient id="{gid}" cx="50%" cy="50%" r="50%">{st}</radialGradient>')
        return f"url(#{gid})"

    # Shapes ------------------------------------------------------------
    def rect(self, x, y, w, h, fill, r=0, extra=""):
        rr = f' rx="{n(r)}"' if r else ""
        self.add(f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"{rr} fill="{fill}"{extra}/>')

    def circle(self, cx, cy, r, fill, extra=""):
        self.add(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" fill="{fill}"{extra}/>')

    def path(self, d, fill="none", stroke=None, sw=1.0, extra=""):
        s = f' stroke="{stroke}" stroke-width="{n(sw)}"' if stroke else ""
        self.add(f'<path d="{d}" fill="{fill}"{s}{extra}/>')

    # Text --------------------------------------------------------------
    def width(self, s, size, track=0.0):
        return sum(self.face.advance(c) for c in s) * size + track * size * max(0, len(s) - 1)

    def text(self, s, x, y, size, fill=TEXT, anchor="start", track=0.0,
             engrave=True, opacity=None, vcentre=False, bold=0.0):
        """Draws s with its baseline at y; vcentre puts the cap height's middle at y.
        bold strokes the outlines that many pixels wide: Abel's hairline stems
        blur into their neighbours at the small sizes."""
        if vcentre:
            y += self.face.cap * size / 2
        w = self.width(s, size, track)
        if anchor == "middle":
            x -= w / 2
        elif anchor == "end":
            x -= w
        k = size / Face.EM
        uses = []
        pos = 0.0
        for c in s:
            if c != " ":
                t = f' transform="translate({n(pos)})"' if pos else ""
                uses.append(f'<use xlink:href="#{self.face.gid(c)}"{t}/>')
            pos += (self.face.advance(c) + track) * Face.EM
        body = "".join(uses)
        op = f' fill-opacity="{opacity}"' if opacity is not None else ""
        if bold:
            op += (f' stroke="{fill}" stroke-width="{n(bold / k)}" stroke-linejoin="round"'
                   + (f' stroke-opacity="{opacity}"' if opacity is not None else ""))
        if engrave and size >= 7.5:
            # A dark edge just above the letters reads as a cut into the plate.
            self.add(f'<g transform="translate({n(x - 0.35)} {n(y - 0.55)}) scale({k:.4g})" '
                     f'fill="#000" fill-opacity="0.7">{body}</g>')
        self.add(f'<g transform="translate({n(x)} {n(y)}) scale({k:.4g})" fill="{fill}"{op}>{body}</g>')
        return w

    # Hardware parts ----------------------------------------------------
    def screw(self, cx, cy, angle):
        self.circle(cx, cy + 0.6, 5.2, "#000", ' fill-opacity="0.55"')
        self.circle(cx, cy, 4.8, "url(#screwHead)")
        self.circle(cx, cy, 4.8, "none", f' stroke="#0d0d0d" stroke-width="0.6"')
        a = math.radians(angle)
        dx, dy = 3.4 * math.cos(a), 3.4 * math.sin(a)
        self.path(f"M{n(cx - dx)} {n(cy - dy)}L{n(cx + dx)} {n(cy + dy)}", stroke="#111", sw=1.3)
        self.path(f"M{n(cx - dx + 0.5)} {n(cy - dy + 0.6)}L{n(cx + dx + 0.5)} {n(cy + dy + 0.6)}",
                  stroke="#fff", sw=0.4, extra=' stroke-opacity="0.12"')

    def led_hole(self, x, y):
        """Seat for an LED the editor paints at (x, y), one unit square."""
        cx, cy = x + U / 2, y + U / 2
        self.circle(cx, cy, 6.6, "url(#ledBezel)")
        self.circle(cx, cy, 5.3, "#050505")

    def recess(self, x, y, w, h, r, fill, depth=1.0):
        """A window cut into the plate: shadowed top edge, lit bottom edge."""
        self.rect(x - 1.2, y - 1.2, w + 2.4, h + 2.4, "url(#bevel)", r + 1.2)
        self.rect(x, y, w, h, fill, r)
        self.rect(x, y, w, h, "none", r,
                  f' stroke="#000" stroke-width="{n(0.8 * depth)}" stroke-opacity="0.8"')

    # Output ------------------------------------------------------------
    def svg(self):
        head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                f'version="1.1" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n')
        defs = "<defs>\n" + "\n".join(self.grads + self.face.defs()) + "\n</defs>\n"
        return head + defs + "\n".join(self.out) + "\n</svg>\n"


# --------------------------------------------------------------------------

def build(face):
    p = Panel(face)

    # Shared gradients (bounding-box units, so they follow each shape).
    p.lin("plate", [("0%", "#2d2d2d", None), ("45%", PANEL, None), ("100%", "#1b1b1b", None)])
    p.lin("bevel", [("0%", "#000", "0.75"), ("55%", "#000", "0.35"), ("100%", "#fff", "0.13")])
    p.lin("glass", [("0%", "#171717", None), ("50%", "#0b0b0b", None), ("100%", "#050505", None)])
    p.lin("slot", [("0%", "#000", None), ("100%", "#1a1a1a", None)], x2="100%", y2="0%")
    p.lin("mount", [("0%", "#1a1a1a", None), ("100%", "#2e2e2e", None)])
    p.lin("grill", [("0%", "#000", None), ("100%", "#101010", None)])
    p.lin("plateArt", [("0%", "#3a3a3a", None), ("100%", "#262626", None)], x2="100%", y2="100%")
    p.rad("screwHead", [("0%", "#8a8a8a", None), ("55%", "#5a5a5a", None), ("100%", "#2c2c2c", None)])
    p.rad("ledBezel", [("0%", "#000", None), ("70%", "#0a0a0a", None), ("100%", "#3b3b3b", None)])
    p.rad("knobShadow", [("0%", "#000", "0.85"), ("78%", "#000", "0.6"), ("100%", "#000", "0")])
    p.rad("knobWell", [("0%", "#2f2f2f", None), ("80%", "#1a1a1a", None), ("100%", "#111", None)])
    p.rad("toggleRing", [("0%", "#111", None), ("72%", "#1c1c1c", None), ("86%", "#6b6b6b", None), ("100%", "#2a2a2a", None)])
    p.rad("redGlow", [("0%", RED, "0.18"), ("100%", RED, "0")])

    # Ground plate with a faint brushed grain.
    p.rect(0, 0, W, H, "url(#plate)")
    rnd = random.Random(7)
    grain = []
    for _ in range(70):
        y = rnd.uniform(2, H - 2)
        x0 = rnd.uniform(2, W - 150)
        grain.append(f"M{n(x0)} {n(y)}H{n(min(W - 2, x0 + rnd.uniform(150, 500)))}")
    p.path("".join(grain), stroke="#fff", sw=0.5, extra=' stroke-opacity="0.018"')
    grain = []
    for _ in range(70):
        y = rnd.uniform(2, H - 2)
        x0 = rnd.uniform(2, W - 150)
        grain.append(f"M{n(x0)} {n(y)}H{n(min(W - 2, x0 + rnd.uniform(150, 500)))}")
    p.path("".join(grain), stroke="#000", sw=0.6, extra=' stroke-opacity="0.05"')

    # Module plates: lit top/left edges, dark seams between them.
    modules = [(0, 250), (250, 500), (500, 760), (760, 900)]
    for x0, x1 in modules:
        p.path(f"M{n(x0 + 1.5)} {n(H - 1.5)}V1.5H{n(x1 - 1.5)}", stroke="#fff", sw=1,
               extra=' stroke-opacity="0.07"')
        p.path(f"M{n(x0 + 1.5)} {n(H - 1)}H{n(x1 - 1)}V1.5", stroke="#000", sw=1,
               extra=' stroke-opacity="0.55"')
    for x in (250, 500, 760):
        p.rect(x - 1, 0, 2, H, "#080808")
    # Everything stays inside the view box: the editor fits the drawing's
    # painted bounds, not its view box, to the window.
    p.rect(1, 1, W - 2, H - 2, "none", 0, ' stroke="#000" stroke-width="2"')

    for cx, cy, a in ((10, 10, 35), (10, 290, 115), (890, 10, 160)):
        p.screw(cx, cy, a)

    # ---- Plate module: read-outs beside the three knobs -------------------
    knob_rows = [
        # knob (x, y, size) in units, read-out row, title, unit, min, max
        ((19, 3, 7), 0, "PRE-DELAY", "MS", "0", "200"),
        ((19, 13, 7), 1, "REVERB TIME", "SEC", "0.1", "9.9"),
        ((19, 23, 7), 2, "SIZE", "%", "1", "99"),
    ]
    for (kx, ky, ks), row, title, unit, lo, hi in knob_rows:
        # Read-out window under the value text box.
        bx, by, bw, bh = int(3 * U), int((4 + 10 * row) * U), int(10 * U), int(5 * U)
        p.recess(bx, by, bw, bh, 3, "url(#glass)", 1.2)
        p.rect(bx + 2, by + 2, bw - 4, bh * 0.42, "#fff", 2, ' fill-opacity="0.025"')
        p.text(title, bx + 1, by + bh + 12, 8.5, anchor="start", track=0.14)
        p.text(unit, bx + bw - 1, by + bh + 12, 7.5, anchor="end", track=0.14, fill=TEXT, opacity="0.75",
               engrave=False, bold=SMALL_BOLD)

        x, y, s = int(kx * U), int(ky * U), int(ks * U)
        cx, cy = x + 0.5 * s, y + 0.5 * s
        disc = 0.75 * (s - 0.02 * s) / 2 + 0.01 * s
        # Leader from the read-out to the knob.
        p.path(f"M{n(bx + bw + 6)} {n(cy)}H{n(cx - disc - 9)}", stroke=FRAME, sw=0.8)
        p.circle(bx + bw + 6, cy, 1.3, FRAME)
        # Seat and shadow under the knob's translucent disc.
        p.circle(cx, cy + 1.6, disc + 3.2, "url(#knobShadow)")
        p.circle(cx, cy, disc + 1.4, "url(#knobWell)")
        # Scale over the rotary range, 216 to 504 degrees clockwise from up.
        major, minor = [], []
        for i in range(21):
            a = math.radians(-144 + i * 14.4)
            r0, r1 = (disc + 3.2, disc + 8.2) if i % 2 == 0 else (disc + 3.2, disc + 5.8)
            seg = (f"M{n(cx + r0 * math.sin(a))} {n(cy - r0 * math.cos(a))}"
                   f"L{n(cx + r1 * math.sin(a))} {n(cy - r1 * math.cos(a))}")
            (major if i % 2 == 0 else minor).append(seg)
        p.path("".join(major), stroke=TEXT, sw=1.1, extra=' stroke-linecap="round"')
        p.path("".join(minor), stroke=TEXT, sw=0.7, extra=' stroke-linecap="round" stroke-opacity="0.55"')
        for label, a in ((lo, -144), (hi, 144)):
            r = disc + 13
            ar = math.radians(a)
            p.text(label, cx + r * math.sin(ar), cy - r * math.cos(ar) + 2.8, 7.6, anchor="middle",
                   fill=TEXT, opacity="0.85", engrave=False, bold=SMALL_BOLD)

    for y in (int(10.5 * U) + 6, int(20.5 * U) + 6):
        p.path(f"M16 {n(y)}H236", stroke="#000", sw=0.8, extra=' stroke-opacity="0.6"')
        p.path(f"M16 {n(y + 0.8)}H236", stroke="#fff", sw=0.6, extra=' stroke-opacity="0.05"')

    # ---- Tone module -----------------------------------------------------
    def switch_seat(bx, by, bs):
        p.rect(bx - 4, by - 4, bs + 8, bs + 8, "url(#bevel)", 6)
        p.rect(bx - 2.8, by - 2.8, bs + 5.6, bs + 5.6, "url(#mount)", 5)
        p.circle(bx + bs / 2, by + bs / 2, bs / 2 - 4.5, "url(#knobWell)")

    def group(title, x0, y0, x1, y1):
        """Hairline frame whose top edge breaks for its title."""
        tw = p.width(title, 7.5, 0.28)
        tcx = (x0 + x1) / 2
        r = 4
        p.path(f"M{n(tcx - tw / 2 - 6)} {n(y0)}H{n(x0 + r)}Q{n(x0)} {n(y0)} {n(x0)} {n(y0 + r)}"
               f"V{n(y1 - r)}Q{n(x0)} {n(y1)} {n(x0 + r)} {n(y1)}H{n(x1 - r)}"
               f"Q{n(x1)} {n(y1)} {n(x1)} {n(y1 - r)}V{n(y0 + r)}Q{n(x1)} {n(y0)} {n(x1 - r)} {n(y0)}"
               f"H{n(tcx + tw / 2 + 6)}", stroke=FRAME, sw=0.8)
        p.text(title, tcx, y0 + 2.6, 7.5, fill=TEXT, opacity="0.75", anchor="middle", track=0.28,
               engrave=False, bold=SMALL_BOLD)

    def leds(x, y, dx, dy):
        pts = []
        for i in range(3):
            p.led_hole(x, y)
            pts.append((x + U / 2, y + U / 2))
            x += dx
            y += dy
        return pts

    # A small engraved plate-and-springs emblem fills the module's top left.
    ex, ey, ew, eh = 272, 27, 104, 58
    p.recess(ex, ey, ew, eh, 4, "#151515")
    px0, py0, px1, py1 = ex + 16, ey + 12, ex + ew - 16, ey + eh - 12
    p.rect(px0, py0, px1 - px0, py1 - py0, "url(#plateArt)", 1, f' stroke="{FRAME}" stroke-width="0.8"')
    springs = []
    for (fx, fy), (qx, qy) in (((ex + 4, ey + 4), (px0, py0)), ((ex + ew - 4, ey + 4), (px1, py0)),
                               ((ex + 4, ey + eh - 4), (px0, py1)), ((ex + ew - 4, ey + eh - 4), (px1, py1))):
        seg = [f"M{n(fx)} {n(fy)}"]
        ln = math.hypot(qx - fx, qy - fy)
        nx, ny = -(qy - fy) / ln, (qx - fx) / ln
        for i in range(1, 8):
            t = i / 8
            o = (1 if i % 2 else -1) * 1.5
            seg.append(f"L{n(fx + (qx - fx) * t + o * nx)} {n(fy + (qy - fy) * t + o * ny)}")
        seg.append(f"L{n(qx)} {n(qy)}")
        springs.append("".join(seg))
        p.circle(fx, fy, 1.4, FRAME)
    p.path("".join(springs), stroke="#8a8a8a", sw=0.6)
    mx, my = (px0 + px1) / 2, (py0 + py1) / 2
    p.circle(mx, my, 5, "#1a1a1a", f' stroke="{TEXT}" stroke-width="0.7" stroke-opacity="0.7"')
    p.circle(mx, my, 1.6, RED)
    for qx in (px0 + 10, px1 - 10):
        p.circle(qx, my, 2.6, "#1a1a1a", f' stroke="{TEXT}" stroke-width="0.6" stroke-opacity="0.6"')
    wave = []
    for side in (-1, 1):
        for r in (8.5, 12):
            a0, a1 = math.radians(-35), math.radians(35)
            sx, sy = mx + side * r * math.cos(a0), my + r * math.sin(a0)
            tx, ty = mx + side * r * math.cos(a1), my + r * math.sin(a1)
            wave.append(f"M{n(sx)} {n(sy)}A{n(r)} {n(r)} 0 0 {1 if side > 0 else 0} {n(tx)} {n(ty)}")
    p.path("".join(wave), stroke=RED, sw=0.6, extra=' stroke-opacity="0.8"')

    # Diffusion: switch (48.5, 3.8), LEDs up the column at 46.1 u.
    sb = lambda x, y: (int(x * U), int(y * U), int(4 * U))
    dxs, dys, dss = sb(48.5, 3.8)
    switch_seat(dxs, dys, dss)
    pts = leds(46.1 * U, 7.25 * U, 0, -1.9 * U)
    for (lx, ly), lab in zip(pts, ("LOW", "MED", "HIGH")):
        p.text(lab, lx - 9.5, ly, 8, anchor="end", track=0.1, vcentre=True, opacity="0.9",
               engrave=False, bold=SMALL_BOLD)
    group("DIFFUSION", 384, 22, 486, 82)

    # Contour: two switches side by side, their LED columns to the left.
    cx0, cy0, cs = sb(44, 14)
    hx0, _, _ = sb(48.5, 14)
    p.rect(cx0 - 5, cy0 - 5, hx0 + cs - cx0 + 10, cs + 10, "url(#bevel)", 6)
    p.rect(cx0 - 3.8, cy0 - 3.8, hx0 + cs - cx0 + 7.6, cs + 7.6, "url(#mount)", 5)
    for bx in (cx0, hx0):
        p.circle(bx + cs / 2, cy0 + cs / 2, cs / 2 - 4.5, "url(#knobWell)")
    group("CONTOUR", 262, 102, 486, 194)

    lows = leds(30 * U, 17 * U, 0, -1.75 * U)
    for (lx, ly), lab in zip(lows, ("X.5", "X1", "X1.5")):
        p.text(lab, lx + 9.5, ly, 8, anchor="start", vcentre=True, opacity="0.9", engrave=False, bold=SMALL_BOLD)
    highs = leds(41.75 * U, 19 * U, 0, -1.75 * U)
    for (lx, ly), lab in zip(highs, ("X.25", "X.5", "X1")):
        p.text(lab, lx - 9.5, ly, 8, anchor="end", vcentre=True, opacity="0.9", engrave=False, bold=SMALL_BOLD)
    p.text("LOW", lows[2][0], lows[2][1] - 13, 7.5, anchor="middle", track=0.14)
    p.text("HIGH", highs[2][0], highs[2][1] - 13, 7.5, anchor="middle", track=0.14)
    p.text("LOW", cx0 + cs / 2, cy0 + cs + 15, 8.5, anchor="middle", track=0.14)
    p.text("HIGH", hx0 + cs / 2, cy0 + cs + 15, 8.5, anchor="middle", track=0.14)
    # Rolloff: LEDs along a row at 28.5 u, switch at (48.5, 25).
    rx0, ry0, rs = sb(48.5, 25)
    switch_seat(rx0, ry0, rs)
    rolls = leds(35.75 * U, 28.5 * U, 3.7 * U, 0)
    for (lx, ly), lab in zip(rolls, ("LOW", "MED", "HIGH")):
        p.text(lab, lx, ly - 10.5, 8, anchor="middle", track=0.1, opacity="0.9", engrave=False, bold=SMALL_BOLD)
    group("ROLLOFF", 306, 212, 486, 280)

    # ---- Levels module -----------------------------------------------------
    # Meter: nine LED rows from 21 u upward in steps of 1.75 u, columns 4.25 u apart.
    mlx, mrx = 60 * U, 60 * U + 4.25 * U
    top = 21 * U - 8 * 1.75 * U
    p.recess(mlx - 9, top - 8, mrx - mlx + U + 18, 21 * U + U - top + 16, 4, "#0d0d0d")
    for k in range(9):
        y = 21 * U - k * 1.75 * U
        p.led_hole(mlx, y)
        p.led_hole(mrx, y)
        if k:
            db = 20 * math.log10(k / 9)
            lab = f"{db:.1f}".rstrip("0").rstrip(".") if abs(db - round(db)) > 0.25 else str(round(db))
            lab = lab.replace("-", "\u2013")
            p.text(lab, (mlx + mrx + U) / 2, y + U / 2, 8.4, anchor="middle", vcentre=True,
                   engrave=False, opacity="0.9", bold=SMALL_BOLD)
    # The bottom LED is lit whenever the meter runs: a pilot lamp, not a signal indicator.
    p.text("PWR", (mlx + mrx + U) / 2, 21 * U + U / 2, 7.5, anchor="middle", vcentre=True,
           engrave=False, opacity="0.8", track=0.06, bold=SMALL_BOLD)
    p.text("PEAK", (mlx + mrx + U) / 2, 34, 8.5, anchor="middle", track=0.14)
    p.text("L", mlx + U / 2, 21 * U + U + 20, 8, anchor="middle")
    p.text("R", mrx + U / 2, 21 * U + U + 20, 8, anchor="middle")

    # Faders: thumb centre runs from 9 px below the top to 9 px above the
    # bottom of the slider, the look-and-feel's thumb indent.
    def fader(fx, title, marks, labels_left):
        x, y, w, h = int(fx * U), int(4.75 * U), int(5 * U), int(18.8 * U)
        ind = min(7, h // 2, w // 2) + 2
        t0, t1 = y + ind, y + h - ind
        cx = x + 0.5 * w
        p.recess(cx - 2.5, t0 - 5, 5, t1 - t0 + 10, 2.5, "url(#slot)")
        maj, mnr = [], []
        for v, major, label in marks:
            ty = t0 + (1 - v) * (t1 - t0)
            L = 12.5 if major else 8.5
            seg = f"M{n(cx - 5.5)} {n(ty)}h{n(-L + 5.5 - 1)}M{n(cx + 5.5)} {n(ty)}h{n(L - 5.5 + 1)}"
            (maj if major else mnr).append(seg)
            if label:
                if labels_left:
                    p.text(label, x - 0.5, ty, 7.5, anchor="end", vcentre=True, opacity="0.9",
                           engrave=False, bold=SMALL_BOLD)
                else:
                    p.text(label, x + w + 0.5, ty, 7.5, anchor="start", vcentre=True, opacity="0.9",
                           engrave=False, bold=SMALL_BOLD)
        p.path("".join(maj), stroke=TEXT, sw=0.9, extra=' stroke-opacity="0.85"')
        p.path("".join(mnr), stroke=TEXT, sw=0.6, extra=' stroke-opacity="0.45"')
        p.text(title, cx, 34, 8.5, anchor="middle", track=0.14)

    in_marks = []
    for db in range(3, -61, -3):
        lab = None
        if db == 0 or (db < 0 and db % 12 == 0):
            lab = ("\u2013%d" % -db) if db else "0"
        in_marks.append(((db + 60) / 63, db % 6 == 0 or db == 3, lab))
    fader(68, "INPUT LEVEL", in_marks, True)
    out_marks = []
    for pc in range(0, 101, 5):
        lab = None
        if pc % 20 == 0:
            lab = {0: "DRY", 100: "WET"}.get(pc, str(pc))
        out_marks.append((pc / 100, pc % 10 == 0, lab))
    fader(76.23, "OUTPUT MIX", out_marks, False)

    # Toggles: push discs in ringed seats, Off/On legends either side.
    for tx, title in ((69.25, "INPUT MUTE"), (77.5, "REVERB STOP")):
        bx, by, bs = int(tx * U), int(28 * U), int(2.5 * U)
        cx, cy = bx + bs / 2, by + bs / 2
        p.circle(cx, cy + 1, bs / 2 + 5.5, "#000", ' fill-opacity="0.6"')
        p.circle(cx, cy, bs / 2 + 5, "url(#toggleRing)")
        p.circle(cx, cy, bs / 2 + 0.8, "#0a0a0a")
        p.text("OFF", cx - bs / 2 - 7, cy, 7.5, anchor="end", vcentre=True, track=0.1, opacity="0.85",
               engrave=False, bold=SMALL_BOLD)
        p.text("ON", cx + bs / 2 + 7, cy, 7.5, anchor="start", vcentre=True, track=0.1, opacity="0.85",
               engrave=False, bold=SMALL_BOLD)
        p.text(title, cx, by - 10, 8.5, anchor="middle", track=0.14)

    # ---- Name module ------------------------------------------------------
    # Top right: the about hot spot (86, 0, 14, 5) carries the maker's marks.
    ax = int(86 * U)
    w1 = p.text("Halvane", ax + 5, 30, 27, track=0.01)
    p.text("2", ax + 5 + w1 + 0.6, 30, 27, fill=RED)
    p.text("Corvell, Inc.", ax + 6, 41.5, 8.5, track=0.08, opacity="0.6")
    p.rect(ax + 5, 50, 108, 1.6, RED)
    p.text("STEREO PLATE", ax + 5, 65, 7.5, fill=TEXT, opacity="0.65", track=0.3, engrave=False, bold=SMALL_BOLD)
    p.text("REVERBERATOR", ax + 5, 75, 7.5, fill=TEXT, opacity="0.65", track=0.3, engrave=False, bold=SMALL_BOLD)
    # Vent grille.
    for i in range(12):
        y = 96 + i * 11
        p.rect(ax + 12, y - 0.4, 102, 3.8, "#fff", 1.9, ' fill-opacity="0.06"')
        p.rect(ax + 12, y - 1, 102, 3.6, "url(#grill)", 1.8)
    # Preset window under the caption and name the editor draws at 86 u.
    p.recess(ax - 6, int(26.4 * U), 126, int(31.2 * U) - int(26.4 * U), 3.5, "url(#glass)", 1.2)
    p.circle(ax + 112, int(27.6 * U) - 3, 2.2, "url(#redGlow)")
    p.path(f"M{n(ax + 108)} {n(int(27.6 * U) - 6)}l4 4 4 -4", stroke=FRAME, sw=1.1,
           extra=' stroke-linecap="round" stroke-linejoin="round"')
    return p


def main():
    ttf = sys.argv[1] if len(sys.argv) > 1 else "Abel_400Regular.ttf"
    out = sys.argv[2] if len(sys.argv) > 2 else "resources/bg.svg"
    svg = build(Face(ttf)).svg()
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(svg)
    print(f"{out}: {len(svg.encode('utf-8'))} bytes")


if __name__ == "__main__":
    main()
