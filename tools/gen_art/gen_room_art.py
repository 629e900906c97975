#!/usr/bin/env python3
"""Writes the first two rooms (run from the repository root):
    python3 tools/gen_art/gen_room_art.py
  assets/rooms/Level_<n>/scene.json   the stage scene file (object tree, components, references)
  assets/rooms/Level_<n>/*.svg        its art: backdrop, variant models, thumbnails, placeholders,
                                      effect sprites
  assets/art/home/                    the editor's spot icons, stage photos, blueprints, chapters
  assets/records/HomeLevelData/       the stage records
World units: the room is 7.2 x 12.8 units (100 px a unit at 720 x 1280); the camera looks along +z,
far objects have larger z. Running it again gives the same files."""

import json
import os

ROOT = "assets"
PPU = 100
INK = "#3A3F58"
CREAM = "#FFF6E5"

def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'{body}</svg>\n')

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)

# ---- drawings: each returns (width px, height px, body) ----

def sofa(c, d, accent):
    w, h = 300, 150
    return w, h, (f'<rect x="10" y="20" width="280" height="80" rx="26" fill="{d}"/>'
                  f'<rect x="0" y="55" width="50" height="80" rx="18" fill="{c}"/>'
                  f'<rect x="250" y="55" width="50" height="80" rx="18" fill="{c}"/>'
                  f'<rect x="40" y="70" width="220" height="55" rx="14" fill="{c}"/>'
                  f'<rect x="60" y="35" width="70" height="40" rx="10" fill="{accent}"/>'
                  f'<rect x="170" y="35" width="70" height="40" rx="10" fill="{accent}"/>'
                  f'<rect x="30" y="130" width="14" height="20" fill="{INK}"/><rect x="256" y="130" width="14" height="20" fill="{INK}"/>')

def armchair(c, d, accent):
    w, h = 160, 150
    return w, h, (f'<rect x="20" y="10" width="120" height="90" rx="28" fill="{d}"/>'
                  f'<rect x="0" y="55" width="36" height="80" rx="14" fill="{c}"/>'
                  f'<rect x="124" y="55" width="36" height="80" rx="14" fill="{c}"/>'
                  f'<rect x="30" y="75" width="100" height="50" rx="12" fill="{c}"/>'
                  f'<circle cx="80" cy="50" r="16" fill="{accent}"/>'
                  f'<rect x="20" y="130" width="12" height="20" fill="{INK}"/><rect x="128" y="130" width="12" height="20" fill="{INK}"/>')

def wall(c, pattern, accent):
    w, h = 720, 560
    body = f'<rect width="{w}" height="{h}" fill="{c}"/>'
    if pattern == "stripes":
        body += "".join(f'<rect x="{x}" y="0" width="30" height="{h}" fill="{accent}" opacity="0.35"/>' for x in range(0, w, 90))
    elif pattern == "dots":
        body += "".join(f'<circle cx="{x}" cy="{y}" r="10" fill="{accent}" opacity="0.45"/>'
                        for x in range(45, w, 90) for y in range(45, h, 90))
    elif pattern == "diamonds":
        body += "".join(f'<path d="M{x} {y-22} L{x+22} {y} L{x} {y+22} L{x-22} {y} Z" fill="{accent}" opacity="0.4"/>'
                        for x in range(60, w, 120) for y in range(60, h, 120))
    body += f'<rect y="{h-40}" width="{w}" height="40" fill="{accent}" opacity="0.6"/>'
    return w, h, body

def floor(c, d, kind):
    w, h = 720, 400
    body = f'<rect width="{w}" height="{h}" fill="{c}"/>'
    if kind == "planks":
        body += "".join(f'<rect x="0" y="{y}" width="{w}" height="4" fill="{d}"/>' for y in range(0, h, 50))
        body += "".join(f'<rect x="{(i * 170) % w}" y="{(i % 8) * 50}" width="4" height="50" fill="{d}"/>' for i in range(16))
    elif kind == "tiles":
        body += "".join(f'<rect x="{x}" y="{y}" width="80" height="80" fill="{d}" opacity="0.5"/>'
                        for x in range(0, w, 160) for y in range(0, h, 160))
        body += "".join(f'<rect x="{x+80}" y="{y+80}" width="80" height="80" fill="{d}" opacity="0.5"/>'
                        for x in range(0, w, 160) for y in range(0, h, 160))
    else:
        body += "".join(f'<path d="M{x} 0 L{x+100} {h}" stroke="{d}" stroke-width="6"/>' for x in range(-200, w, 100))
    return w, h, body

