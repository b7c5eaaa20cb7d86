#!/usr/bin/python3
"""Stages the browser build's content: the folders of the shipped content the page preloads, with
its sounds packed, and the UI font cut down to the characters the game can draw.

    pack_content.py --assets DIR --folder scenes --folder resources ... --font FILE --out DIR

writes OUT/assets/<folder>/... and OUT/font/<font file name>, after emptying OUT (so that a
removed asset does not linger). The page restores the sounds before the game starts
(web/sound_unpack.js), so the game reads the same WAV files as on the desktop.

Sounds: a 16-bit PCM WAV becomes NAME.wav.pk, its samples replaced by the residuals of the fixed
polynomial predictor (order 0 to 4, the one that packs smallest) that brotli and gzip compress
about twice as well as the samples themselves. The packing is lossless: the page rebuilds the
file byte for byte. Other WAV files are copied as they are.

Layout of a .wav.pk (integers little-endian):
    "GLSP"  u8 version (1)  u8 order  u16 channels
    u32 header bytes  u32 samples (all channels)  u32 trailer bytes
    header (the WAV up to its sample data)  trailer (the WAV after it)
    the low bytes of every residual, then their high bytes
A residual is the sample minus the prediction from the earlier samples of its channel (those
before the first count as 0), wrapped to 16 bits and zigzag-coded (0, -1, 1, -2 ... as 0, 1, 2,
3 ...), so that small residuals of either sign have a zero high byte.

Font: the game bakes Latin-1 (U+0020 to U+00FF) into its glyph atlas and draws nothing else, so
the font keeps those characters, its names and its notices (fontTools, Debian python3-fonttools).
"""

import argparse
import os
import shutil
import struct
import sys
import zlib

MAGIC = b"GLSP"
VERSION = 1
# Highest order of the fixed predictors tried (order 2 predicts 2a - b from the last two samples
# a, b; order 4 is 4a - 6b + 4c - d).
MAX_ORDER = 4
FIRST_CHAR, LAST_CHAR = 0x20, 0xFF


class PackError(Exception):
    pass


def parse_wav(data):
    """(channels, bits, format tag, data offset, data length) of a RIFF WAVE file, or None."""
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = pos + 8
        if chunk == b"fmt " and size >= 16 and body + 16 <= len(data):
            tag, channels, _rate, _bytes_per_second, _align, bits = struct.unpack_from("<HHIIHH", data, body)
            fmt = (tag, channels, bits)
        elif chunk == b"data":
            if fmt is None or body + size > len(data):
                return None
            tag, channels, bits = fmt
            return channels, bits, tag, body, size
        pos = body + size + (size & 1)
    return None


def difference(values, channels):
    """Each value minus the one a channel before it (the first of each channel minus 0)."""
    return values[:channels] + [values[i] - values[i - channels] for i in range(channels, len(values))]


def accumulate(values, channels):
    """The inverse of difference: running sums along each channel."""
    out = list(values)
    for i in range(channels, len(out)):
        out[i] += out[i - channels]
    return out


def pack_samples(samples, channels):
    """The zigzag residuals of the best predictor for interleaved 16-bit samples: (order, bytes).

    The residual of the order-k fixed predictor is the k-th difference of the samples along their
    channel, which is how it is computed here."""
    best = None
    residuals = list(samples)
    count = len(samples)
    for order in range(MAX_ORDER + 1):
        if order > 0:
            residuals = difference(residuals, channels)
        out = bytearray(2 * count)
        for i, r in enumerate(residuals):
            r = ((r + 0x8000) & 0xFFFF) - 0x8000
            z = ((r << 1) ^ (r >> 15)) & 0xFFFF
            out[i] = z & 0xFF
            out[count + i] = z >> 8
        # The size after a fast deflate ranks the predictors as brotli would.
        size = len(zlib.compress(bytes(out), 6))
        if best is None or size < best[0]:
            best = (size, order, bytes(out))
    return best[1], best[2]


