#!/usr/bin/env python3
"""Build the page's variable Noto Sans KR (one weight axis, 100 to 900).

Usage: build-font.py INPUT_FOLDER OUTPUT_TTF

INPUT_FOLDER holds the published static weights as
<weight><Style>/NotoSansKR_<weight><Style>.ttf (the npm package
@expo-google-fonts/noto-sans-kr). Nothing is done when OUTPUT_TTF is newer
than every input font and this script.
"""

import logging
import os
import re
import sys
from pathlib import Path

from fontTools import varLib
from fontTools.designspaceLib import (
    AxisDescriptor,
    DesignSpaceDocument,
    InstanceDescriptor,
    SourceDescriptor,
)
from fontTools.otlLib.builder import buildStatTable
from fontTools.ttLib import TTFont

MASTER_WEIGHTS = (100, 400, 900)
DEFAULT_WEIGHT = 400
FAMILY = "Noto Sans KR"
STATIC_FONT_NAME = re.compile(r"NotoSansKR_(\d+)([A-Za-z]+)\.ttf")
HANGUL_SYLLABLES = range(0xAC00, 0xD7A4)
FIT_SAMPLE_STRIDE = 16

log = logging.getLogger("build-font")


def find_static_fonts(folder):
    """Map each weight to (style name, path), e.g. 700 -> ("Bold", ...)."""
    fonts = {}
    for path in sorted(Path(folder).rglob("NotoSansKR_*.ttf")):
        match = STATIC_FONT_NAME.fullmatch(path.name)
        if match:
            fonts[int(match.group(1))] = (match.group(2), path)
    missing = [w for w in MASTER_WEIGHTS if w not in fonts]
    if missing:
        sys.exit(f"build-font: no static font for weight(s) {missing} in {folder}")
    return dict(sorted(fonts.items()))


def is_up_to_date(output, inputs):
    if not output.exists():
        return False
    built = output.stat().st_mtime
    return all(p.stat().st_mtime < built for p in inputs)


def glyph_points(font, name):
    glyf = font["glyf"]
    coords, _, _ = glyf[name].getCoordinates(glyf)
    return [v for point in coords for v in point]


def interpolation_position(font, low, high, glyph_names):
    """Least-squares t such that font's outlines = low + t * (high - low)."""
    num = den = 0.0
    for name in glyph_names:
        a, b, x = (glyph_points(f, name) for f in (low, high, font))
        if not len(a) == len(b) == len(x):
            continue
        for av, bv, xv in zip(a, b, x):
            num += (bv - av) * (xv - av)
            den += (bv - av) ** 2
    return num / den


def weight_map(fonts, masters):
    """User weight -> design weight, so that every named weight of the family
    draws as its published static font.

    The static weights lie on straight lines between the masters, but not at
    evenly spaced positions (Medium sits far closer to Bold than a linear
    axis would put it), so each one is placed where its outlines are.
    """
    cmap = masters[DEFAULT_WEIGHT].getBestCmap()
    sample = [cmap[c] for c in HANGUL_SYLLABLES[::FIT_SAMPLE_STRIDE] if c in cmap]
    mapping = {w: float(w) for w in MASTER_WEIGHTS}
    for weight, (_, path) in fonts.items():
        if weight in mapping or not MASTER_WEIGHTS[0] < weight < MASTER_WEIGHTS[-1]:
            continue
        low = max(w for w in MASTER_WEIGHTS if w < weight)
        high = min(w for w in MASTER_WEIGHTS if w > weight)
        t = interpolation_position(TTFont(path), masters[low], masters[high], sample)
        mapping[weight] = round(low + t * (high - low), 1)
        log.info("weight %d drawn at design weight %.1f", weight, mapping[weight])
    return dict(sorted(mapping.items()))


def designspace(fonts, masters, mapping):
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.name, axis.tag = "Weight", "wght"
    axis.minimum, axis.default, axis.maximum = MASTER_WEIGHTS[0], DEFAULT_WEIGHT, MASTER_WEIGHTS[-1]
    axis.map = list(mapping.items())
    doc.addAxis(axis)
    for weight in MASTER_WEIGHTS:
        source = SourceDescriptor()
        source.font = masters[weight]
        source.familyName, source.styleName = FAMILY, fonts[weight][0]
        source.location = {"Weight": mapping[weight]}
        doc.addSource(source)
    for weight, (style, _) in fonts.items():
        if weight in mapping:
            instance = InstanceDescriptor()
            instance.familyName, instance.styleName = FAMILY, style
            instance.designLocation = {"Weight": mapping[weight]}
            doc.addInstance(instance)
    return doc


def build(fonts, output):
    masters = {w: TTFont(fonts[w][1]) for w in MASTER_WEIGHTS}
    mapping = weight_map(fonts, masters)
    # The masters' BASE and GPOS tables are laid out differently per weight,
    # which varLib cannot merge; kerning is taken from the default master.
    default_gpos = masters[DEFAULT_WEIGHT]["GPOS"]
    for master in masters.values():
        for tag in ("BASE", "GPOS"):
            del master[tag]
    vf, _, _ = varLib.build(designspace(fonts, masters, mapping))
    vf["GPOS"] = default_gpos
    buildStatTable(vf, [{
        "tag": "wght",
        "name": "Weight",
        "values": [
            {"value": w, "name": style, "flags": 0x2 if w == DEFAULT_WEIGHT else 0}
            for w, (style, _) in fonts.items() if w in mapping
        ],
    }])
    # Two build folders may build the same cached font at once; each writes its own part.
    partial = output.with_name(f"{output.name}.part-{os.getpid()}")
    vf.save(partial)
    os.replace(partial, output)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: build-font.py INPUT_FOLDER OUTPUT_TTF")
    logging.basicConfig(format="%(name)s: %(message)s", level=logging.WARNING)
    log.setLevel(logging.INFO)
    fonts = find_static_fonts(sys.argv[1])
    output = Path(sys.argv[2])
    inputs = [path for _, path in fonts.values()] + [Path(__file__)]
    if is_up_to_date(output, inputs):
        log.info("%s is up to date", output)
        return
    output.parent.mkdir(parents=True, exist_ok=True)
    build(fonts, output)
    log.info("wrote %s (%d bytes)", output, output.stat().st_size)


if __name__ == "__main__":
    main()