def carpet(c, d, accent):
    w, h = 420, 170
    return w, h, (f'<ellipse cx="210" cy="85" rx="210" ry="85" fill="{d}"/>'
                  f'<ellipse cx="210" cy="85" rx="180" ry="68" fill="{c}"/>'
                  f'<ellipse cx="210" cy="85" rx="90" ry="32" fill="{accent}"/>')

def rug(c, d, accent):
    w, h = 400, 160
    return w, h, (f'<rect width="{w}" height="{h}" rx="12" fill="{d}"/>'
                  f'<rect x="18" y="18" width="{w-36}" height="{h-36}" rx="8" fill="{c}"/>'
                  f'<path d="M200 40 L260 80 L200 120 L140 80 Z" fill="{accent}"/>')

def chandelier(c, d, accent):
    w, h = 200, 180
    return w, h, (f'<rect x="97" y="0" width="6" height="60" fill="{INK}"/>'
                  f'<path d="M40 60 H160 L140 120 H60 Z" fill="{c}"/>'
                  f'<rect x="55" y="118" width="90" height="12" rx="6" fill="{d}"/>'
                  f'<circle cx="70" cy="150" r="16" fill="{accent}"/><circle cx="100" cy="158" r="16" fill="{accent}"/>'
                  f'<circle cx="130" cy="150" r="16" fill="{accent}"/>')

def plant(c, d, accent):
    w, h = 160, 230
    return w, h, (f'<path d="M40 150 H120 L110 230 H50 Z" fill="{accent}"/>'
                  f'<ellipse cx="80" cy="80" rx="30" ry="70" fill="{c}"/>'
                  f'<ellipse cx="45" cy="100" rx="24" ry="52" fill="{d}" transform="rotate(-25 45 100)"/>'
                  f'<ellipse cx="115" cy="100" rx="24" ry="52" fill="{d}" transform="rotate(25 115 100)"/>')

def table(c, d, accent):
    w, h = 260, 130
    return w, h, (f'<rect x="0" y="20" width="260" height="26" rx="10" fill="{c}"/>'
                  f'<rect x="20" y="46" width="16" height="84" fill="{d}"/><rect x="224" y="46" width="16" height="84" fill="{d}"/>'
                  f'<rect x="100" y="0" width="40" height="22" rx="6" fill="{accent}"/>')

def nightstand(c, d, accent):
    w, h = 150, 150
    return w, h, (f'<rect x="0" y="20" width="150" height="130" rx="10" fill="{c}"/>'
                  f'<rect x="12" y="40" width="126" height="44" rx="6" fill="{d}"/><rect x="12" y="94" width="126" height="44" rx="6" fill="{d}"/>'
                  f'<circle cx="75" cy="62" r="6" fill="{accent}"/><circle cx="75" cy="116" r="6" fill="{accent}"/>'
                  f'<rect x="55" y="0" width="40" height="22" rx="8" fill="{accent}"/>')

def painting(c, d, accent):
    w, h = 220, 170
    return w, h, (f'<rect width="{w}" height="{h}" rx="6" fill="{d}"/>'
                  f'<rect x="14" y="14" width="192" height="142" fill="{c}"/>'
                  f'<path d="M14 156 L80 80 L130 130 L160 100 L206 156 Z" fill="{accent}"/>'
                  f'<circle cx="160" cy="50" r="16" fill="#FFD84D"/>')

def window(c, d, accent):
    w, h = 260, 300
    return w, h, (f'<rect x="30" y="20" width="200" height="240" fill="#BFE3F2"/>'
                  f'<rect x="126" y="20" width="8" height="240" fill="{CREAM}"/><rect x="30" y="136" width="200" height="8" fill="{CREAM}"/>'
                  f'<path d="M0 0 H90 Q60 150 80 300 H0 Z" fill="{c}"/><path d="M260 0 H170 Q200 150 180 300 H260 Z" fill="{c}"/>'
                  f'<rect x="0" y="0" width="260" height="18" rx="6" fill="{d}"/>'
                  f'<circle cx="60" cy="150" r="8" fill="{accent}"/><circle cx="200" cy="150" r="8" fill="{accent}"/>')

