#!/usr/bin/env python3
"""Writes the Arabic faces of the interface font with every Arabic mark drawn at its own height.

WebKitGTK (2.50 with Skia) draws the glyphs of a horizontal run on one baseline: it drops the
vertical offsets that mark positioning gives and carries them into the pen instead, so a word whose
last letter carries a mark (tanween, shadda, damma...) is drawn raised and its marks sit inside the
letters. These faces give the same shapes with no vertical offsets at all: each mark's outline is
moved to the height it needs over tall letters, and mark positioning keeps only the sideways part.

Usage: flatten_arabic_marks.py SOURCE_FILES_DIR OUTPUT_DIR
  SOURCE_FILES_DIR: the font package's "files" folder (Arabic subset, weights 400-700, WOFF2)
Needs fontTools and brotli (Debian: python3-fonttools python3-brotli).
"""
import statistics
import sys
from collections import defaultdict
from pathlib import Path

from fontTools.ttLib import TTFont

WEIGHTS = (400, 500, 600, 700)
# Marks above sit where the taller letters need them; marks below where the deeper letters do.
ABOVE_QUANTILE = 0.85
BELOW_QUANTILE = 0.15


def mark_subtables(gpos):
    for lookup in gpos.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 9:
                sub = sub.ExtSubTable
            if sub.__class__.__name__ in ("MarkBasePos", "MarkLigPos", "MarkMarkPos"):
                yield sub


def attachment_anchors(sub):
    """(class, anchor) for every anchor marks of this subtable attach to."""
    kind = sub.__class__.__name__
    if kind == "MarkBasePos":
        for record in sub.BaseArray.BaseRecord:
            yield from ((c, a) for c, a in enumerate(record.BaseAnchor) if a)
    elif kind == "MarkLigPos":
        for attach in sub.LigatureArray.LigatureAttach:
            for component in attach.ComponentRecord:
                yield from ((c, a) for c, a in enumerate(component.LigatureAnchor) if a)
    else:
        for record in sub.Mark2Array.Mark2Record:
            yield from ((c, a) for c, a in enumerate(record.Mark2Anchor) if a)


def marks_of(sub):
    if sub.__class__.__name__ == "MarkMarkPos":
        return sub.Mark1Coverage.glyphs, sub.Mark1Array.MarkRecord
    return sub.MarkCoverage.glyphs, sub.MarkArray.MarkRecord


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def mark_heights(font):
    """How far each mark's outline moves up: where mark-to-base and mark-to-ligature put it."""
    raises = defaultdict(list)
    for sub in mark_subtables(font["GPOS"].table):
        if sub.__class__.__name__ == "MarkMarkPos":
            continue
        heights = defaultdict(list)
        for cls, anchor in attachment_anchors(sub):
            heights[cls].append(anchor.YCoordinate)
        glyphs, records = marks_of(sub)
        for glyph, record in zip(glyphs, records):
            raises[glyph].extend(y - record.MarkAnchor.YCoordinate for y in heights[record.Class])
    shifts = {}
    for glyph, values in raises.items():
        above = statistics.median(values) > 0
        shifts[glyph] = round(quantile(values, ABOVE_QUANTILE if above else BELOW_QUANTILE))
    return shifts


def move_outlines(font, shifts):
    glyf = font["glyf"]
    for name in glyf.keys():
        glyph = glyf[name]
        shift = shifts.get(name, 0)
        if glyph.isComposite():
            # Letters built from a moved mark (a dot, a hamza) keep their parts where they were.
            for component in glyph.components:
                component.y += shift - shifts.get(component.glyphName, 0)
        elif shift and glyph.numberOfContours > 0:
            glyph.coordinates.translate((0, shift))
        if shift or glyph.isComposite():
            glyph.recalcBounds(glyf)


def flatten_positioning(font):
    for sub in mark_subtables(font["GPOS"].table):
        for _, anchor in attachment_anchors(sub):
            anchor.YCoordinate = 0
        for record in marks_of(sub)[1]:
            record.MarkAnchor.YCoordinate = 0
        for _, anchor in list(attachment_anchors(sub)) + [(0, r.MarkAnchor) for r in marks_of(sub)[1]]:
            # Contour-point and device anchors would bring vertical movement back.
            if anchor.Format != 1:
                anchor.Format = 1
                for extra in ("AnchorPoint", "XDeviceTable", "YDeviceTable"):
                    if hasattr(anchor, extra):
                        delattr(anchor, extra)


def main(source_dir: Path, output_dir: Path) -> None:
    output_dir.mkdir(parents=True, exist_ok=True)
    for weight in WEIGHTS:
        stem = f"ibm-plex-sans-arabic-arabic-{weight}-normal"
        font = TTFont(source_dir / f"{stem}.woff2", recalcTimestamp=False)
        move_outlines(font, mark_heights(font))
        flatten_positioning(font)
        for flavor in ("woff2", "woff"):
            font.flavor = flavor
            font.save(output_dir / f"{stem}.{flavor}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(Path(sys.argv[1]), Path(sys.argv[2]))
