#!/usr/bin/python3
"""Builds the files shipped in assets/: the four document templates and the images.

Run with Debian's interpreter (python3-openpyxl, python3-pil, fonts-dejavu-core):

    /usr/bin/python3 tools/make_assets.py [--out DIR] [--only NAME ...]

The output is reproducible: every zip entry and every document property carries
one fixed timestamp and entries are written in a fixed order, so two runs give
the same bytes. Neither building nor running the program needs this script.
"""

import argparse
import datetime
import io
import math
import os
import sys
import zipfile
from xml.sax.saxutils import escape

from PIL import Image, ImageDraw, ImageFont

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ACCENT = (0x88, 0x04, 0x12)
ACCENT_HEX = "880412"
COMPANY = "ООО «ВАЛМО РУС»"

# One timestamp for zip entries and document properties.
FIXED_TIME = (2024, 1, 1, 0, 0, 0)
FIXED_ISO = "2024-01-01T00:00:00Z"

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_BOOK = os.path.join(FONT_DIR, "DejaVuSans.ttf")

TTR_NAME = "ТТР - Участок 1.xlsx"
SPEC_PIPE_NAME = "Спецификация - Участок 1.xlsx"
SPEC_ROOF_NAME = "Спецификация-кровля - Участок 1.xlsx"
QUESTIONNAIRE_NAME = "Опросный лист - Участок 1.docx"


# ---------------------------------------------------------------------------
# Reproducible zip packages


def write_package(entries):
    """Zips (name, bytes) pairs in the given order with fixed metadata."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            zf.writestr(info, data, compresslevel=9)
    return buf.getvalue()


def repack(data, replace=None):
    """Rewrites a package with fixed metadata; `replace` maps entry names to new bytes."""
    replace = replace or {}
    with zipfile.ZipFile(io.BytesIO(data)) as zf:
        entries = [(i.filename, replace.get(i.filename, zf.read(i.filename))) for i in zf.infolist()]
    return write_package(entries)


def core_properties(title, subject=""):
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
        'xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
        f"<dc:title>{escape(title)}</dc:title>"
        f"<dc:subject>{escape(subject)}</dc:subject>"
        f"<dc:creator>{escape(COMPANY)}</dc:creator>"
        f"<cp:lastModifiedBy>{escape(COMPANY)}</cp:lastModifiedBy>"
        f'<dcterms:created xsi:type="dcterms:W3CDTF">{FIXED_ISO}</dcterms:created>'
        f'<dcterms:modified xsi:type="dcterms:W3CDTF">{FIXED_ISO}</dcterms:modified>'
        "</cp:coreProperties>"
    ).encode("utf-8")


# ---------------------------------------------------------------------------
# Images


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def supersampled(size, scale, paint):
    """Paints on a canvas `scale` times larger and scales down, for smooth edges."""
    w, h = size
    big = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    paint(ImageDraw.Draw(big), scale)
    return big.resize((w, h), Image.LANCZOS)


def make_logo():
    """The word mark: "ВАЛМО" heavy, "РУС" light, an accent rule with a gap under it."""
    w, h = 720, 240
    scale = 4
    colour = ACCENT + (255,)

    def paint(draw, s):
        left_word, right_word = "ВАЛМО", "РУС"
        # Size the type so that the word mark is 600 px wide, leaving 60 px margins.
        ref = 100 * s
        ref_width = (
            draw.textlength(left_word, font=ImageFont.truetype(FONT_BOLD, ref))
            + 0.25 * ref
            + draw.textlength(right_word, font=ImageFont.truetype(FONT_BOOK, ref))
        )
        px = round(ref * 600 * s / ref_width)
        bold = ImageFont.truetype(FONT_BOLD, px)
        book = ImageFont.truetype(FONT_BOOK, px)
        gap = 0.25 * px
        lw = draw.textlength(left_word, font=bold)
        rw = draw.textlength(right_word, font=book)
        total = lw + gap + rw
        x0 = (w * s - total) / 2
        cap = -bold.getbbox("В", anchor="ls")[1]
        rule_gap, rule = 0.16 * px, 0.09 * px
        block = cap + rule_gap + rule
        baseline = (h * s - block) / 2 + cap
        draw.text((x0, baseline), left_word, font=bold, fill=colour, anchor="ls")
        draw.text((x0 + lw + gap, baseline), right_word, font=book, fill=colour, anchor="ls")
        # Rule under the word mark, interrupted under the gap between the words.
        top, bottom = baseline + rule_gap, baseline + rule_gap + rule
        draw.rectangle([x0, top, x0 + lw, bottom], fill=colour)
        draw.rectangle([x0 + lw + gap, top, x0 + total, bottom], fill=colour)

    return png_bytes(supersampled((w, h), scale, paint))


def make_check_mark():
    """A heavy check mark; the stroke stays about 2.5 px wide when shown at 16 x 16."""
    size = 980
    scale = 2
    colour = ACCENT + (255,)
    points = [(0.17, 0.53), (0.41, 0.77), (0.84, 0.26)]
    stroke = 0.155

    def paint(draw, s):
        px = [(x * size * s, y * size * s) for x, y in points]
        width = stroke * size * s
        draw.line(px, fill=colour, width=round(width), joint="curve")
        r = width / 2
        for x, y in (px[0], px[-1]):
            draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)

    return png_bytes(supersampled((size, size), scale, paint))


def make_arrow(up):
    """A solid triangle, legible at the 12 and 14 px the style sheet draws it at."""
    size = 48
    scale = 8
    colour = ACCENT + (255,)
    half_width, height = 0.34, 0.36
    top = 0.5 - height / 2
    bottom = 0.5 + height / 2

    def paint(draw, s):
        k = size * s
        if up:
            tri = [(0.5 * k, top * k), ((0.5 + half_width) * k, bottom * k), ((0.5 - half_width) * k, bottom * k)]
        else:
            tri = [((0.5 - half_width) * k, top * k), ((0.5 + half_width) * k, top * k), (0.5 * k, bottom * k)]
        draw.polygon(tri, fill=colour)

    return png_bytes(supersampled((size, size), scale, paint))


# ---------------------------------------------------------------------------
# Driver

BUILDERS = {}


def build_all(out_dir, only=None):
    os.makedirs(out_dir, exist_ok=True)
    products = {}
    products["logo.png"] = make_logo()
    products["check-mark.png"] = make_check_mark()
    products["arrow-down.png"] = make_arrow(up=False)
    products["arrow-up.png"] = make_arrow(up=True)
    for name, builder in BUILDERS.items():
        products[name] = builder(products)
    for name, data in products.items():
        if only and name not in only:
            continue
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
    return sorted(products)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "assets"), help="output directory (default: assets/)")
    parser.add_argument("--only", nargs="*", help="write only these file names")
    args = parser.parse_args(argv)
    for name in build_all(args.out, set(args.only or [])):
        if not args.only or name in args.only:
            print(os.path.join(args.out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
