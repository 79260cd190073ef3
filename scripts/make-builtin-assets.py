#!/usr/bin/env python3
"""Draws the viewer's built-in pictures and writes them as byte arrays to src/app/builtin_assets.cpp.

The pictures are: the animated logo shown at the right end of the toolbar when a book brings no
logo of its own (a GIF89a, 48 x 36, 15 frames, looping for ever), and the two looks of each toolbar
button (256-colour BMP files: a coloured one for the focused button and a grey one for the others).
The output is deterministic, so running the script again without changes leaves the file as it is.

Usage: scripts/make-builtin-assets.py [OUTPUT.cpp]
"""

import math
import os
import random
import struct
import sys

# ---------------------------------------------------------------------------------------------
# The logo
# ---------------------------------------------------------------------------------------------

LOGO_WIDTH, LOGO_HEIGHT = 48, 36
LOGO_FILE_SIZE = 9942  # the logo's size is part of the viewer's description; a comment pads to it
FRAME_COUNT = 15
FRAME_DELAY = 8  # hundredths of a second
ANIM_LEFT, ANIM_SIZE = 6, 36  # frames 2..15 cover only this square
TRANSPARENT = 62  # colour index that frames 2..15 leave see-through


def logo_palette():
    """64 colours: a night-blue ground, vellum page shades, ink, the binding, and two spares."""
    colours = []
    for i in range(24):  # 0..23: ground, dark at the top to lighter at the bottom
        t = i / 23
        colours.append((int(18 + 40 * t), int(30 + 60 * t), int(70 + 90 * t)))
    for i in range(20):  # 24..43: vellum, shadowed to bright
        t = i / 19
        colours.append((int(150 + 100 * t), int(135 + 100 * t), int(100 + 90 * t)))
    for i in range(6):  # 44..49: ink
        t = i / 5
        colours.append((int(60 + 60 * t), int(50 + 50 * t), int(45 + 45 * t)))
    for i in range(12):  # 50..61: binding leather
        t = i / 11
        colours.append((int(90 + 80 * t), int(30 + 40 * t), int(20 + 20 * t)))
    colours.append((255, 0, 255))  # 62: never drawn; marks the see-through pixels
    colours.append((255, 255, 255))  # 63: highlight
    assert len(colours) == 64
    return colours


def vellum(shade, x, y, rng):
    """A page colour with a little grain, so the parchment does not look flat."""
    return 24 + max(0, min(19, shade + rng.choice((-1, 0, 0, 1))))


