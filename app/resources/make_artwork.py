#!/usr/bin/env python3
"""Writes the program's own artwork as SVG files beside this script.

Run it again after changing a picture; the SVG output is committed with it.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, body, w, h):
    path = os.path.join(HERE, name)
    with open(path, "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')


def disc(colour, letter):
    return (f'<circle cx="8" cy="8" r="7" fill="{colour}" stroke="#1b1b1b" stroke-width="1"/>'
            f'<text x="8" y="12" font-family="DejaVu Sans, sans-serif" font-size="10" '
            f'font-weight="bold" fill="#ffffff" text-anchor="middle">{letter}</text>')


def arrow(colour, up):
    # A box with an arrow going into it (reading) or out of it (sending).
    tip, tail = (1, 9) if up else (10, 1)
    return (f'<rect x="2" y="9" width="12" height="6" fill="#e8e8e8" stroke="#555"/>'
            f'<line x1="8" y1="{tail}" x2="8" y2="{tip}" stroke="{colour}" stroke-width="2.5"/>'
            f'<polygon points="{"3,5 8,0 13,5" if up else "3,7 8,12 13,7"}" fill="{colour}"/>')


def mesh_icon():
    pts = [(8, 2), (2, 13), (14, 13), (8, 9)]
    lines = "".join(f'<line x1="{a[0]}" y1="{a[1]}" x2="{b[0]}" y2="{b[1]}" stroke="#9ad0ff" '
                    f'stroke-width="1.2"/>' for i, a in enumerate(pts) for b in pts[i + 1:])
    dots = "".join(f'<circle cx="{x}" cy="{y}" r="2" fill="#ffffff"/>' for x, y in pts)
    return f'<rect width="16" height="16" rx="3" fill="#12305a"/>{lines}{dots}'


def wave_icon():
    d = "M1,10 " + " ".join(f"L{x},{10 - 4 * math.sin(x / 2.2):.1f}" for x in range(1, 16))
    return (f'<rect width="16" height="16" rx="3" fill="#0d6b5e"/>'
            f'<path d="{d}" fill="none" stroke="#d9fff4" stroke-width="1.8"/>'
            f'<rect x="3" y="12" width="10" height="2" fill="#7fe0c8"/>')


LIST = [
    arrow("#1f6fd1", up=False),                                   # 0 reading parameters
    '<circle cx="8" cy="8" r="5" fill="#bdbdbd" stroke="#777"/>',   # 1 unused
    arrow("#d9771f", up=True),                                    # 2 sending parameters
    disc("#2e8b3a", "M"),                                         # 3 master
    disc("#1f6fd1", "S"),                                         # 4 slave
    disc("#8a3fb8", "R"),                                         # 5 repeater
    '<rect x="3" y="3" width="10" height="10" fill="#d0d0d0" stroke="#888"/>',  # 6 unused
    '<polygon points="8,2 14,14 2,14" fill="#d0d0d0" stroke="#888"/>',           # 7 unused
    wave_icon(),                                                  # 8 second brand's icon
    mesh_icon(),                                                  # 9 first brand's icon
    ('<circle cx="8" cy="8" r="7" fill="#c62828"/>'                # 10 no answer
     '<path d="M5,5 L11,11 M11,5 L5,11" stroke="#fff" stroke-width="2"/>'),
    ('<circle cx="8" cy="8" r="7" fill="#43a047"/>'                # 11 normal
     '<path d="M4.5,8.5 L7,11 L11.5,5.5" fill="none" stroke="#fff" stroke-width="2"/>'),
]

for i, body in enumerate(LIST):
    write(f"list/{i:02d}.svg", body, 16, 16)

write("blocked.svg",
      '<circle cx="8" cy="8" r="6" fill="#fff" stroke="#c62828" stroke-width="2"/>'
      '<line x1="3.8" y1="12.2" x2="12.2" y2="3.8" stroke="#c62828" stroke-width="2"/>', 16, 16)


def banner(w, h, bg1, bg2, maker, product, motif):
    return (f'<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0">'
            f'<stop offset="0" stop-color="{bg1}"/><stop offset="1" stop-color="{bg2}"/>'
            f'</linearGradient></defs>'
            f'<rect width="{w}" height="{h}" fill="url(#g)"/>{motif}'
            f'<text x="10" y="{h - 10}" font-family="DejaVu Sans, sans-serif" font-size="17" '
            f'font-weight="bold" fill="#ffffff">{product}</text>'
            f'<text x="392" y="{h - 11}" font-family="DejaVu Sans, sans-serif" '
            f'font-size="12" fill="#e0f0ff" text-anchor="end">{maker}</text>')


def mesh_motif(x0, w, h):
    out = []
    pts = [(x0 + i * 26, 6 + (i * 7) % (h - 12)) for i in range(w // 26)]
    for a, b in zip(pts, pts[1:]):
        out.append(f'<line x1="{a[0]}" y1="{a[1]}" x2="{b[0]}" y2="{b[1]}" stroke="#5d8fc9" '
                   f'stroke-width="1"/>')
    for x, y in pts:
        out.append(f'<circle cx="{x}" cy="{y}" r="2" fill="#9ad0ff"/>')
    return "".join(out)


def wave_motif(x0, w, h):
    d = f"M{x0},{h / 2} " + " ".join(
        f"L{x},{h / 2 + 8 * math.sin((x - x0) / 14):.1f}" for x in range(x0, x0 + w, 4))
    return f'<path d="{d}" fill="none" stroke="#7fe0c8" stroke-width="1.5" opacity="0.8"/>'


write("banner-quenvar.svg",
      banner(1709, 33, "#0b2447", "#19376d", "Quenvar Systems", "VOR-MESH",
             mesh_motif(420, 1280, 33)), 1709, 33)
write("banner-orvane.svg",
      banner(1598, 35, "#0a4d44", "#138a72", "ORVANE", "PlantWave", wave_motif(420, 1170, 35)),
      1598, 35)

# The splash picture of the first brand: a radio mesh over the ISM band.
nodes = [(80, 120), (190, 80), (300, 130), (380, 90), (140, 210), (260, 230), (370, 200)]
links = [(0, 1), (1, 2), (2, 3), (0, 4), (4, 5), (5, 6), (2, 5), (1, 4), (3, 6), (2, 6)]
splash = ['<defs><linearGradient id="s" x1="0" y1="0" x2="0" y2="1">'
          '<stop offset="0" stop-color="#0b2447"/><stop offset="1" stop-color="#1d5b9a"/>'
          '</linearGradient></defs>',
          '<rect width="457" height="346" fill="url(#s)"/>']
for a, b in links:
    (x1, y1), (x2, y2) = nodes[a], nodes[b]
    splash.append(f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="#5d8fc9" '
                  f'stroke-width="2"/>')
for x, y in nodes:
    splash.append(f'<circle cx="{x}" cy="{y}" r="9" fill="#9ad0ff" stroke="#ffffff" '
                  f'stroke-width="2"/>')
splash.append('<text x="228" y="290" font-family="DejaVu Sans, sans-serif" font-size="34" '
              'font-weight="bold" fill="#ffffff" text-anchor="middle">VOR-MESH</text>')
splash.append('<text x="228" y="318" font-family="DejaVu Sans, sans-serif" font-size="15" '
              'fill="#e0f0ff" text-anchor="middle">Configurator  \u00b7  902-928 MHz</text>')
splash.append('<text x="228" y="40" font-family="DejaVu Sans, sans-serif" font-size="14" '
              'fill="#c8dcf5" text-anchor="middle">Quenvar Systems</text>')
write("splash.svg", "".join(splash), 457, 346)
