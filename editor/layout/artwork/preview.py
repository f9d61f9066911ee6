#!/usr/bin/env python3
"""Composes the rendered pictures the way the editor window places them, as a check of the
artwork: the face, the knobs with their pointers turned, the lights, switches and legato steps
centred in their black wells, the note matrix, the display lines and, with --about, the about
lines. Writes preview.png next to this script (standard library and rsvg-convert only).

    python3 preview.py [--about] [output.png]
"""
import base64
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, "..", "pictures")

# Knobs: left, top, body, pointer, min, max, demo position, start, range, radius.
VALUE, STEPS = (225, 270), (36, 108)
KNOBS = [
    (29, 179, "knob", "pointer", 0, 2, 1, 45, 90, 10),      # input mode
    (394, 179, "knob", "pointer", 0, 2, 2, 45, 90, 10),     # output order
    (420, 286, "knob", "pointer", 0, 3, 2, 36, 108, 10),    # sync
    (385, 286, "knob", "pointer", 30, 250, 120, *VALUE, 10),
    (74, 316, "knob", "pointer", 0, 100, 70, *VALUE, 10),   # velocity, all
    (108, 316, "knob", "pointer", 0, 3, 0, *STEPS, 10),
    (385, 346, "knob", "pointer", 0, 100, 50, *VALUE, 10),  # gate, all
    (418, 346, "knob", "pointer", 0, 3, 1, *STEPS, 10),
    (73, 376, "knob", "pointer", 0, 100, 6, *VALUE, 10),    # swing, all
    (108, 376, "knob", "pointer", 0, 3, 3, *STEPS, 10),
]
STEP_LEFTS = {"velocity": [158, 185, 212, 239, 265, 292, 319, 346],
              "gate": [158, 185, 212, 239, 265, 292, 319, 346],
              "swing": [159, 185, 212, 239, 266, 292, 319, 346]}
DEMO = {"velocity": (321, 127, [127, 90, 110, 70, 127, 60, 100, 40]),
        "gate": (352, 100, [80, 50, 50, 100, 30, 60, 90, 20]),
        "swing": (381, 100, [0, 0, 20, 0, 50, 0, 0, 80])}
for row, (top, top_max, values) in DEMO.items():
    for step, left in enumerate(STEP_LEFTS[row]):
        t = top + (1 if row == "swing" and step == 0 else 0) - (1 if row == "gate" and step == 7 else 0)
        KNOBS.append((left, t, "medium-knob", "medium-pointer", 0, top_max, values[step], *VALUE, 6))

# Skinned containers: left, top, width, height, picture.
LED_LEFTS = [157, 184, 212, 239, 266, 293, 321, 348]
CONTAINERS = [(x, 292, 15 if i == 7 else 17, 17, "led-on" if i == 2 else "led-off")
              for i, x in enumerate(LED_LEFTS)]
CONTAINERS += [(28, 119, 17, 17, "led-on"), (392, 119, 17, 17, "led-off"),
               (20, 319, 36, 24, "grid-button-on"), (20, 379, 36, 24, "grid-button-off"),
               (467, 289, 35, 24, "grid-button-on"), (467, 349, 34, 24, "grid-button-on"),
               (387, 410, 34, 24, "grid-button-off")]
LEGATO_ON = [False, True, False, False, True, True, False, False]
CONTAINERS += [(x, 412, 20, 16, "button-on" if on else "button-off")
               for x, on in zip([157, 184, 211, 238, 265, 292, 319, 346], LEGATO_ON)]

MATRIX_ON = {(0, 5), (1, 4), (2, 3), (3, 2), (4, 1), (5, 0), (6, 2), (7, 4)}  # (column, row)
DISPLAY = ["Tempo", "120 bpm", ""]
ABOUT = [(19, 441, 310, 17, "Moltrevanic 1.0 - MIDI step arpeggiator"),
         (19, 453, 310, 17, "With thanks to everyone who tried the early builds"),
         (19, 465, 310, 13, "and sent in their patterns."),
         (322, 465, 180, 16, "moltrevanic.example.org")]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def image(name, x, y, extra=""):
    path = os.path.join(PICTURES, name + ".png")
    w, h = png_size(path)
    data = base64.b64encode(open(path, "rb").read()).decode()
    return (f'<image x="{x}" y="{y}" width="{w}" height="{h}" {extra} '
            f'href="data:image/png;base64,{data}"/>'), (w, h)


def knob(left, top, body, pointer, lo, hi, pos, start, rng, radius):
    out, (w, h) = image(body, left, top)
    a = (pos - lo) * 360 // (hi - lo)
    angle = (start + a * rng // 360) % 360
    cx = left + w / 2 + radius * math.sin(math.radians(angle))
    cy = top + h / 2 - radius * math.cos(math.radians(angle))
    _, (pw, ph) = image(pointer, 0, 0)
    ptr, _ = image(pointer, cx - pw / 2, cy - ph / 2, f'transform="rotate({angle} {cx} {cy})"')
    return out + ptr


def main():
    about = "--about" in sys.argv
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    output = args[0] if args else os.path.join(HERE, "preview.png")
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="513" height="502">',
             '<rect width="513" height="502" fill="#000"/>']
    parts.append(image("face", 0, 0)[0])
    parts += [knob(*k) for k in KNOBS]
    font = "font-family: 'Liberation Sans'; font-size: 13px"
    for i, text in enumerate(DISPLAY):
        parts.append(f'<text x="28" y="{243 + 15 * i + 12}" style="{font}; fill: #000; '
                     f'fill-opacity: {180 / 255:.3f}">{text}</text>')
    if about:
        for x, y, w, h, text in ABOUT:
            deco = "; text-decoration: underline" if x == 322 else ""
            parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#000"/>'
                         f'<text x="{x}" y="{y + 10}" style="font-family: \'Liberation Sans\'; '
                         f'font-size: 11px; fill: #fff{deco}">{text}</text>')
    for x, y, w, h, name in CONTAINERS:
        pic, (pw, ph) = image(name, 0, 0)
        parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#000"/>')
        parts.append(image(name, x + (w - pw) // 2, y + (h - ph) // 2)[0])
    parts.append('<rect x="152" y="126" width="215" height="149" fill="#c0c0c0"/>')
    for c in range(8):
        for r in range(6):
            fill = "#001f5e" if (c, r) in MATRIX_ON else "#121212"
            parts.append(f'<rect x="{152 + 27 * c}" y="{126 + 25 * r}" width="26" height="24" fill="{fill}"/>')
    parts.append("</svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write("\n".join(parts))
        svg = f.name
    try:
        subprocess.run(["rsvg-convert", svg, "-o", output], check=True)
    finally:
        os.unlink(svg)
    print(output)


if __name__ == "__main__":
    main()