def bed(c, d, accent):
    w, h = 360, 220
    return w, h, (f'<rect x="0" y="0" width="360" height="110" rx="20" fill="{d}"/>'
                  f'<rect x="10" y="80" width="340" height="110" rx="16" fill="{c}"/>'
                  f'<rect x="40" y="60" width="110" height="50" rx="16" fill="{CREAM}"/><rect x="210" y="60" width="110" height="50" rx="16" fill="{CREAM}"/>'
                  f'<rect x="10" y="140" width="340" height="50" rx="10" fill="{accent}"/>'
                  f'<rect x="20" y="190" width="16" height="30" fill="{INK}"/><rect x="324" y="190" width="16" height="30" fill="{INK}"/>')

def box(c, d, i):
    w, h = 130, 110
    tape = "#E8D29A"
    return w, h, (f'<rect x="0" y="10" width="130" height="100" rx="6" fill="{c}"/>'
                  f'<rect x="0" y="10" width="130" height="20" fill="{d}"/>'
                  f'<rect x="56" y="10" width="18" height="100" fill="{tape}"/>'
                  + (f'<path d="M10 10 L40 0 L70 10 Z" fill="{d}"/>' if i == 1 else ""))

def junk(c, d, i):
    w, h = 140, 100
    shapes = [f'<ellipse cx="70" cy="70" rx="68" ry="30" fill="{d}"/><ellipse cx="50" cy="50" rx="30" ry="24" fill="{c}"/><ellipse cx="95" cy="55" rx="26" ry="20" fill="{c}"/>',
              f'<rect x="10" y="30" width="120" height="60" rx="10" fill="{c}"/><rect x="30" y="10" width="60" height="30" rx="8" fill="{d}"/>',
              f'<path d="M10 95 L40 20 L70 95 Z" fill="{c}"/><path d="M60 95 L100 35 L135 95 Z" fill="{d}"/>']
    return w, h, shapes[i % 3]

def prev_box(w, h, c):
    return w, h, f'<rect x="4" y="4" width="{w-8}" height="{h-8}" rx="12" fill="{c}" stroke="{INK}" stroke-width="4" opacity="0.9"/>'

def placeholder(w, h):
    return svg(w, h, f'<rect x="6" y="6" width="{w-12}" height="{h-12}" rx="14" fill="#FFFFFF" fill-opacity="0.18" '
                     f'stroke="#FFFFFF" stroke-width="6" stroke-dasharray="18 12"/>')

def thumb(w, h, body):
    s = 108.0 / max(w, h)
    tx, ty = (128 - w * s) / 2, (128 - h * s) / 2
    return svg(128, 128, f'<rect width="128" height="128" rx="22" fill="{CREAM}"/>'
                         f'<g transform="translate({tx:.2f} {ty:.2f}) scale({s:.4f})">{body}</g>')

# ---- effect sprites (one per effect type) ----

