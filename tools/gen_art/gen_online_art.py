#!/usr/bin/env python3
"""Writes the online screens' own art and records (run from the repository root):
    python3 tools/gen_art/gen_online_art.py
  assets/art/online/bots/bot_<n>.svg, bot_fallback.svg   bot avatars (256 x 256)
  assets/records/Match3/Online/online-bot-name-catalog.json   the bot name catalogue
  assets/content/online/arena_<n>.svg                     the seven arena backgrounds (remote
                                                          content under "OnlineArena_<n>")
  assets/content/catalog.json                             gains or keeps the arena entries
Then run tools/content_catalog/content_catalog.py to refresh sizes and hashes.
Running it again gives the same files."""

import json
import os

ROOT = "assets"

def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'{body}</svg>\n')

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)

# ---- bot avatars: a face on a coloured disc; hair, skin and background vary ----

BOTS = [
    # name, background, skin, hair, hair style (0 short, 1 long, 2 scarf)
    ("آرش", "#3d7fd6", "#f2c9a0", "#3b2416", 0),
    ("نیلوفر", "#d6518a", "#e8b48c", "#1e1410", 1),
    ("کاوه", "#3aa37a", "#d9a37a", "#2a1a10", 0),
    ("ستاره", "#8a5bd6", "#f5d2b0", "#5a3520", 2),
    ("بهرام", "#d68a2e", "#c98f66", "#14100c", 0),
    ("مهسا", "#2eaac4", "#f0c09a", "#6b3a1e", 1),
    ("سینا", "#c43a3a", "#e6b896", "#2b2b2b", 0),
    ("Leo", "#5b7bd6", "#f7d7b8", "#c98a3a", 0),
    ("Mia", "#d65bb0", "#f2c4a4", "#8a4b22", 1),
    ("Noah", "#4aa34a", "#b9825c", "#1a1a1a", 0),
]

def face(bg, skin, hair, style):
    body = f'<circle cx="128" cy="128" r="124" fill="{bg}"/>'
    body += '<circle cx="128" cy="128" r="112" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="6"/>'
    if style == 1:
        body += f'<path d="M70 110 Q66 200 90 226 L166 226 Q190 200 186 110 Z" fill="{hair}"/>'
    body += f'<path d="M52 232 Q128 160 204 232 Z" fill="#ffffff" opacity="0.85"/>'
    body += f'<rect x="112" y="150" width="32" height="30" fill="{skin}"/>'
    if style == 2:
        body += f'<path d="M66 120 Q70 40 128 40 Q186 40 190 120 L196 190 Q128 210 60 190 Z" fill="{hair}"/>'
    body += f'<ellipse cx="128" cy="112" rx="50" ry="56" fill="{skin}"/>'
    if style != 2:
        body += f'<path d="M78 102 Q80 52 128 52 Q176 52 178 102 Q158 80 128 82 Q98 80 78 102 Z" fill="{hair}"/>'
    body += '<circle cx="109" cy="112" r="7" fill="#2a2a2a"/><circle cx="147" cy="112" r="7" fill="#2a2a2a"/>'
    body += '<path d="M108 140 Q128 156 148 140" fill="none" stroke="#8a3b2a" stroke-width="5" stroke-linecap="round"/>'
    return svg(256, 256, body)

def fallback_avatar():
    body = ('<circle cx="128" cy="128" r="124" fill="#5a6275"/>'
            '<circle cx="128" cy="104" r="46" fill="#d8dce6"/>'
            '<path d="M48 226 Q128 140 208 226 Z" fill="#d8dce6"/>')
    return svg(256, 256, body)

# ---- arena backgrounds (360 x 200): one landscape each ----

