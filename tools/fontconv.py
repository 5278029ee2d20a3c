#!/usr/bin/env python3
"""Build the program's 8x14 code page 437 text font from PSF console fonts.

Usage:
    fontconv.py [-o OUTPUT] [--dry-run] [--survey] [FONT.psf[.gz] ...]

The first font has priority; later fonts only fill characters the earlier
ones lack.  Each of the 256 code page 437 code points is looked up by its
Unicode value in the fonts' Unicode tables.  Characters no font has fall back
to a similar character (see FALLBACKS) or to a blank, with a warning.  The
tool also lists the code points whose bitmaps are identical, since text is
read back from the screen by matching glyphs.

Without font arguments it uses DEFAULT_FONTS (from Debian's
console-setup-linux package) and rewrites src/platform/font_data.inc, the
committed output:

    python3 tools/fontconv.py

Output is a C++ fragment defining
    inline constexpr unsigned char kFontGlyphs[256][14]   (row 0 = top,
                                                          bit 7 = leftmost)
    inline constexpr char16_t kCp437Unicode[256]

--survey reports, for each font given, how many code page 437 characters it
covers on its own, and writes nothing.

Standard library only.
"""

import argparse
import gzip
import os
import struct
import sys
import unicodedata

WIDTH = 8
HEIGHT = 14

FONT_DIR = "/usr/share/consolefonts"
# Terminus alone covers all of code page 437 but two arrowheads: the 512-glyph
# FullGreek set has true double-line box drawing and the Greek letters, and
# Lat15 supplies the few Latin letters (å Å ì ò) FullGreek has no room for.
# The Fixed fonts lack the same two arrowheads, so they add nothing.
DEFAULT_FONTS = [
    os.path.join(FONT_DIR, "FullGreek-Terminus14.psf.gz"),
    os.path.join(FONT_DIR, "Lat15-Terminus14.psf.gz"),
]
DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              os.pardir, "src", "platform", "font_data.inc")

# Code points 0x01..0x1F are shown as graphic symbols on code page 437.
LOW_SYMBOLS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
assert len(LOW_SYMBOLS) == 31


def cp437_unicode():
    """Unicode value of each code page 437 code point (0 maps to space)."""
    table = [0x20] * 256
    for i, ch in enumerate(LOW_SYMBOLS, start=1):
        table[i] = ord(ch)
    for b in range(0x20, 0x100):
        table[b] = ord(bytes([b]).decode("cp437"))
    table[0x7F] = ord("⌂")
    return table


# Stand-ins, tried in order, for characters a font may lack.  Each entry maps a
# Unicode value to candidate Unicode values with a similar look.
FALLBACKS = {
    0x25BA: [0x25B6, 0x25B8],  # ► black right-pointing pointer
    0x25C4: [0x25C0, 0x25C2],  # ◄ black left-pointing pointer
    0x263A: [0x263B],          # ☺ white smiling face
    0x263B: [0x263A],          # ☻ black smiling face
    0x25D8: [0x2588],          # ◘ inverse bullet
    0x25D9: [0x25CB],          # ◙ inverse white circle
    0x263C: [0x2600, 0x00A4],  # ☼ white sun with rays
    0x21A8: [0x2195],          # ↨ up down arrow with base
    0x221F: [0x2514],          # ∟ right angle
    0x25AC: [0x2584, 0x2582],  # ▬ black rectangle
    0x2302: [0x0394],          # ⌂ house
    0x2310: [0x00AC],          # ⌐ reversed not sign
    0x2320: [0x222B],          # ⌠ top half integral
    0x2321: [0x222B],          # ⌡ bottom half integral
    0x2219: [0x00B7, 0x2022],  # ∙ bullet operator
    0x207F: [0x006E],          # ⁿ superscript n
    0x20A7: [0x0050],          # ₧ peseta sign
    0x25A0: [0x2588],          # ■ black square
    0x2261: [0x003D],          # ≡ identical to
    0x2248: [0x007E],          # ≈ almost equal to
}