def pack_wav(data):
    """The .wav.pk bytes of a 16-bit PCM WAV file, or None when the file is anything else."""
    parsed = parse_wav(data)
    if not parsed:
        return None
    channels, bits, tag, offset, length = parsed
    if tag != 1 or bits != 16 or channels < 1 or length % (2 * channels) != 0:
        return None
    samples = list(struct.unpack_from("<%dh" % (length // 2), data, offset))
    order, residuals = pack_samples(samples, channels)
    header, trailer = data[:offset], data[offset + length:]
    return (MAGIC + struct.pack("<BBHIII", VERSION, order, channels, len(header), len(samples), len(trailer)) +
            header + trailer + residuals)


def unpack_wav(packed):
    """The WAV file a .wav.pk was made from (the page's decoder does the same; for self-checks)."""
    if packed[0:4] != MAGIC:
        raise PackError("not a packed sound")
    version, order, channels, header_length, count, trailer_length = struct.unpack_from("<BBHIII", packed, 4)
    if version != VERSION or order > MAX_ORDER or channels < 1:
        raise PackError("unknown packed sound (version %d, order %d)" % (version, order))
    pos = 4 + struct.calcsize("<BBHIII")
    header = packed[pos:pos + header_length]
    trailer = packed[pos + header_length:pos + header_length + trailer_length]
    low = pos + header_length + trailer_length
    high = low + count
    if high + count != len(packed):
        raise PackError("packed sound of the wrong length")
    values = []
    for i in range(count):
        z = packed[low + i] | (packed[high + i] << 8)
        values.append((z >> 1) ^ -(z & 1))
    for _ in range(order):
        values = accumulate(values, channels)
    samples = [((v + 0x8000) & 0xFFFF) - 0x8000 for v in values]
    return header + struct.pack("<%dh" % count, *samples) + trailer


def subset_font(source, target):
    try:
        import logging
        from fontTools import subset

        # It names every table it drops; none of them matter to the glyph atlas.
        logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    except ImportError:
        raise PackError("fontTools is missing (install Debian's python3-fonttools: scripts/web-deps does)")
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = []
    options.hinting = False
    options.notdef_outline = True
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=range(FIRST_CHAR, LAST_CHAR + 1))
    subsetter.subset(font)
    subset.save_font(font, target, options)


def stage(assets, folders, font, out):
    if os.path.isdir(out):
        shutil.rmtree(out)
    packed = copied = 0
    for folder in folders:
        root = os.path.join(assets, folder)
        if not os.path.isdir(root):
            raise PackError("no content folder %s" % root)
        for directory, _subdirs, files in os.walk(root):
            target_dir = os.path.join(out, "assets", os.path.relpath(directory, assets))
            os.makedirs(target_dir, exist_ok=True)
            for name in sorted(files):
                source = os.path.join(directory, name)
                if name.lower().endswith(".wav"):
                    with open(source, "rb") as f:
                        data = f.read()
                    result = pack_wav(data)
                    if result is not None:
                        if unpack_wav(result) != data:
                            raise PackError("%s: the packed sound does not restore the file" % source)
                        with open(os.path.join(target_dir, name + ".pk"), "wb") as f:
                            f.write(result)
                        packed += 1
                        continue
                shutil.copyfile(source, os.path.join(target_dir, name))
                copied += 1
    if font:
        os.makedirs(os.path.join(out, "font"), exist_ok=True)
        subset_font(font, os.path.join(out, "font", os.path.basename(font)))
    return packed, copied


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--assets", required=True, help="the shipped content folder")
    parser.add_argument("--folder", action="append", default=[], help="a content folder to stage (repeatable)")
    parser.add_argument("--font", help="the UI font to cut down")
    parser.add_argument("--out", required=True, help="the staging folder (emptied first)")
    parser.add_argument("--stamp", help="a file touched when done")
    args = parser.parse_args(argv)
    try:
        packed, copied = stage(args.assets, args.folder, args.font, args.out)
    except (OSError, PackError) as e:
        print("pack_content: %s" % e, file=sys.stderr)
        return 1
    print("pack_content: %d sounds packed, %d files copied into %s" % (packed, copied, args.out))
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d %d\n" % (packed, copied))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