def arena(n):
    w, h = 360, 200
    if n == 1:  # pomegranate garden
        b = '<rect width="360" height="200" fill="#f6d9a8"/><rect y="140" width="360" height="60" fill="#7aa84a"/>'
        for x in (60, 180, 300):
            b += f'<rect x="{x-6}" y="100" width="12" height="50" fill="#6b4226"/><circle cx="{x}" cy="90" r="40" fill="#3f7a3a"/>'
            b += f'<circle cx="{x-14}" cy="84" r="8" fill="#c8283c"/><circle cx="{x+16}" cy="98" r="8" fill="#c8283c"/>'
    elif n == 2:  # turquoise shore
        b = ('<rect width="360" height="200" fill="#bfe8f5"/><circle cx="290" cy="50" r="26" fill="#ffd45a"/>'
             '<rect y="100" width="360" height="60" fill="#2cb5b0"/><path d="M0 110 Q45 100 90 110 T180 110 T270 110 T360 110 V120 H0 Z" fill="#e9fbff"/>'
             '<rect y="150" width="360" height="50" fill="#f2d58e"/>')
    elif n == 3:  # spice bazaar
        b = '<rect width="360" height="200" fill="#7a3e22"/>'
        for x in (0, 120, 240):
            b += f'<path d="M{x+10} 200 V90 Q{x+60} 30 {x+110} 90 V200 Z" fill="#c9804a"/><path d="M{x+30} 200 V100 Q{x+60} 62 {x+90} 100 V200 Z" fill="#3a1c10"/>'
        b += ''.join(f'<circle cx="{x}" cy="182" r="14" fill="{c}"/>' for x, c in ((60, "#e8b020"), (180, "#d0401c"), (300, "#8a9a2a")))
    elif n == 4:  # snowy foothills
        b = ('<rect width="360" height="200" fill="#cfe2f7"/><path d="M0 160 L90 60 L170 150 L250 40 L360 160 Z" fill="#7d8fa8"/>'
             '<path d="M70 82 L90 60 L112 84 Z M228 66 L250 40 L276 70 Z" fill="#ffffff"/><rect y="150" width="360" height="50" fill="#f4f8fc"/>')
    elif n == 5:  # desert night
        b = '<rect width="360" height="200" fill="#1c2450"/><circle cx="280" cy="46" r="20" fill="#f4f0d8"/>'
        b += ''.join(f'<circle cx="{x}" cy="{y}" r="2" fill="#ffffff"/>' for x, y in ((40, 30), (90, 60), (150, 24), (200, 70), (330, 90), (120, 100)))
        b += '<path d="M0 170 Q90 110 180 160 Q270 120 360 160 V200 H0 Z" fill="#c98a4a"/>'
    elif n == 6:  # tiled pool
        b = '<rect width="360" height="200" fill="#f1e6cf"/>'
        b += ''.join(f'<rect x="{x}" y="0" width="18" height="18" fill="#2a7ab0" transform="rotate(45 {x+9} 9)"/>' for x in range(10, 360, 40))
        b += ('<rect x="60" y="90" width="240" height="90" rx="10" fill="#1e8fb8"/><rect x="72" y="102" width="216" height="66" rx="6" fill="#5cc8e0"/>'
              '<rect x="174" y="70" width="12" height="40" fill="#d8d8d8"/><circle cx="180" cy="66" r="10" fill="#9ad8ec"/>')
    else:  # misty forest
        b = '<rect width="360" height="200" fill="#cfd8d2"/>'
        for x, s in ((30, 1.0), (110, 1.3), (200, 1.1), (290, 1.4)):
            top = 190 - int(140 * s)
            b += f'<path d="M{x} {top} L{x+34} 190 L{x-34} 190 Z" fill="#3f5e4a"/>'
        b += '<rect y="120" width="360" height="30" fill="#ffffff" opacity="0.55"/><rect y="180" width="360" height="20" fill="#58704e"/>'
    return svg(w, h, b)

def main():
    names = [name for name, *_ in BOTS]
    profiles = []
    for i, (name, bg, skin, hair, style) in enumerate(BOTS, start=1):
        write(f"{ROOT}/art/online/bots/bot_{i}.svg", face(bg, skin, hair, style))
        profiles.append({"displayName": name, "avatar": f"art/online/bots/bot_{i}.svg"})
    write(f"{ROOT}/art/online/bots/bot_fallback.svg", fallback_avatar())
    record = {"profiles": profiles, "names": names, "fallbackAvatar": "art/online/bots/bot_fallback.svg"}
    write(f"{ROOT}/records/Match3/Online/online-bot-name-catalog.json",
          json.dumps(record, indent=2, ensure_ascii=False) + "\n")

    catalog_path = f"{ROOT}/content/catalog.json"
    with open(catalog_path, encoding="utf-8") as f:
        catalog = json.load(f)
    entries = [e for e in catalog["entries"] if not e.get("key", "").startswith("OnlineArena_")]
    for n in range(1, 8):
        write(f"{ROOT}/content/online/arena_{n}.svg", arena(n))
        entries.append({"key": f"OnlineArena_{n}", "type": "sprite", "file": f"online/arena_{n}.svg",
                        "size": 0, "sha256": "", "labels": ["OnlineArenas"], "dependencies": []})
    catalog["entries"] = entries
    with open(catalog_path, "w", encoding="utf-8") as f:
        json.dump(catalog, f, indent=2, ensure_ascii=False)
        f.write("\n")

if __name__ == "__main__":
    main()