def _read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    return data


def load_psf(path):
    """Return (name, {unicode: 14-byte glyph}) for a PSF1 or PSF2 font."""
    data = _read(path)
    glyphs = []
    mapping = {}
    if data[:2] == b"\x36\x04":
        mode, charsize = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        height, width = charsize, 8
        offset = 4
        for i in range(count):
            glyphs.append(data[offset + i * charsize: offset + (i + 1) * charsize])
        pos = offset + count * charsize
        if mode & 0x06:  # has a Unicode table
            for i in range(count):
                in_sequence = False
                while True:
                    (u,) = struct.unpack_from("<H", data, pos)
                    pos += 2
                    if u == 0xFFFF:
                        break
                    if u == 0xFFFE:
                        in_sequence = True
                        continue
                    if not in_sequence:
                        mapping.setdefault(u, i)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        (_, hdrsize, flags, count, charsize, height, width) = struct.unpack_from(
            "<7I", data, 4)
        for i in range(count):
            glyphs.append(data[hdrsize + i * charsize: hdrsize + (i + 1) * charsize])
        pos = hdrsize + count * charsize
        if flags & 0x01:
            for i in range(count):
                end = data.index(b"\xff", pos)
                entry = data[pos:end]
                pos = end + 1
                singles = entry.split(b"\xfe")[0]
                for ch in singles.decode("utf-8", errors="replace"):
                    mapping.setdefault(ord(ch), i)
    else:
        raise ValueError("%s: not a PSF1 or PSF2 font" % path)
    # One byte per row, leftmost pixel in bit 7: PSF rows are left-aligned.
    if height != HEIGHT or width > WIDTH:
        raise ValueError("%s: glyphs are %dx%d, need %dx%d"
                         % (path, width, height, WIDTH, HEIGHT))
    if not mapping:
        # No Unicode table: assume the font is laid out in code page 437 order.
        for b, u in enumerate(cp437_unicode()):
            if b < len(glyphs):
                mapping.setdefault(u, b)
    table = {u: bytes(glyphs[i]) for u, i in mapping.items()}
    return os.path.basename(path), table


def build(fonts):
    """Return (glyphs, sources, fallbacks, blanks) for the 256 code points."""
    uni = cp437_unicode()
    glyphs = []
    sources = []     # name of the font each glyph came from
    fallbacks = []   # (code point, wanted, used instead)
    blanks = []      # code points left blank because nothing fit
    for b in range(256):
        u = uni[b]
        if b == 0:
            glyphs.append(bytes(HEIGHT))
            sources.append("-")
            continue
        found = None
        for name, table in fonts:
            if u in table:
                found = (table[u], name)
                break
        if found is None:
            for alt in FALLBACKS.get(u, []):
                for name, table in fonts:
                    if alt in table:
                        found = (table[alt], name)
                        fallbacks.append((b, u, alt))
                        break
                if found:
                    break
        if found is None:
            found = (bytes(HEIGHT), "-")
            blanks.append((b, u))
        glyphs.append(found[0])
        sources.append(found[1])
    return glyphs, sources, fallbacks, blanks


def identical_groups(glyphs):
    groups = {}
    for b, g in enumerate(glyphs):
        groups.setdefault(bytes(g), []).append(b)
    return [v for v in groups.values() if len(v) > 1]


def coverage(table):
    uni = cp437_unicode()
    return sum(1 for b in range(1, 256) if uni[b] in table)


def char_name(u):
    return unicodedata.name(chr(u), "U+%04X" % u)


def describe(b, u):
    shown = chr(u) if chr(u).isprintable() and not chr(u).isspace() else " "
    return "0x%02X U+%04X %s (%s)" % (b, u, shown, char_name(u))