PARTICLES = {
    "Smoke": '<circle cx="32" cy="32" r="28" fill="#E6E6EE" opacity="0.8"/><circle cx="22" cy="26" r="14" fill="#FFFFFF" opacity="0.6"/>',
    "LongBeams": '<rect x="26" y="0" width="12" height="64" rx="6" fill="#FFF3B0"/>',
    "SmallStars": '<path d="M32 4 L39 25 L61 25 L43 38 L50 60 L32 46 L14 60 L21 38 L3 25 L25 25 Z" fill="#FFD84D"/>',
    "PuffStars": '<path d="M32 8 L37 27 L56 32 L37 37 L32 56 L27 37 L8 32 L27 27 Z" fill="#FFFFFF"/>',
    "BigSparkleLight": '<circle cx="32" cy="32" r="30" fill="#FFF7D6" opacity="0.5"/><path d="M32 0 L36 28 L64 32 L36 36 L32 64 L28 36 L0 32 L28 28 Z" fill="#FFFFFF"/>',
    "HorizontalBarStars": '<rect x="0" y="26" width="64" height="12" rx="6" fill="#9FE8FF"/><circle cx="32" cy="32" r="10" fill="#FFFFFF"/>',
    "SphereLight": '<circle cx="32" cy="32" r="30" fill="#FFE9A8" opacity="0.45"/><circle cx="32" cy="32" r="16" fill="#FFF6D8"/>',
    "GreenSphereLight": '<circle cx="32" cy="32" r="30" fill="#8FE388" opacity="0.45"/><circle cx="32" cy="32" r="16" fill="#D9FBD0"/>',
    "RisingWhiteStars": '<path d="M32 6 L36 28 L58 32 L36 36 L32 58 L28 36 L6 32 L28 28 Z" fill="#FFFFFF"/>',
    "CleanParticle": '<circle cx="22" cy="30" r="14" fill="#BFEFFF" opacity="0.8"/><circle cx="42" cy="38" r="10" fill="#FFFFFF" opacity="0.8"/>',
    "UiSmallStars": '<path d="M32 4 L39 25 L61 25 L43 38 L50 60 L32 46 L14 60 L21 38 L3 25 L25 25 Z" fill="#FFE680"/>',
    "UiBigStars": '<path d="M32 0 L40 24 L64 32 L40 40 L32 64 L24 40 L0 32 L24 24 Z" fill="#FFD84D"/>',
    "UiExpandingRing": '<circle cx="32" cy="32" r="26" fill="none" stroke="#FFFFFF" stroke-width="6"/>',
    "UiLight": '<circle cx="32" cy="32" r="30" fill="#FFFFFF" opacity="0.35"/><circle cx="32" cy="32" r="14" fill="#FFFFFF" opacity="0.7"/>',
}
# type: (kind, duration, lifetime, speed, size, rate, burst, budget, gravity, colour)
EFFECTS = {
    "Smoke": ("VolumeVfxParticle", 1.2, 1.0, 0.6, 0.6, 30, 12, 30, -0.02, "#FFFFFF"),
    "LongBeams": ("PointVfxParticle", 1.0, 0.8, 2.5, 0.45, 20, 6, 24, 0, "#FFF3B0"),
    "SmallStars": ("PointVfxParticle", 0.8, 0.6, 1.6, 0.25, 30, 10, 30, 0.1, "#FFFFFF"),
    "PuffStars": ("VolumeVfxParticle", 1.0, 0.7, 1.2, 0.3, 30, 14, 30, 0.05, "#FFFFFF"),
    "BigSparkleLight": ("PointVfxParticle", 1.0, 0.8, 0.2, 1.0, 4, 2, 6, 0, "#FFFFFF"),
    "HorizontalBarStars": ("PointVfxParticle", 1.0, 0.7, 1.0, 0.3, 16, 6, 20, 0, "#FFFFFF"),
    "SphereLight": ("PointVfxParticle", 1.0, 0.9, 0.1, 0.9, 4, 2, 6, 0, "#FFFFFF"),
    "GreenSphereLight": ("PointVfxParticle", 1.2, 1.0, 0.1, 1.0, 4, 2, 6, 0, "#FFFFFF"),
    "RisingWhiteStars": ("VolumeVfxParticle", 1.4, 1.0, 1.4, 0.22, 24, 8, 24, -0.05, "#FFFFFF"),
    "UiSmallStars": ("UiVfxParticle", 1.0, 0.6, 60, 20, 20, 0, 30, 0, "#FFFFFF"),
    "UiBigStars": ("UiVfxParticle", 1.0, 0.6, 40, 36, 12, 0, 20, 0, "#FFFFFF"),
    "UiExpandingRing": ("UiVfxParticle", 1.0, 0.8, 10, 60, 4, 0, 8, 0, "#FFFFFF"),
    "UiLight": ("UiVfxParticle", 1.0, 0.8, 0, 80, 3, 0, 6, 0, "#FFFFFF"),
}
# CleanParticle's template kind comes with the home hub: the pool does without it for now.

ICONS = {
    "Carpet": carpet("#E8505B", "#A8323B", "#FFD84D"),
    "Loster": chandelier("#F2C14E", "#B98A25", "#FFF3B0"),
    "Plant": plant("#6CC04A", "#3E7F2A", "#C96E3B"),
    "Sofa": sofa("#5B8DEF", "#3B64B5", "#FFD84D"),
    "Table": table("#B97A4A", "#7A4E2E", "#E8505B"),
    "Wall": wall("#F3E3C3", "stripes", "#C9A86B"),
    "Stuff": box("#D9A066", "#A8733F", 0),
    "Scissors": (128, 128, '<circle cx="36" cy="92" r="20" fill="none" stroke="#E8505B" stroke-width="10"/>'
                           '<circle cx="92" cy="92" r="20" fill="none" stroke="#E8505B" stroke-width="10"/>'
                           '<path d="M46 76 L100 10 M82 76 L28 10" stroke="#3A3F58" stroke-width="10" stroke-linecap="round"/>'),
    "WallHanger": painting("#BFE3F2", "#B98A25", "#6CC04A"),
}

# ---- rooms ----

def drawing(kind, args):
    return {"sofa": sofa, "armchair": armchair, "wall": wall, "floor": floor, "carpet": carpet, "rug": rug,
            "chandelier": chandelier, "plant": plant, "table": table, "nightstand": nightstand,
            "painting": painting, "window": window, "bed": bed}[kind](*args)