def draw_logo_frame(step):
    """The whole 48 x 36 picture at animation step 0..14: an open book whose right-hand page turns."""
    rng = random.Random(7)  # the same grain in every frame: only the turning page changes
    img = [[0] * LOGO_WIDTH for _ in range(LOGO_HEIGHT)]
    for y in range(LOGO_HEIGHT):
        for x in range(LOGO_WIDTH):
            img[y][x] = min(23, y * 23 // (LOGO_HEIGHT - 1) + rng.choice((0, 0, 1)))
    spine, top, bottom, half = 24, 7, 30, 16
    for y in range(top - 1, bottom + 2):  # the cover, a little larger than the pages
        for x in range(spine - half - 2, spine + half + 2):
            img[y][x] = 50 + min(11, (y - top + 1) * 11 // (bottom - top + 3))
    for y in range(top, bottom + 1):  # the two resting pages, darker toward the spine
        for x in range(spine - half, spine + half):
            d = abs(x - spine + 0.5)
            img[y][x] = vellum(int(6 + 12 * min(1.0, d / 6)), x, y, rng)
    for row in range(top + 4, bottom - 2, 3):  # lines of text
        for x in list(range(spine - half + 3, spine - 3)) + list(range(spine + 3, spine + half - 3)):
            if rng.random() < 0.8:
                img[row][x] = 44 + rng.choice((0, 1, 2))
    if step > 0:
        # The turning page: its free edge sweeps from the right over the spine to the left.
        angle = math.pi * step / FRAME_COUNT
        edge = spine + half * math.cos(angle)
        lift = 4 * math.sin(angle)
        shade = int(19 - 10 * abs(math.cos(angle)) ** 0.5 * (1 if edge < spine else 0.4))
        lo, hi = sorted((spine, edge))
        for x in range(LOGO_WIDTH):
            if not (lo <= x + 0.5 <= hi):
                continue
            t = abs(x + 0.5 - spine) / max(0.5, abs(edge - spine))
            for y in range(int(round(top - lift * t)), bottom + 1):
                img[y][x] = vellum(shade, x, y, rng)
            if abs(x + 0.5 - edge) < 1:
                img[int(round(top - lift * t))][x] = 63
    return img


def lzw_compress(pixels, min_code_size):
    """GIF's variable-width LZW, codes packed least significant bit first."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bit_buffer, bit_count = bytearray(), 0, 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    width, next_code, table = min_code_size + 1, end + 1, {}
    emit(clear, width)
    prefix = pixels[0]
    for k in pixels[1:]:
        if (prefix, k) in table:
            prefix = table[(prefix, k)]
            continue
        emit(prefix, width)
        # The decoder adds each entry one code later than we do, so widen after emitting.
        if next_code >= (1 << width) and width < 12:
            width += 1
        if next_code >= 4095:
            emit(clear, width)
            width, next_code, table = min_code_size + 1, end + 1, {}
        else:
            table[(prefix, k)] = next_code
            next_code += 1
        prefix = k
    emit(prefix, width)
    if next_code >= (1 << width) and width < 12:
        width += 1
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def sub_blocks(data, sizes=None):
    out = bytearray()
    if sizes is None:
        sizes = [min(255, len(data) - i) for i in range(0, len(data), 255)]
    pos = 0
    for size in sizes:
        out.append(size)
        out += data[pos : pos + size]
        pos += size
    assert pos == len(data)
    out.append(0)
    return bytes(out)


def image_block(left, top, width, height, pixels, transparent):
    gce = bytes((0x21, 0xF9, 4, (1 << 2) | (1 if transparent else 0))) + struct.pack(
        "<H", FRAME_DELAY
    ) + bytes((TRANSPARENT if transparent else 0, 0))
    descriptor = b"\x2c" + struct.pack("<HHHH", left, top, width, height) + b"\x00"
    return gce + descriptor + bytes((6,)) + sub_blocks(lzw_compress(pixels, 6))


def comment_block(total):
    """A comment extension of exactly total bytes (introducer, label, sub-blocks, terminator)."""
    text = b"Vellumark built-in logo: an open book whose page turns. "
    count = max(1, -(-(total - 3) // 256))
    payload = total - 3 - count
    assert payload >= count, "the logo is too close to its size to pad"
    data = (text * (payload // len(text) + 1))[:payload]
    sizes = [payload // count + (1 if i < payload % count else 0) for i in range(count)]
    return b"\x21\xfe" + sub_blocks(data, sizes)


def make_logo():
    header = b"GIF89a" + struct.pack("<HH", LOGO_WIDTH, LOGO_HEIGHT) + bytes((0xD5, 0, 0))
    palette = b"".join(bytes(c) for c in logo_palette())
    loop = b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"
    frames = [draw_logo_frame(0)]
    body = image_block(0, 0, LOGO_WIDTH, LOGO_HEIGHT, [p for row in frames[0] for p in row], False)
    shown = frames[0]
    for step in range(1, FRAME_COUNT):
        frame = draw_logo_frame(step)
        pixels = []
        for y in range(ANIM_SIZE):
            for x in range(ANIM_LEFT, ANIM_LEFT + ANIM_SIZE):
                pixels.append(TRANSPARENT if frame[y][x] == shown[y][x] else frame[y][x])
        body += image_block(ANIM_LEFT, 0, ANIM_SIZE, ANIM_SIZE, pixels, True)
        shown = frame
    natural = len(header) + len(palette) + len(loop) + len(body) + 1
    return header + palette + loop + body + comment_block(LOGO_FILE_SIZE - natural) + b"\x3b"


# ---------------------------------------------------------------------------------------------
# The toolbar button pictures
# ---------------------------------------------------------------------------------------------

# (name, width, height); the sizes are those of the viewer's own design.
BUTTONS = [
    ("Back", 15, 13),
    ("Forward", 15, 13),
    ("Open", 20, 17),
    ("Home", 19, 20),
    ("Search", 20, 20),
    ("Exit", 19, 19),
]

# The bottom-left pixel's colour is the see-through colour of a button picture.
KEY = (255, 0, 255)


def inside(poly, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def shapes(name, w, h):
    """A list of (kind, shape, colour role): the picture as filled polygons and discs."""
    if name in ("Back", "Forward"):
        arrow = [(1, 6.5), (7, 0.5), (7, 4), (14, 4), (14, 9), (7, 9), (7, 12.5)]
        if name == "Forward":
            arrow = [(w - x, y) for x, y in arrow]
        return [("poly", arrow, "main")]
    if name == "Open":
        back = [(1, 2), (7, 2), (9, 4), (17, 4), (17, 16), (1, 16)]
        front = [(4, 8), (19.5, 8), (16, 16), (1, 16)]
        return [("poly", back, "dark"), ("poly", front, "main")]
    if name == "Home":
        roof = [(9.5, 1), (18.5, 10), (1, 10)]
        house = [(3, 9), (16, 9), (16, 19), (3, 19)]
        door = [(8, 13), (11, 13), (11, 19), (8, 19)]
        return [("poly", house, "main"), ("poly", roof, "dark"), ("poly", door, "dark")]
    if name == "Search":
        handle = [(12, 14), (14, 12), (19.5, 17.5), (17.5, 19.5)]
        return [("disc", (8, 8, 7), "dark"), ("disc", (8, 8, 4.6), "light"), ("poly", handle, "main")]
    if name == "Exit":
        door = [(3, 1), (12, 1), (12, 18), (3, 18)]
        arrow = [(9, 9.5), (14, 5), (14, 8), (18.5, 8), (18.5, 11), (14, 11), (14, 14)]
        return [("poly", door, "dark"), ("poly", arrow, "main")]
    raise ValueError(name)


def draw_button(name, w, h, focused):
    roles = {
        True: {"main": (32, 96, 200), "dark": (24, 48, 120), "light": (200, 230, 255)},
        False: {"main": (128, 128, 128), "dark": (80, 80, 80), "light": (224, 224, 224)},
    }[focused]
    img = [[KEY] * w for _ in range(h)]
    for kind, shape, role in shapes(name, w, h):
        for y in range(h):
            for x in range(w):
                px, py = x + 0.5, y + 0.5
                if kind == "poly":
                    hit = inside(shape, px, py)
                else:
                    cx, cy, r = shape
                    hit = (px - cx) ** 2 + (py - cy) ** 2 <= r * r
                if hit:
                    img[y][x] = roles[role]
    img[h - 1][0] = KEY
    return img


def bmp_256(img):
    """An uncompressed 8-bit BMP with a full 256-entry colour table, rows bottom-up."""
    h, w = len(img), len(img[0])
    colours = []
    for row in img:
        for c in row:
            if c not in colours:
                colours.append(c)
    table = colours + [(0, 0, 0)] * (256 - len(colours))
    stride = (w + 3) & ~3
    rows = b"".join(
        bytes(colours.index(c) for c in row) + b"\0" * (stride - w) for row in reversed(img)
    )
    offset = 14 + 40 + 256 * 4
    file_header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
    return file_header + info + palette + rows


# ---------------------------------------------------------------------------------------------
# The C++ file
# ---------------------------------------------------------------------------------------------


def cpp_array(name, data):
    lines = [f"constexpr unsigned char {name}[{len(data)}] = {{"]
    for i in range(0, len(data), 20):
        lines.append("    " + ", ".join(f"0x{b:02x}" for b in data[i : i + 20]) + ",")
    lines.append("};")
    return "\n".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "app", "builtin_assets_data.inc")
    logo = make_logo()
    assert len(logo) == LOGO_FILE_SIZE, len(logo)
    parts = [
        "// Generated by scripts/make-builtin-assets.py; edit the script, not this file.",
        "// clang-format off",
        cpp_array("kLogoGif", logo),
    ]
    for name, w, h in BUTTONS:
        parts.append(cpp_array(f"k{name}Focused", bmp_256(draw_button(name, w, h, True))))
        parts.append(cpp_array(f"k{name}NoFocus", bmp_256(draw_button(name, w, h, False))))
    parts.append("// clang-format on")
    with open(target, "w") as f:
        f.write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