def write_output(path, glyphs, font_names, fallbacks, blanks):
    uni = cp437_unicode()
    lines = []
    lines.append("// Generated by tools/fontconv.py from the console fonts (Debian")
    lines.append("// console-setup-linux, %s), in priority order:" % FONT_DIR)
    for n in font_names:
        lines.append("//     %s" % n)
    lines.append("// Do not edit; run the tool again instead.")
    if any("terminus" in n.lower() for n in font_names):
        lines.append("// Terminus Font: Copyright (c) 2010 Dimitar Toshkov Zhekov, SIL Open Font")
        lines.append("// License 1.1, see fonts/LICENSE-terminus.txt.")
    if any("fixed" in n.lower() for n in font_names):
        lines.append("// Fixed: public domain, see fonts/LICENSE-fixed.txt.")
    for b, u, alt in fallbacks:
        lines.append("// 0x%02X U+%04X is not in the fonts: drawn as U+%04X (%s)."
                     % (b, u, alt, char_name(alt).lower()))
    for b, u in blanks:
        lines.append("// 0x%02X U+%04X is not in the fonts: left blank." % (b, u))
    lines.append("//")
    lines.append("// kFontGlyphs[c][r]: row r (0 = top) of the 8x14 glyph of code page 437")
    lines.append("// character c; bit 7 is the leftmost pixel.")
    lines.append("// kCp437Unicode[c]: the Unicode value of code page 437 character c.")
    lines.append("")
    lines.append("inline constexpr unsigned char kFontGlyphs[256][14] = {")
    for b, g in enumerate(glyphs):
        label = "blank" if b == 0 else char_name(uni[b]).lower()
        rows = ", ".join("0x%02X" % r for r in g)
        lines.append("    {%s},  // 0x%02X U+%04X %s" % (rows, b, uni[b], label))
    lines.append("};")
    lines.append("")
    lines.append("inline constexpr char16_t kCp437Unicode[256] = {")
    for start in range(0, 256, 8):
        vals = ", ".join("0x%04X" % uni[b] for b in range(start, start + 8))
        lines.append("    %s,  // 0x%02X" % (vals, start))
    lines.append("};")
    lines.append("")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("fonts", nargs="*", default=DEFAULT_FONTS,
                    help="PSF fonts, highest priority first (default: %s)"
                    % ", ".join(os.path.basename(p) for p in DEFAULT_FONTS))
    ap.add_argument("-o", "--output", default=os.path.normpath(DEFAULT_OUTPUT),
                    help="C++ fragment to write (default: %(default)s)")
    ap.add_argument("-n", "--dry-run", action="store_true",
                    help="print the report only, write nothing")
    ap.add_argument("--survey", action="store_true",
                    help="report each font's own coverage and exit")
    args = ap.parse_args(argv)

    fonts = [load_psf(p) for p in args.fonts]
    sys.stdout.reconfigure(encoding="utf-8")
    sys.stderr.reconfigure(encoding="utf-8")
    if args.survey:
        for name, table in fonts:
            print("%-36s %3d/255" % (name, coverage(table)))
        return 0

    glyphs, sources, fallbacks, blanks = build(fonts)
    uni = cp437_unicode()
    direct = 255 - len(fallbacks) - len(blanks)
    print("coverage: %d of 255 code points found directly" % direct)
    for name, _ in fonts:
        print("    %-34s %3d glyphs used" % (name, sources.count(name)))
    if fallbacks:
        print("warning: %d characters missing, similar characters used:" % len(fallbacks),
              file=sys.stderr)
        for b, u, alt in fallbacks:
            print("    %s -> U+%04X %s" % (describe(b, u), alt, chr(alt)), file=sys.stderr)
    if blanks:
        print("warning: %d characters missing, left blank:" % len(blanks), file=sys.stderr)
        for b, u in blanks:
            print("    %s" % describe(b, u), file=sys.stderr)
    groups = identical_groups(glyphs)
    if groups:
        print("code points sharing an identical bitmap:")
        for grp in groups:
            print("    " + ", ".join(describe(b, uni[b]) for b in grp))
    if not args.dry_run:
        write_output(args.output, glyphs, [os.path.basename(p) for p in args.fonts],
                     fallbacks, blanks)
        print("wrote %s" % args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