# name, changer, group, icon, price, show title (Persian), drawing, [variant args x3], prev args, position (x, y), z
ROOMS = {
    1: {
        "title": "Stage_1", "address": "Level_1", "index": 1, "chapter": 1,
        "show": "اتاق نشیمن", "desc": "اتاق نشیمن خانه را از نو بچینید.",
        "back": ("#F6EBD9", "#E9D6B8", "#C9A97E", "#8C6A4A"),
        "spots": [
            ("Sofa", "GameObjChanger", 1, "Sofa", 300, "مبل", "sofa",
             [("#5B8DEF", "#3B64B5", "#FFD84D"), ("#E8505B", "#A8323B", "#FFF6E5"), ("#6CC04A", "#3E7F2A", "#F2C14E")],
             None, (0.0, -1.9), 3.0),
            ("Wall", "MaterialChanger", 1, "Wall", 200, "دیوار", "wall",
             [("#BFE3F2", "stripes", "#6FA8C9"), ("#F7D3D8", "dots", "#D9808F"), ("#DDEFC9", "diamonds", "#8FB56A")],
             ("#E4E1DA", "plain", "#C8C3B8"), (0.0, 2.0), 9.0),
            ("SingleSofa", "GameObjChangerWithPrevModel", 1, "Sofa", 250, "مبل تک‌نفره", "armchair",
             [("#F2A63B", "#B8731F", "#FFF6E5"), ("#9C6ADE", "#5E3A96", "#FFD84D"), ("#2BA7A0", "#1E6F73", "#FFF6E5")],
             ("#A9A9B2", "#7C7C86", "#C8C8D0"), (2.3, -2.4), 2.6),
            ("Boxes", "SceneCleaner", 2, "Scissors", 150, "جمع‌کردن جعبه‌ها", "box",
             [("#D9A066", "#A8733F", 0), ("#C98F55", "#946231", 1), ("#E0AE78", "#B07F49", 2)],
             None, (-2.2, -3.6), 1.8),
            ("Carpet", "GameObjChanger", 2, "Carpet", 350, "فرش", "carpet",
             [("#E8505B", "#A8323B", "#FFD84D"), ("#5B8DEF", "#2E4F9A", "#FFF6E5"), ("#F2C14E", "#B98A25", "#E8505B")],
             None, (0.0, -3.9), 4.0),
            ("Chandelier", "GameObjChanger", 2, "Loster", 400, "لوستر", "chandelier",
             [("#F2C14E", "#B98A25", "#FFF3B0"), ("#D9D9E3", "#9A9AA8", "#BFE3F2"), ("#E8505B", "#A8323B", "#FFE9A8")],
             None, (0.0, 4.9), 5.0),
            ("Plant", "GameObjChangerWithPrevModel", 3, "Plant", 180, "گلدان", "plant",
             [("#6CC04A", "#3E7F2A", "#C96E3B"), ("#35BCD0", "#1E6F73", "#F2A63B"), ("#9CCB3B", "#5E8A1E", "#5B8DEF")],
             ("#9E9A8E", "#77736A", "#6E6A62"), (-2.6, -1.2), 3.2),
            ("Table", "GameObjChanger", 3, "Table", 220, "میز", "table",
             [("#B97A4A", "#7A4E2E", "#E8505B"), ("#FFF6E5", "#C9B9A0", "#5B8DEF"), ("#3A3F58", "#23263A", "#F2C14E")],
             None, (0.2, -2.9), 2.2),
            ("Painting", "GameObjChangerWithPrevModel", 3, "WallHanger", 260, "تابلو", "painting",
             [("#BFE3F2", "#B98A25", "#6CC04A"), ("#F7D3D8", "#3A3F58", "#9C6ADE"), ("#FFF3B0", "#7A4E2E", "#E8505B")],
             ("#D6D2C8", "#A9A496", "#C4BFB2"), (1.9, 1.4), 8.0),
        ],
    },
    2: {
        "title": "Stage_2", "address": "Level_2", "index": 2, "chapter": 2,
        "show": "اتاق خواب", "desc": "اتاق خواب را گرم و روشن کنید.",
        "back": ("#E8EEF6", "#D3DDEB", "#9FB3CC", "#5F7391"),
        "spots": [
            ("Junk", "SceneCleaner", 1, "Scissors", 150, "جمع‌کردن خرت‌وپرت", "junk",
             [("#9FB3CC", "#5F7391", 0), ("#C9A97E", "#8C6A4A", 1), ("#B8B2A4", "#77736A", 2)],
             None, (1.8, -3.5), 1.8),
            ("Bed", "GameObjChanger", 1, "Sofa", 450, "تخت", "bed",
             [("#5B8DEF", "#3B64B5", "#F2C14E"), ("#E8505B", "#A8323B", "#FFD84D"), ("#9C6ADE", "#5E3A96", "#BFE3F2")],
             None, (-0.6, -2.1), 3.4),
            ("WallColor", "MaterialChanger", 1, "Wall", 200, "رنگ دیوار", "wall",
             [("#FCE8C8", "stripes", "#E0B872"), ("#D8E6F8", "dots", "#7FA4D6"), ("#E6F4DE", "diamonds", "#89B873")],
             ("#DADDE2", "plain", "#B9BEC6"), (0.0, 2.0), 9.0),
            ("Floor", "MaterialChanger", 2, "Carpet", 300, "کف اتاق", "floor",
             [("#C98F55", "#946231", "planks"), ("#E4E1DA", "#B9B4A8", "tiles"), ("#8C6A4A", "#5E452F", "herring")],
             ("#B8B2A4", "#9A9486", "planks"), (0.0, -3.3), 8.5),
            ("Window", "GameObjChangerWithPrevModel", 2, "WallHanger", 280, "پنجره و پرده", "window",
             [("#E8505B", "#A8323B", "#FFD84D"), ("#6CC04A", "#3E7F2A", "#FFF6E5"), ("#F2C14E", "#B98A25", "#5B8DEF")],
             ("#C4C8D0", "#9AA0AC", "#DADDE2"), (-1.9, 2.1), 8.0),
            ("Rug", "GameObjChanger", 2, "Carpet", 320, "قالیچه", "rug",
             [("#F2A63B", "#B8731F", "#FFF6E5"), ("#35BCD0", "#1E6F73", "#FFD84D"), ("#E8505B", "#A8323B", "#5B8DEF")],
             None, (0.0, -4.1), 4.0),
            ("Nightstand", "GameObjChanger", 3, "Table", 200, "پاتختی", "nightstand",
             [("#B97A4A", "#7A4E2E", "#FFD84D"), ("#FFF6E5", "#C9B9A0", "#5B8DEF"), ("#3A3F58", "#23263A", "#F2C14E")],
             None, (2.4, -1.6), 3.0),
            ("Plant", "GameObjChangerWithPrevModel", 3, "Plant", 180, "گلدان", "plant",
             [("#6CC04A", "#3E7F2A", "#E8505B"), ("#9CCB3B", "#5E8A1E", "#C96E3B"), ("#35BCD0", "#1E6F73", "#FFF6E5")],
             ("#9E9A8E", "#77736A", "#6E6A62"), (-2.8, -1.0), 3.2),
            ("Chandelier", "GameObjChanger", 3, "Loster", 380, "لوستر", "chandelier",
             [("#D9D9E3", "#9A9AA8", "#FFF3B0"), ("#F2C14E", "#B98A25", "#FFE9A8"), ("#5B8DEF", "#3B64B5", "#FFF6E5")],
             None, (0.6, 5.0), 5.0),
        ],
    },
}

