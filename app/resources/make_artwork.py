#!/usr/bin/env python3
"""Writes the program's own artwork as SVG files beside this script.

Run it again after changing a picture; the SVG output is committed with it. The desktop icons
(icons/) are drawn on a 64 unit grid; the build renders them to PNG at the theme's sizes.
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


# Desktop icons: the two brands' application icons, drawn like their 16 pixel list images with
# room for detail, and the project file icon, which both brands share.
def app_icon(bg1, bg2, motif):
    return (f'<defs><linearGradient id="b" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{bg1}"/><stop offset="1" stop-color="{bg2}"/>'
            f'</linearGradient></defs>'
            f'<rect x="2" y="2" width="60" height="60" rx="11" fill="url(#b)" '
            f'stroke="#000000" stroke-opacity="0.35" stroke-width="1.5"/>{motif}')


def icon_wave():
    def sine(y0, amp, phase):
        return "M8," + f"{y0:.1f} " + " ".join(
            f"L{x},{y0 - amp * math.sin(x / 6.5 + phase):.1f}" for x in range(9, 57))
    return (f'<path d="{sine(27, 9, 0)}" fill="none" stroke="#d9fff4" stroke-width="4.5" '
            f'stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{sine(36, 5, 0.9)}" fill="none" stroke="#7fe0c8" stroke-width="2.5" '
            f'stroke-linecap="round" stroke-linejoin="round" opacity="0.85"/>'
            f'<rect x="12" y="46" width="40" height="7" rx="3" fill="#7fe0c8"/>')


def icon_mesh():
    pts = [(32, 11), (12, 49), (52, 49), (32, 35), (14, 24), (50, 24)]
    links = [(0, 3), (1, 3), (2, 3), (0, 4), (0, 5), (4, 1), (5, 2), (4, 3), (5, 3), (1, 2)]
    out = [f'<line x1="{pts[a][0]}" y1="{pts[a][1]}" x2="{pts[b][0]}" y2="{pts[b][1]}" '
           f'stroke="#9ad0ff" stroke-width="2.6"/>' for a, b in links]
    out += [f'<circle cx="{x}" cy="{y}" r="{6 if i == 3 else 4.5}" fill="#ffffff" '
            f'stroke="#12305a" stroke-width="1.5"/>' for i, (x, y) in enumerate(pts)]
    return "".join(out)


def project_file_icon():
    page = ('<path d="M12,3 H41 L54,16 V61 H12 Z" fill="#fbfbfb" stroke="#5a5a5a" '
            'stroke-width="2" stroke-linejoin="round"/>'
            '<path d="M41,3 V16 H54" fill="#dcdcdc" stroke="#5a5a5a" stroke-width="2" '
            'stroke-linejoin="round"/>')
    lines = "".join(f'<rect x="18" y="{y}" width="{w}" height="3" rx="1.5" fill="#b8c4cf"/>'
                    for y, w in [(12, 17), (19, 24)])
    # Three radios of one group: a master and two remote radios.
    nodes = [(33, 34), (21, 51), (45, 51)]
    mesh = "".join(f'<line x1="{nodes[0][0]}" y1="{nodes[0][1]}" x2="{x}" y2="{y}" '
                   f'stroke="#1f6fd1" stroke-width="2.6"/>' for x, y in nodes[1:])
    mesh += ('<line x1="21" y1="51" x2="45" y2="51" stroke="#1f6fd1" stroke-width="1.6" '
             'stroke-dasharray="3,2.5"/>')
    mesh += "".join(f'<circle cx="{x}" cy="{y}" r="{5.5 if i == 0 else 4.5}" '
                    f'fill="{"#2e8b3a" if i == 0 else "#1f6fd1"}" stroke="#ffffff" '
                    f'stroke-width="1.5"/>' for i, (x, y) in enumerate(nodes))
    return page + lines + mesh


os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
write("icons/plantwave.svg", app_icon("#10806f", "#0a4d44", icon_wave()), 64, 64)
write("icons/vormesh.svg", app_icon("#1d4f8a", "#0b2447", icon_mesh()), 64, 64)
write("icons/project-file.svg", project_file_icon(), 64, 64)