def backdrop(back):
    wall_c, wall_d, floor_c, floor_d = back
    w, h = 720, 1280
    body = (f'<rect width="{w}" height="{h}" fill="{wall_c}"/>'
            f'<rect y="0" width="{w}" height="70" fill="{wall_d}"/>'
            f'<path d="M0 820 L720 820 L720 1280 L0 1280 Z" fill="{floor_c}"/>'
            + "".join(f'<path d="M{360 + (x - 360) * 0.45:.1f} 820 L{x} 1280" stroke="{floor_d}" stroke-width="3" opacity="0.5"/>'
                      for x in range(-360, 1100, 120))
            + "".join(f'<rect x="0" y="{y}" width="{w}" height="3" fill="{floor_d}" opacity="0.35"/>' for y in (900, 1000, 1120))
            + f'<rect y="806" width="{w}" height="18" fill="{wall_d}"/>'
            f'<path d="M0 70 L60 130 L60 790 L0 820 Z" fill="{wall_d}" opacity="0.6"/>'
            f'<path d="M720 70 L660 130 L660 790 L720 820 Z" fill="{wall_d}" opacity="0.6"/>')
    return svg(w, h, body)

def comp(type_, **fields):
    d = {"type": type_}
    d.update(fields)
    return d

def obj(name, position=None, components=None, children=None, active=None, **extra):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o

def model(name, file, size, z_local, index, thumbfile, order, bounce=1.0):
    w, h = size
    return obj(name, [0, 0, z_local], [
        comp("SpriteRenderer", sprite=file, size=[w, h], sortingOrder=order),
        comp("BoxCollider", center=[0, 0, 0], size=[w, h, 0.5]),
        comp("ClickableObject", is3D=True),
        comp("ItemData", Index=index, Thumbnail=thumbfile, bounceFactor=bounce),
        comp("Item"),
    ])

def build_room(n, room):
    folder = f"{ROOT}/rooms/{room['address']}"
    write(f"{folder}/backdrop.svg", backdrop(room["back"]))
    for pname, body in PARTICLES.items():
        write(f"{folder}/fx_{pname}.svg", svg(64, 64, body))
    spots = []
    actions = []
    for (name, changer, group, icon, price, show, kind, variants, prev, (x, y), z) in room["spots"]:
        children = []
        size = None
        for k, args in enumerate(variants, start=1):
            if kind in ("box", "junk"):
                w, h, body = (box if kind == "box" else junk)(*args)
            else:
                w, h, body = drawing(kind, args)
            size = (w / PPU, h / PPU)
            write(f"{folder}/{name}_v{k}.svg", svg(w, h, body))
            write(f"{folder}/{name}_thumb{k}.svg", thumb(w, h, body))
            if changer == "SceneCleaner":
                offset = [(-0.7, 0.0), (0.1, 0.25), (0.8, -0.1)][k - 1]
                m = model(f"Clutter_{k}", f"{name}_v{k}.svg", size, 0, k, f"{name}_thumb{k}.svg", k)
                m["position"] = [offset[0], offset[1], -0.01 * k]
                children.append(m)
            else:
                children.append(model(f"{name}_{k}", f"{name}_v{k}.svg", size, 0, k, f"{name}_thumb{k}.svg", 2))
        if prev is not None:
            if kind in ("wall", "floor"):
                pw, ph, pbody = drawing(kind, prev)
            else:
                pw, ph, pbody = drawing(kind, prev)
                pass  # the previous look: the same shape in worn, grey colours
            write(f"{folder}/{name}_prev.svg", svg(pw, ph, pbody))
            write(f"{folder}/{name}_thumb0.svg", thumb(pw, ph, pbody))
            children.insert(0, model(f"{name}_0", f"{name}_prev.svg", (pw / PPU, ph / PPU), 0, 0, f"{name}_thumb0.svg", 2))
        if changer != "SceneCleaner":
            pw, ph = int(size[0] * PPU), int(size[1] * PPU)
            write(f"{folder}/{name}_place.svg", placeholder(pw, ph))
            children.append(obj(f"{name}_Place", [0, 0, -0.05], [
                comp("SpriteRenderer", sprite=f"{name}_place.svg", size=[size[0], size[1]], sortingOrder=3)], active=False))
        data = dict(DecorType=changer, Info=name, CurrencyType="Coin", Price=price, ShowTitle=show, GroupNo=group,
                    Icon=icon, HasLuxuryVariant=False, LuxuryCurrencyType="Coin", LuxuryPrice=0,
                    XScreenPosition=round((x + 3.6) / 7.2 * 100), YScreenPosition=round((y + 6.4) / 12.8 * 100))
        if name == "Sofa":
            data["LuxCamera"] = "Cameras/Lux_Sofa"
        spots.append(obj(name, [x, y, z], [comp("ActionSetData", **data), comp("ActionSet"), comp(changer)], children))
        actions.append({"Info": name, "Price": price, "ShowTitle": show})
    fx = []
    for pname, (k, dur, life, speed, size, rate, burst, budget, grav, colour) in EFFECTS.items():
        ps = comp("ParticleSystem", duration=dur, loop=False, playOnAwake=False, startLifetime=life, startSpeed=speed,
                  startSize=size, rateOverTime=rate, burstCount=burst, maxParticles=budget, gravityModifier=grav,
                  startColor=colour, coneAngle=60 if k != "UiVfxParticle" else 180, sprite=f"fx_{pname}.svg",
                  sortingOrder=50, randomSeed=7 + len(fx), screenSpace=k == "UiVfxParticle")
        comps = [ps]
        if k != "UiVfxParticle":
            comps.append(comp("ParticleWrapper"))
        comps.append(comp(k, ParticleType=pname))
        fx.append(obj(pname, [0, 0, 0.5], comps))
    scene = {
        "format": "stage-scene", "version": 1,
        "root": obj(f"Stage_{n}", [0, 0, 0], None, [
            obj("Cameras", None, None, [
                obj("SceneCamera", [0, 0, -10], [
                    comp("Camera", orthographic=True, orthographicSize=6.4, backgroundColor="#1B1F3B", sortByDistance=True),
                    comp("CameraScaler", TargetResolution=[720, 1280]),
                    comp("LuxuryCameraControl", _fadeTime=0.5, _initDelay=0.2, _stayTime=1.0)], tag="MainCamera"),
                obj("Lux_Sofa", [0, -1.5, -10], [
                    comp("Camera", orthographic=True, orthographicSize=3.2, depth=1), comp("LuxCamera")]),
            ]),
            obj("Backdrop", [0, 0, 10], [comp("SpriteRenderer", sprite="backdrop.svg", size=[7.2, 12.8], sortingOrder=-10)]),
            obj("Spots", None, None, spots),
            obj("Vfx", [0, 0, 0], [comp("VfxManager")], fx),
        ]),
    }
    write(f"{folder}/scene.json", json.dumps(scene, ensure_ascii=False, indent=1) + "\n")
    # The stage record.
    record = {
        "StageType": 0, "Address": room["address"], "StageIndex": room["index"], "ChapterIndex": room["chapter"],
        "Title": room["title"], "ShowTitle": room["show"], "Description": room["desc"],
        "StagePhoto": f"art/home/stages/{room['title']}_photo.svg",
        "BluePrintImage": f"art/home/stages/{room['title']}_blueprint.svg",
        "ActionsDataList": actions,
        "StartingVideoScene": None, "EndingVideoScene": None, "OnFirstOpenAdjustEvent": None, "OnCompleteAdjustEvent": None,
        "StageProgressPrizeDatas": [
            {"AfterDecorCount": 3, "Earnings": [{"CurrencyToGet": 0, "AmountToGet": 150}], "PrizeSprite": "art/home/icons/Stuff.svg"},
            {"AfterDecorCount": 6, "Earnings": [{"CurrencyToGet": 3, "AmountToGet": 30}, {"CurrencyToGet": 1, "AmountToGet": 10}],
             "PrizeSprite": "art/home/icons/Stuff.svg"},
        ],
    }
    write(f"{ROOT}/records/HomeLevelData/{room['title']}.json", json.dumps(record, ensure_ascii=False, indent=2) + "\n")
    # Photo and blueprint.
    wall_c, wall_d, floor_c, floor_d = room["back"]
    write(f"{ROOT}/art/home/stages/{room['title']}_photo.svg",
          svg(360, 640, f'<rect width="360" height="640" fill="{wall_c}"/><rect y="410" width="360" height="230" fill="{floor_c}"/>'
                        f'<rect x="80" y="430" width="200" height="80" rx="20" fill="{wall_d}"/><rect x="10" y="10" width="340" height="620" '
                        f'fill="none" stroke="{CREAM}" stroke-width="14"/>'))
    lines = "".join(f'<path d="M{x} 0 V640" stroke="#FFFFFF" stroke-opacity="0.15"/>' for x in range(0, 360, 30))
    lines += "".join(f'<path d="M0 {y} H360" stroke="#FFFFFF" stroke-opacity="0.15"/>' for y in range(0, 640, 30))
    write(f"{ROOT}/art/home/stages/{room['title']}_blueprint.svg",
          svg(360, 640, f'<rect width="360" height="640" fill="#2E5C9A"/>{lines}'
                        f'<rect x="40" y="60" width="280" height="520" fill="none" stroke="#FFFFFF" stroke-width="6"/>'
                        f'<rect x="90" y="380" width="180" height="70" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-dasharray="12 8"/>'))
    write(f"{ROOT}/art/home/chapters/chapter_{room['chapter']}.svg",
          svg(480, 270, f'<rect width="480" height="270" rx="24" fill="{wall_d}"/><rect x="24" y="150" width="432" height="96" rx="14" fill="{floor_c}"/>'
                        f'<circle cx="240" cy="90" r="50" fill="{CREAM}"/><text x="240" y="108" font-size="56" text-anchor="middle" '
                        f'font-family="sans-serif" fill="{INK}">{room["chapter"]}</text>'))

def main():
    for name, (w, h, body) in ICONS.items():
        write(f"{ROOT}/art/home/icons/{name}.svg", thumb(w, h, body))
    for n, room in ROOMS.items():
        build_room(n, room)

if __name__ == "__main__":
    main()
