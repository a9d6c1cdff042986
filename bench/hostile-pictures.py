#!/usr/bin/env python3
"""Makes a corpus of hostile and unusual picture files, with ordinary ones of each format
beside them, for bench/hostile-pictures.sh.

Every file is written byte by byte here (zlib and struct only), so the corpus is the same
on every machine. Each file's name starts with its class (the part before the first "-"),
which the bench's summary groups by.

Usage: bench/hostile-pictures.py FOLDER
"""

import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

rng = random.Random(20261224)


# ---------------------------------------------------------------------------- PNG

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_header(width, height, depth=8, colour=2, interlace=0):
    return png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))


def png_rows(width, height, channels, pixel=None):
    """Filter byte 0 and the raw rows of a picture of `channels` bytes a pixel."""
    if pixel is None:
        row = bytes(rng.randrange(256) for _ in range(width * channels))
        return b"".join(b"\x00" + row for _ in range(height))
    return (b"\x00" + pixel * width) * height


def png(width, height, colour=2, depth=8, interlace=0, extra=b"", after=b"", pixels=None, compress=6):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour] * (depth // 8 or 1)
    if pixels is None:
        if interlace:
            # Adam7's passes hold as many bytes as a plain picture plus a filter byte for
            # each pass's row: zeros of the plain length with some room decode either way.
            pixels = bytes((width * channels + 1) * height + 7 * height)
        else:
            pixels = png_rows(width, height, channels)
    palette = png_chunk(b"PLTE", bytes(range(256)) * 3) if colour == 3 else b""
    return (PNG_SIGNATURE + png_header(width, height, depth, colour, interlace) + palette + extra
            + png_chunk(b"IDAT", zlib.compress(pixels, compress)) + after + png_chunk(b"IEND", b""))


def ztxt(keyword, inflated):
    return png_chunk(b"zTXt", keyword + b"\x00\x00" + zlib.compress(bytes(inflated), 9))


def itxt_compressed(inflated):
    return png_chunk(b"iTXt", b"Comment\x00\x01\x00\x00\x00" + zlib.compress(bytes(inflated), 9))


def iccp(inflated):
    return png_chunk(b"iCCP", b"profile\x00\x00" + zlib.compress(bytes(inflated), 9))


# ---------------------------------------------------------------------------- JPEG

def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


# Huffman tables of the file's own: every DC category 0..11 four bits long, every AC symbol
# a decoder knows eight bits long. Not the smallest, but valid and easy to write.
DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]


def huffman_codes(length, symbols):
    return {symbol: (code, length) for code, symbol in enumerate(symbols)}


DC_CODES = huffman_codes(4, DC_SYMBOLS)
AC_CODES = huffman_codes(8, AC_SYMBOLS)


def dht(table_class, index, length, symbols):
    counts = [0] * 16
    counts[length - 1] = len(symbols)
    return segment(0xC4, bytes([(table_class << 4) | index]) + bytes(counts) + bytes(symbols))


TABLES = (segment(0xDB, b"\x00" + bytes([4] * 64)) + dht(0, 0, 4, DC_SYMBOLS) + dht(1, 0, 8, AC_SYMBOLS))
JFIF = segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")


def sof(marker, width, height, components):
    """components: a list of (horizontal, vertical) sampling factors."""
    body = struct.pack(">BHHB", 8, height, width, len(components))
    for number, (h, v) in enumerate(components, 1):
        body += bytes([number, (h << 4) | v, 0])
    return segment(marker, body)


def sos(components, start=0, end=63, high=0, low=0):
    body = bytes([len(components)])
    for number in components:
        body += bytes([number, 0x00])
    return segment(0xDA, body + bytes([start, end, (high << 4) | low]))


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, code, length):
        for shift in range(length - 1, -1, -1):
            self.value = (self.value << 1) | ((code >> shift) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.value)
                if self.value == 0xFF:
                    self.out.append(0)
                self.value = 0
                self.count = 0

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)
        return bytes(self.out)


def magnitude(value):
    size = abs(value).bit_length()
    return size, (value if value >= 0 else value + (1 << size) - 1)


def encode_block(bits, dc_difference, coefficients):
    """coefficients: 63 AC values in zigzag order."""
    size, extra = magnitude(dc_difference)
    bits.put(*DC_CODES[size])
    bits.put(extra, size)
    run = 0
    last = max((i for i, c in enumerate(coefficients) if c), default=-1)
    for c in coefficients[:last + 1]:
        if c == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*AC_CODES[0xF0])
            run -= 16
        size, extra = magnitude(c)
        bits.put(*AC_CODES[(run << 4) | size])
        bits.put(extra, size)
        run = 0
    if last < 62:
        bits.put(*AC_CODES[0x00])


def random_block(detail):
    """A block's AC coefficients: `detail` of the low ones set, the rest zero."""
    coefficients = [0] * 63
    for i in range(detail):
        coefficients[i] = rng.choice((-1, 1)) * rng.randrange(1, 1 << rng.randrange(1, 7))
    return coefficients


def mcu_bytes(blocks_per_mcu, detail):
    """One MCU coded on its own (a restart before it resets the DC predictions)."""
    bits = Bits()
    for _ in range(blocks_per_mcu):
        encode_block(bits, rng.randrange(-200, 200), random_block(detail))
    return bits.flush()


def baseline_jpeg(width, height, chroma=True, subsampled=True, detail=20, pool=64, extra=b""):
    """A baseline JPEG of random texture: every MCU followed by a restart marker, so the
    coded MCUs can be repeated from a pool and a picture of 48 megapixels takes a second."""
    if chroma:
        components = [(2, 2) if subsampled else (1, 1), (1, 1), (1, 1)]
    else:
        components = [(1, 1)]
    mcu_side = 16 if chroma and subsampled else 8
    mcus = ((width + mcu_side - 1) // mcu_side) * ((height + mcu_side - 1) // mcu_side)
    blocks = sum(h * v for h, v in components)
    coded = [mcu_bytes(blocks, detail) for _ in range(pool)]
    parts = []
    for i in range(mcus):
        parts.append(coded[rng.randrange(pool)])
        if i + 1 < mcus:
            parts.append(bytes([0xFF, 0xD0 + i % 8]))
    return (b"\xff\xd8" + JFIF + extra + TABLES + segment(0xDD, struct.pack(">H", 1))
            + sof(0xC0, width, height, components) + sos(list(range(1, len(components) + 1)))
            + b"".join(parts) + b"\xff\xd9")


def progressive_jpeg(width, height, ac_scans=True):
    """A real progressive JPEG: the DC of every block in a first scan, then for each
    component one scan of its AC coefficients, all zero (one end-of-band run each)."""
    components = [(1, 1)] * 3
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    bits = Bits()
    for _ in range(blocks):
        for _ in range(3):
            encode_block_dc(bits, rng.randrange(-20, 20))
    data = b"\xff\xd8" + JFIF + TABLES + sof(0xC2, width, height, components) + sos([1, 2, 3], 0, 0) + bits.flush()
    if ac_scans:
        for component in (1, 2, 3):
            eob = Bits()
            for _ in range(blocks):
                eob.put(*AC_CODES[0x00])
            data += sos([component], 1, 63) + eob.flush()
    return data + b"\xff\xd9"


def encode_block_dc(bits, difference):
    size, extra = magnitude(difference)
    bits.put(*DC_CODES[size])
    bits.put(extra, size)


def scan_bomb(width, height, scans, between=b"", after_first=b"", head=b"", scan_data=b"\x00",
              restart=False, components=3):
    """A progressive JPEG of `scans` scans of almost no data: each scan is another pass of
    the decoder over every block of the declared picture."""
    dri = segment(0xDD, struct.pack(">H", 1)) if restart else b""
    numbers = list(range(1, components + 1))
    data = (b"\xff\xd8" + head + JFIF + TABLES + dri + sof(0xC2, width, height, [(1, 1)] * components)
            + sos(numbers, 0, 0, 0, 1) + scan_data + after_first)
    for i in range(scans - 1):
        data += between + sos([numbers[i % components]], 1, 63, 0, 0) + scan_data
    return data + b"\xff\xd9"


def declaring_jpeg(width, height):
    """A 16x16 baseline JPEG whose frame header claims `width` x `height`."""
    small = baseline_jpeg(16, 16, pool=4)
    at = small.index(b"\xff\xc0")
    return small[:at + 5] + struct.pack(">HH", height, width) + small[at + 9:]


# ---------------------------------------------------------------------------- GIF

def gif(width, height, screen=None, frames=1, interlaced=False, extensions=b"", lzw=None):
    screen_width, screen_height = screen or (width, height)
    out = b"GIF89a" + struct.pack("<HHBBB", screen_width, screen_height, 0xF1, 0, 0)
    out += bytes(rng.randrange(256) for _ in range(12))  # four colours
    if frames > 1:
        out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    out += extensions
    for _ in range(frames):
        if frames > 1:
            out += b"\x21\xf9\x04\x00\x02\x00\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0)
        out += lzw if lzw is not None else gif_lzw(width * height)
    return out + b"\x3b"


def gif_lzw(pixels):
    """Pixels of colour 0 coded with a minimum code size of 2: a clear code before every
    few codes keeps the code width at three bits, which is simple and valid."""
    bits = 0
    count = 0
    out = bytearray()
    codes = []
    left = pixels
    while left > 0:
        codes.append(4)  # clear
        for _ in range(min(left, 3)):
            codes.append(0)
        left -= 3
    codes.append(5)  # end
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255))
    return b"\x02" + blocks + b"\x00"


# ---------------------------------------------------------------------------- BMP

def bmp(width, height, bits=24, compression=0, pixels=None, palette_count=None, header_size=40):
    colours = palette_count if palette_count is not None else (1 << bits if bits <= 8 else 0)
    palette = bytes(rng.randrange(256) for _ in range(4 * min(colours, 256)))
    if pixels is None:
        stride = ((abs(width) * bits + 31) // 32) * 4
        pixels = bytes(rng.randrange(256) for _ in range(stride * abs(height)))
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       colours, 0)
    # A header that claims more than a few bytes is not padded out to its claim.
    info += bytes(max(0, min(header_size, 124) - 40))
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def rle8_bomb(width, height):
    """RLE8 pixels that end the picture at once: the decoder still makes the whole canvas."""
    return bmp(width, height, 8, 1, pixels=b"\x00\x01")


def rle4_bomb(width, height):
    return bmp(width, height, 4, 2, pixels=b"\x00\x01")


def rle8_runs(width, height):
    """Every row filled by runs of 255 pixels: small on disk, every pixel written."""
    row = b"\xff\x07" * (width // 255) + bytes([width % 255 or 1, 3]) + b"\x00\x00"
    return bmp(width, height, 8, 1, pixels=row * height + b"\x00\x01")


# ---------------------------------------------------------------------------- icons

def icon(entries, kind=1, declared=None):
    """entries: a list of (width, height, bytes); kind 1 is an icon, 2 a cursor."""
    out = struct.pack("<HHH", 0, kind, declared if declared is not None else len(entries))
    offset = 6 + 16 * len(entries)
    for width, height, data in entries:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1 if kind == 1 else 2,
                           32 if kind == 1 else 2, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in entries)


def icon_bmp(side, bits=32):
    """An icon's BMP entry: the header without its file header, the height doubled for
    the mask that follows the colours."""
    stride = side * bits // 8
    colours = bytes(rng.randrange(256) for _ in range(stride * side))
    mask = bytes(((side + 31) // 32) * 4 * side)
    return struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, bits, 0, len(colours) + len(mask), 0, 0, 0, 0) + colours + mask


# ---------------------------------------------------------------------------- WebP

def riff(chunks):
    body = b"WEBP" + chunks
    return b"RIFF" + struct.pack("<I", len(body)) + body


def webp_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\x00" if len(data) % 2 else b"")


class LsbBits:
    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, value, length):
        self.value |= value << self.count
        self.count += length

    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8, "little")


def vp8l(width, height, argb=(255, 40, 120, 200)):
    """A lossless bitstream of one colour: five prefix codes of a single symbol each, so
    every pixel costs no bit at all and any declared size fits in a few bytes."""
    bits = LsbBits()
    bits.put(0x2F, 8)
    bits.put(width - 1, 14)
    bits.put(height - 1, 14)
    bits.put(1, 1)  # alpha is used
    bits.put(0, 3)  # version
    bits.put(0, 1)  # no transform
    bits.put(0, 1)  # no colour cache
    bits.put(0, 1)  # no meta prefix codes
    alpha, red, green, blue = argb
    for symbol in (green, red, blue, alpha, 0):
        bits.put(1, 1)  # simple code
        bits.put(0, 1)  # one symbol
        bits.put(1, 1)  # of eight bits
        bits.put(symbol, 8)
    return bits.bytes()


def webp_lossless(width, height):
    return riff(webp_chunk(b"VP8L", vp8l(width, height)))


def vp8x(canvas_width, canvas_height, flags):
    return webp_chunk(b"VP8X", bytes([flags, 0, 0, 0]) + (canvas_width - 1).to_bytes(3, "little")
                      + (canvas_height - 1).to_bytes(3, "little"))


def animated_webp(canvas_width, canvas_height, frames, frame_side=16):
    chunks = vp8x(canvas_width, canvas_height, 0x12) + webp_chunk(b"ANIM", b"\x00\x00\x00\x00\x00\x00")
    for _ in range(frames):
        frame = ((0).to_bytes(3, "little") * 2 + (frame_side - 1).to_bytes(3, "little") * 2
                 + (100).to_bytes(3, "little") + b"\x00")
        chunks += webp_chunk(b"ANMF", frame + webp_chunk(b"VP8L", vp8l(frame_side, frame_side)))
    return riff(chunks)


# ---------------------------------------------------------------------------- TIFF

def tiff(width, height, strips=1, compression=1, data=None, samples=3, extra_entries=(), next_ifd=0,
         rows_per_strip=None, big_endian=False):
    """A baseline TIFF: 8 bits a sample, RGB (or grey), its pixels cut into `strips`."""
    e = ">" if big_endian else "<"
    if data is None:
        data = bytes(rng.randrange(256) for _ in range(width * height * samples))
    if rows_per_strip is None:
        rows_per_strip = max(1, (height + strips - 1) // strips)
    head = (b"MM" if big_endian else b"II") + struct.pack(e + "HI", 42, 8)
    pixels_at = 8
    counts = [len(data) // strips] * strips
    counts[-1] += len(data) - sum(counts)
    offsets = []
    at = pixels_at
    for count in counts:
        offsets.append(at)
        at += count
    body = data
    arrays_at = 8 + len(body)
    arrays = b""
    entries = []

    def array(tag, values):
        nonlocal arrays
        if len(values) == 1:
            entries.append((tag, 4, 1, values[0]))
        else:
            entries.append((tag, 4, len(values), arrays_at + len(arrays)))
            arrays += struct.pack(e + "%dI" % len(values), *values)

    bits = [8] * samples
    entries.append((256, 4, 1, width))
    entries.append((257, 4, 1, height))
    if samples == 1:
        entries.append((258, 3, 1, 8))
    else:
        entries.append((258, 3, samples, arrays_at + len(arrays)))
        arrays += struct.pack(e + "%dH" % samples, *bits) + (b"\x00\x00" if samples % 2 else b"")
    entries.append((259, 3, 1, compression))
    entries.append((262, 3, 1, 2 if samples >= 3 else 1))
    array(273, offsets)
    entries.append((277, 3, 1, samples))
    entries.append((278, 4, 1, rows_per_strip))
    array(279, counts)
    entries.extend(extra_entries)
    entries.sort()
    ifd_at = arrays_at + len(arrays)
    if ifd_at % 2:
        arrays += b"\x00"
        ifd_at += 1
    ifd = struct.pack(e + "H", len(entries))
    for tag, kind, count, value in entries:
        if kind == 3 and count == 1:
            ifd += struct.pack(e + "HHIHH", tag, kind, count, value, 0)
        else:
            ifd += struct.pack(e + "HHII", tag, kind, count, value)
    ifd += struct.pack(e + "I", ifd_at if next_ifd == "self" else next_ifd)
    head = head[:4] + struct.pack(e + "I", ifd_at)
    return head + body + arrays + ifd


# ---------------------------------------------------------------------------- the corpus

def corpus():
    """(name, bytes or a callable giving them, or a special kind) for every file."""
    files = []

    def add(name, content):
        files.append((name, content))

    # Ordinary pictures of every format, under every extension the dialogs offer.
    ordinary_jpeg = baseline_jpeg(640, 480)
    add("ordinary-photo.jpg", ordinary_jpeg)
    add("ordinary-photo.jpeg", baseline_jpeg(800, 600, subsampled=False))
    add("ordinary-photo.jfif", baseline_jpeg(320, 240))
    add("ordinary-photo.jpe", baseline_jpeg(320, 200, chroma=False))
    add("ordinary-grey.jpg", baseline_jpeg(1024, 768, chroma=False))
    add("ordinary-progressive.jpg", progressive_jpeg(640, 480))
    add("ordinary-screenshot.png", png(1920, 1080, colour=2, pixels=png_rows(1920, 1, 3) * 1080))
    add("ordinary-rgba.png", png(256, 256, colour=6))
    add("ordinary-palette.png", png(300, 200, colour=3))
    add("ordinary-grey16.png", png(200, 100, colour=0, depth=16))
    add("ordinary-interlaced.png", png(64, 64, colour=2, interlace=1))
    add("ordinary-text.png", png(64, 64, extra=png_chunk(b"tEXt", b"Comment\x00made here")
                                 + ztxt(b"Comment", b"x" * 2000)))
    add("ordinary-still.gif", gif(320, 240))
    add("ordinary-animated.gif", gif(64, 64, frames=5))
    add("ordinary-interlaced.gif", gif(100, 100, interlaced=True))
    add("ordinary-24bit.bmp", bmp(200, 150, 24))
    add("ordinary-32bit.bmp", bmp(64, 64, 32))
    add("ordinary-palette.bmp", bmp(64, 48, 8))
    add("ordinary-mono.bmp", bmp(64, 64, 1))
    add("ordinary-top-down.bmp", bmp(64, -64, 24))
    add("ordinary-rle8.bmp", rle8_runs(300, 200))
    add("ordinary-icon.ico", icon([(32, 32, icon_bmp(32)), (16, 16, icon_bmp(16))]))
    add("ordinary-png-icon.ico", icon([(0, 0, png(256, 256, colour=6))]))
    add("ordinary-cursor.cur", icon([(32, 32, icon_bmp(32))], kind=2))
    add("ordinary-lossless.webp", webp_lossless(640, 480))
    add("ordinary-animated.webp", animated_webp(64, 64, 4))
    add("ordinary-rgb.tiff", tiff(200, 150))
    add("ordinary-strips.tif", tiff(300, 200, strips=20))
    add("ordinary-grey.tif", tiff(128, 128, samples=1))
    add("ordinary-big-endian.tiff", tiff(100, 80, big_endian=True))
    add("ordinary-deflate.tiff", tiff(640, 480, compression=8, data=zlib.compress(bytes(640 * 480 * 3)),
                                      rows_per_strip=480))

    # The encodings this file cannot write by hand (lossy WebP, LZW and JPEG inside TIFF, a
    # libjpeg progressive file), by Debian's ImageMagick when it is there.
    for name, options, kind in (
            ("ordinary-lossy.webp", ["-quality", "80"], "webp"),
            ("ordinary-lossy-alpha.webp", ["-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel",
                                           "-quality", "75"], "webp"),
            ("ordinary-lzw.tif", ["-compress", "LZW"], "tiff"),
            ("ordinary-jpeg-inside.tif", ["-compress", "JPEG"], "tiff"),
            ("ordinary-libjpeg-progressive.jpg", ["-interlace", "Plane", "-quality", "85"], "jpeg"),
            ("ordinary-libjpeg-420.jpg", ["-sampling-factor", "2x2", "-quality", "90"], "jpeg")):
        made = imagemagick(options, kind)
        if made:
            add(name, made)

    # A camera's photo: 8000x6000, about 50 MB.
    add("camera-8000x6000.jpg", lambda: baseline_jpeg(8000, 6000, detail=30, pool=256))

    # Progressive JPEG scan bombs and the tricks that hid them from a walk of the file.
    add("scanbomb-plain.jpg", scan_bomb(8192, 6144, 2010))
    add("scanbomb-small-canvas.jpg", scan_bomb(1024, 768, 2000))
    add("scanbomb-empty-comment.jpg", scan_bomb(8192, 6144, 2010, after_first=b"\xff\xfe\x00\x00"))
    add("scanbomb-comment-length-one.jpg", scan_bomb(8192, 6144, 2010, after_first=b"\xff\xfe\x00\x01"))
    add("scanbomb-stray-byte.jpg", scan_bomb(8192, 6144, 2010, head=b"\x00"))
    add("scanbomb-fill-bytes.jpg", scan_bomb(8192, 6144, 2010, between=b"\xff\xff\xff"))
    add("scanbomb-rst-markers.jpg", scan_bomb(8192, 6144, 2010, restart=True,
                                              scan_data=b"".join(bytes([0xFF, 0xD0 + i]) for i in range(8))))
    add("scanbomb-rst7-between.jpg", scan_bomb(8192, 6144, 2010, between=b"\xff\xd7"))
    add("scanbomb-rst-no-interval.jpg", scan_bomb(8192, 6144, 2010, scan_data=b"\x00\xff\xd0\x00\xff\xd7"))
    add("scanbomb-tables-between.jpg", scan_bomb(4096, 4096, 1500, between=dht(1, 0, 8, AC_SYMBOLS)))
    add("scanbomb-app-between.jpg", scan_bomb(8192, 6144, 2010, between=segment(0xE1, b"Exif\x00\x00")))
    add("scanbomb-grey.jpg", scan_bomb(8192, 6144, 3000, components=1))
    add("scanbomb-cmyk.jpg", scan_bomb(8192, 6144, 2010, components=4))
    add("scanbomb-33-scans.jpg", scan_bomb(8192, 6144, 33))
    add("scanbomb-32-scans.jpg", scan_bomb(8192, 6144, 32))
    add("scanbomb-after-eoi.jpg", progressive_jpeg(64, 64) + scan_bomb(8192, 6144, 2010)[2:])
    add("scanbomb-dnl.jpg", scan_bomb(8192, 6144, 2010, after_first=b"\xff\xdc\x00\x04\x18\x00"))
    add("scanbomb-refinement.jpg", (lambda base: base)(
        b"\xff\xd8" + JFIF + TABLES + sof(0xC2, 8192, 6144, [(1, 1)] * 3) + sos([1, 2, 3], 0, 0, 0, 13)
        + b"\x00" + b"".join(sos([1 + i % 3], 0, 0, 13 - (i % 13), 12 - (i % 13)) + b"\x00"
                             for i in range(2000)) + b"\xff\xd9"))

    # Sequential JPEGs that cost more than their size.
    add("jpeg-one-of-three-components.jpg",
        b"\xff\xd8" + JFIF + TABLES + sof(0xC0, 8192, 6144, [(1, 1)] * 3) + sos([1]) + b"\x00" * 64 + b"\xff\xd9")
    add("jpeg-three-scans.jpg", b"\xff\xd8" + JFIF + TABLES + sof(0xC0, 8192, 6144, [(1, 1)] * 3)
        + sos([1]) + b"\x00" + sos([2]) + b"\x00" + sos([3]) + b"\x00" + b"\xff\xd9")
    add("jpeg-declaring-8192x6144.jpg", declaring_jpeg(8192, 6144))
    add("jpeg-declaring-8193x6144.jpg", declaring_jpeg(8193, 6144))
    add("jpeg-declaring-65535x65535.jpg", declaring_jpeg(65535, 65535))
    add("jpeg-declaring-0x0.jpg", declaring_jpeg(0, 0))
    add("jpeg-declaring-1x65535.jpg", declaring_jpeg(1, 65535))
    add("jpeg-400000-comments.jpg", lambda: b"\xff\xd8" + b"\xff\xfe\x00\x02" * 400_000 + baseline_jpeg(64, 64)[2:])
    add("jpeg-comments-of-64k.jpg", lambda: b"\xff\xd8" + segment(0xFE, b"c" * 65533) * 1500
        + baseline_jpeg(64, 64)[2:])
    add("jpeg-icc-200-chunks.jpg", lambda: b"\xff\xd8" + b"".join(
        segment(0xE2, b"ICC_PROFILE\x00" + bytes([i + 1, 200]) + bytes(65000)) for i in range(200))
        + baseline_jpeg(64, 64)[2:])
    add("jpeg-exif-rotated-huge.jpg", declaring_jpeg(8192, 6144)[:2] + segment(
        0xE1, b"Exif\x00\x00II*\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00")
        + declaring_jpeg(8192, 6144)[2:])
    add("jpeg-exif-loop.jpg", ordinary_jpeg[:2] + segment(
        0xE1, b"Exif\x00\x00II*\x00\x08\x00\x00\x00\x01\x00\x69\x87\x04\x00\x01\x00\x00\x00\x08\x00\x00\x00\x08\x00\x00\x00")
        + ordinary_jpeg[2:])
    add("jpeg-arithmetic.jpg", ordinary_jpeg.replace(b"\xff\xc0", b"\xff\xc9", 1))
    add("jpeg-lossless.jpg", ordinary_jpeg.replace(b"\xff\xc0", b"\xff\xc3", 1))
    add("jpeg-12-bit.jpg", ordinary_jpeg.replace(b"\xff\xc0\x00\x11\x08", b"\xff\xc0\x00\x11\x0c", 1))
    add("jpeg-no-tables.jpg", b"\xff\xd8" + sof(0xC0, 640, 480, [(1, 1)]) + sos([1]) + b"\x00" * 100 + b"\xff\xd9")
    add("jpeg-sampling-4x4.jpg", b"\xff\xd8" + JFIF + TABLES + sof(0xC0, 8192, 6144, [(4, 4), (1, 1), (1, 1)])
        + sos([1, 2, 3]) + b"\x00" + b"\xff\xd9")
    add("jpeg-255-components.jpg", b"\xff\xd8" + JFIF + TABLES + sof(0xC2, 2048, 2048, [(1, 1)] * 255)
        + sos([1]) + b"\x00" + b"\xff\xd9")

    # PNGs whose metadata or pieces cost the decoder.
    add("pngtext-200-ztxt-of-8mb.png", lambda: png(64, 64, extra=ztxt(b"Comment", 8_000_000) * 200))
    add("pngtext-after-pixels.png", lambda: png(64, 64, after=ztxt(b"Comment", 8_000_000) * 200))
    add("pngtext-itxt-compressed.png", lambda: png(64, 64, extra=itxt_compressed(8_000_000) * 100))
    add("pngtext-iccp-64mb.png", lambda: png(64, 64, extra=iccp(64_000_000)))
    add("pngtext-one-ztxt-of-200mb.png", lambda: png(64, 64, extra=ztxt(b"Comment", 200_000_000)))
    add("pngpieces-1750000-tiny-ztxt.png", lambda: png(16, 16, extra=ztxt(b"k", 1) * 1_750_000))
    add("pngpieces-400000-empty-text.png", lambda: png(16, 16, extra=png_chunk(b"tEXt", b"k\x00") * 400_000))
    add("pngpieces-3000000-idat.png", lambda: pieces_png(3_000_000))
    add("pngpieces-2000000-unknown-chunks.png", lambda: png(16, 16, extra=png_chunk(b"vpAg", b"") * 2_000_000))
    add("pngbomb-interlaced-7000x7000.png", lambda: png(7000, 7000, colour=0, interlace=1, compress=9))
    add("pngbomb-interlaced-rgba-4000x4000.png", lambda: png(4000, 4000, colour=6, interlace=1, compress=9))
    add("pngbomb-8192x6144-zeros.png", lambda: png(8192, 6144, colour=2, pixels=bytes(8192 * 3 + 1) * 6144, compress=9))
    add("pngbomb-16bit-rgba-6000x6000.png", lambda: png(6000, 6000, colour=6, depth=16,
                                                        pixels=bytes(6000 * 8 + 1) * 6000, compress=9))
    add("pngbomb-declaring-100000x100000.png", PNG_SIGNATURE + png_header(100000, 100000)
        + png_chunk(b"IDAT", zlib.compress(bytes(1000))) + png_chunk(b"IEND", b""))
    add("pngbomb-declaring-2147483647x1.png", PNG_SIGNATURE + png_header(2147483647, 1)
        + png_chunk(b"IDAT", zlib.compress(bytes(1000))) + png_chunk(b"IEND", b""))
    add("pngbomb-sides-overflow.png", PNG_SIGNATURE + png_header(0x7FFFFFFF, 0x7FFFFFFF)
        + png_chunk(b"IDAT", zlib.compress(bytes(1000))) + png_chunk(b"IEND", b""))
    add("pngbomb-apng-huge-frames.png", PNG_SIGNATURE + png_header(16, 16)
        + png_chunk(b"acTL", struct.pack(">II", 0x7FFFFFFF, 0))
        + png_chunk(b"fcTL", struct.pack(">IIIIIHHBB", 0, 16, 16, 0, 0, 1, 1, 0, 0))
        + png_chunk(b"IDAT", zlib.compress(png_rows(16, 16, 3))) + png_chunk(b"IEND", b""))
    add("png-width-zero.png", PNG_SIGNATURE + png_header(0, 16) + png_chunk(b"IDAT", zlib.compress(b"\x00" * 16))
        + png_chunk(b"IEND", b""))
    add("png-bad-crc.png", png(64, 64)[:-5] + b"\x00\x00\x00\x00" + png(64, 64)[-1:])
    add("png-no-iend.png", png(64, 64)[:-12])
    add("png-data-after-iend.png", png(64, 64) + rng.randbytes(100_000))
    add("png-bad-colour-type.png", PNG_SIGNATURE + png_header(16, 16, 8, 7) + png_chunk(b"IDAT", zlib.compress(bytes(300)))
        + png_chunk(b"IEND", b""))
    add("png-chunk-length-huge.png", PNG_SIGNATURE + png_header(16, 16) + struct.pack(">I", 0x7FFFFFFF) + b"zTXt"
        + b"k\x00\x00" + zlib.compress(bytes(100_000)))
    add("png-idat-bomb-small-picture.png", lambda: PNG_SIGNATURE + png_header(16, 16)
        + png_chunk(b"IDAT", zlib.compress(bytes(300_000_000), 9)) + png_chunk(b"IEND", b""))

    # GIFs.
    add("gif-screen-7000x7000.gif", gif(1, 1, screen=(7000, 7000)))
    add("gif-screen-65535x65535.gif", gif(1, 1, screen=(65535, 65535)))
    add("gif-frame-8000x6000.gif", lambda: gif(8000, 6000))
    add("gif-frame-outside-screen.gif", gif(100, 100, screen=(10, 10)))
    add("gif-100000-frames.gif", lambda: gif(1, 1, frames=100_000))
    add("gif-frame-empty-data.gif", gif(8000, 6000, lzw=b"\x02\x00"))
    add("gif-comment-1m-blocks.gif", lambda: gif(16, 16, extensions=b"\x21\xfe" + b"\x01c" * 1_000_000 + b"\x00"))
    add("gif-code-size-12.gif", gif(16, 16, lzw=b"\x0c\x02\xff\xff\x00"))
    add("gif-no-trailer.gif", gif(64, 64)[:-1])

    # BMPs.
    add("bmprle-rle8-8000x6000.bmp", rle8_bomb(8000, 6000))
    add("bmprle-rle4-8000x6000.bmp", rle4_bomb(8000, 6000))
    add("bmprle-rle8-30000x30000.bmp", rle8_bomb(30000, 30000))
    add("bmprle-rle8-runs-8000x6000.bmp", lambda: rle8_runs(8000, 6000))
    add("bmprle-bad-runs.bmp", bmp(64, 64, 8, 1, pixels=b"\x00\x02\xff\xff" * 1000 + b"\x00\x01"))
    add("bmp-declaring-30000x30000.bmp", bmp(30000, 30000, 24, pixels=rng.randbytes(1000)))
    add("bmp-declaring-negative-width.bmp", bmp(-64, 64, 24, pixels=rng.randbytes(64 * 64 * 3)))
    add("bmp-height-min-int.bmp", bmp(16, -2147483648, 24, pixels=rng.randbytes(1000)))
    add("bmp-palette-of-4-billion.bmp", bmp(16, 16, 8, palette_count=0xFFFFFFFF, pixels=bytes(256)))
    add("bmp-bitfields.bmp", bmp(64, 64, 32, compression=3, pixels=rng.randbytes(64 * 64 * 4)))
    add("bmp-huge-header.bmp", bmp(16, 16, 24, header_size=0x7FFFFFFF, pixels=rng.randbytes(768)))
    add("bmp-os2-header.bmp", b"BM" + struct.pack("<IHHI", 26 + 48, 0, 0, 26) + struct.pack("<IHHHH", 12, 4, 4, 1, 24)
        + rng.randbytes(48))

    # Icons and cursors.
    add("icontext-40-ztxt-of-8mb.ico", lambda: icon([(0, 0, png(64, 64, extra=ztxt(b"Comment", 8_000_000) * 40))]))
    add("icontext-386kb.ico", lambda: icon([(0, 0, png(64, 64, extra=ztxt(b"Comment", 8_000_000) * 20))]))
    add("icontext-1500kb.ico", lambda: icon([(0, 0, png(64, 64, extra=ztxt(b"Comment", 8_000_000) * 80))]))
    add("icontext-named.jpg", lambda: icon([(0, 0, png(64, 64, extra=ztxt(b"Comment", 8_000_000) * 40))]))
    add("icontext-named.png", lambda: icon([(0, 0, png(64, 64, extra=ztxt(b"Comment", 8_000_000) * 40))]))
    add("icontext-second-entry.ico", lambda: icon([(16, 16, icon_bmp(16)),
                                                   (0, 0, png(64, 64, extra=ztxt(b"Comment", 8_000_000) * 40))]))
    add("icontext-cursor.cur", lambda: icon([(0, 0, png(64, 64, extra=ztxt(b"Comment", 8_000_000) * 40))], kind=2))
    add("icontext-iccp.ico", lambda: icon([(0, 0, png(64, 64, extra=iccp(64_000_000)))]))
    add("iconbomb-interlaced-png.ico", lambda: icon([(0, 0, png(7000, 7000, colour=0, interlace=1, compress=9))]))
    add("iconbomb-png-8192x6144.ico", lambda: icon([(0, 0, png(8192, 6144, colour=2, pixels=bytes(8192 * 3 + 1) * 6144,
                                                               compress=9))]))
    add("iconbomb-png-declaring-huge.ico", icon([(0, 0, PNG_SIGNATURE + png_header(100000, 100000)
                                                  + png_chunk(b"IDAT", zlib.compress(bytes(100))) + png_chunk(b"IEND", b""))]))
    add("iconbomb-many-ztxt-pieces.ico", lambda: icon([(0, 0, png(16, 16, extra=ztxt(b"k", 1) * 500_000))]))
    add("iconbomb-bmp-entry-huge.ico", icon([(0, 0, struct.pack("<IiiHHIIiiII", 40, 30000, 60000, 1, 32, 0, 0, 0, 0, 0, 0)
                                              + bytes(100))]))
    add("icon-nested-icon.ico", icon([(32, 32, icon([(32, 32, icon_bmp(32))]))]))
    add("icon-nested-deep.ico", (lambda: nest(icon([(16, 16, icon_bmp(16))]), 50))())
    add("icon-65535-entries.ico", icon([(16, 16, icon_bmp(16))], declared=65535))
    add("icon-65535-real-entries.ico", lambda: icon([(16, 16, icon_bmp(16))] * 65535))
    add("icon-entry-beyond-file.ico", struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32,
                                                                                 0x7FFFFFFF, 0x7FFFFFF0))
    add("icon-zero-entries.ico", struct.pack("<HHH", 0, 1, 0))
    add("icon-jpeg-entry.ico", icon([(0, 0, ordinary_jpeg)]))
    add("icon-webp-entry.ico", icon([(0, 0, webp_lossless(16000, 16000))]))
    add("icon-png-larger-than-directory.ico", icon([(16, 16, png(4000, 4000, colour=2, pixels=bytes(12001) * 4000,
                                                                  compress=9))]))
    add("cursor-ordinary-png.cur", icon([(0, 0, png(48, 48, colour=6))], kind=2))
    add("cursor-many-entries.cur", icon([(32, 32, icon_bmp(32))] * 300, kind=2))
    add("cursor-interlaced-bomb.cur", lambda: icon([(0, 0, png(7000, 7000, colour=0, interlace=1, compress=9))], kind=2))

    # WebPs.
    add("webpcanvas-animated-8000x6000.webp", animated_webp(8000, 6000, 1))
    add("webpcanvas-animated-16383x16383.webp", animated_webp(16383, 16383, 2))
    add("webpcanvas-animated-8000x6000-500-frames.webp", animated_webp(8000, 6000, 500))
    add("webpcanvas-frame-outside.webp", riff(vp8x(100, 100, 0x12) + webp_chunk(b"ANIM", bytes(6)) + webp_chunk(
        b"ANMF", (9000 // 2).to_bytes(3, "little") * 2 + (15).to_bytes(3, "little") * 2 + bytes(4)
        + webp_chunk(b"VP8L", vp8l(16, 16)))))
    add("webpbomb-lossless-16384x16384.webp", webp_lossless(16384, 16384))
    add("webpbomb-lossless-8192x6144.webp", webp_lossless(8192, 6144))
    add("webpbomb-still-canvas-16383x16383.webp", riff(vp8x(16383, 16383, 0x10) + webp_chunk(b"VP8L", vp8l(16, 16))))
    add("webp-truncated.webp", webp_lossless(640, 480)[:20])
    add("webp-riff-size-huge.webp", b"RIFF\xff\xff\xff\x7fWEBP" + webp_chunk(b"VP8L", vp8l(64, 64)))
    add("webp-chunk-size-huge.webp", riff(b"VP8L\xff\xff\xff\x7f" + vp8l(64, 64)))
    add("webp-vp8-garbage.webp", riff(webp_chunk(b"VP8 ", b"\x00\x00\x00\x9d\x01\x2a\xff\x3f\xff\x3f" + rng.randbytes(5000))))
    add("webp-exif-iccp-huge.webp", lambda: riff(vp8x(64, 64, 0x2C) + webp_chunk(b"ICCP", bytes(20_000_000))
                                                  + webp_chunk(b"VP8L", vp8l(64, 64))
                                                  + webp_chunk(b"EXIF", bytes(20_000_000))))

    # TIFFs.
    add("tiffpieces-5000000-strips.tif", lambda: tiff(1, 5_000_000, strips=5_000_000, samples=1,
                                                      data=bytes(5_000_000)))
    add("tiffpieces-1000000-strips-rgb.tif", lambda: tiff(1000, 1000, strips=1_000_000, rows_per_strip=1,
                                                          data=bytes(3_000_000)))
    add("tiffbomb-deflate-8192x6144.tif", lambda: tiff(8192, 6144, compression=8,
                                                       data=zlib.compress(bytes(8192 * 6144 * 3), 9), rows_per_strip=6144))
    add("tiffbomb-declaring-65535x65535.tif", tiff(65535, 65535, compression=8, data=zlib.compress(bytes(10000)),
                                                   rows_per_strip=65535))
    add("tiffbomb-declaring-8000x6000-uncompressed.tif", tiff(8000, 6000, data=bytes(60_000), rows_per_strip=6000))
    add("tiffbomb-packbits-8000x6000.tif", lambda: tiff(8000, 6000, compression=32773,
                                                        data=b"\x81\x00" * (8000 * 6000 * 3 // 128), rows_per_strip=6000))
    add("tiff-ifd-loop.tif", tiff(64, 64, next_ifd="self"))
    add("tiff-many-pages.tif", lambda: many_page_tiff(2000))
    add("tiff-tile-huge.tif", tiff(64, 64, extra_entries=((322, 4, 1, 0x40000000), (323, 4, 1, 0x40000000))))
    add("tiff-bits-per-sample-64.tif", tiff(64, 64, samples=1, extra_entries=()).replace(
        struct.pack("<HHIHH", 258, 3, 1, 8, 0), struct.pack("<HHIHH", 258, 3, 1, 64, 0)))
    add("tiff-bigtiff-header.tif", b"II+\x00\x08\x00\x00\x00" + struct.pack("<Q", 16) + rng.randbytes(2000))
    add("tiff-jpeg-compression-garbage.tif", tiff(8000, 6000, compression=7, data=rng.randbytes(3000), rows_per_strip=6000))

    # Files cut short: each ordinary format at a few lengths.
    for label, whole in (("jpeg", ordinary_jpeg), ("png", png(640, 480)), ("gif", gif(320, 240)),
                         ("bmp", bmp(200, 150)), ("ico", icon([(32, 32, icon_bmp(32))])),
                         ("webp", animated_webp(64, 64, 4)), ("tiff", tiff(200, 150))):
        extension = {"jpeg": "jpg", "tiff": "tif"}.get(label, label)
        for fraction in (2, 10):
            add("truncated-%s-%d-percent.%s" % (label, 100 // fraction, extension), whole[:len(whole) // fraction])
    add("truncated-camera-half.jpg", lambda: baseline_jpeg(8000, 6000, detail=40, pool=64)[:20_000_000])
    add("truncated-header-only.png", PNG_SIGNATURE + png_header(640, 480))
    add("truncated-jpeg-start-only.jpg", b"\xff\xd8")

    # Names that lie about the content.
    add("wrongname-png-as.jpg", png(64, 64))
    add("wrongname-jpeg-as.png", ordinary_jpeg)
    add("wrongname-gif-as.bmp", gif(64, 64))
    add("wrongname-webp-as.jpg", webp_lossless(64, 64))
    add("wrongname-tiff-as.png", tiff(64, 64))
    add("wrongname-bmp-as.gif", bmp(64, 64))
    add("wrongname-no-extension", ordinary_jpeg)
    add("wrongname-cursor-as.ico", icon([(32, 32, icon_bmp(32))], kind=2))

    # Not pictures at all.
    for extension in ("jpg", "png", "gif", "bmp", "ico", "webp", "tif"):
        add("empty-zero-bytes.%s" % extension, b"")
    add("notpicture-svg.png", b'<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64"/></svg>')
    add("notpicture-svg-huge.svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>')
    add("notpicture-text.jpg", b"this is not a picture\n" * 100)
    add("notpicture-random.png", rng.randbytes(100_000))
    add("notpicture-pdf.jpg", b"%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n")
    add("notpicture-ppm.jpg", b"P6\n30000 30000\n255\n" + rng.randbytes(1000))
    add("notpicture-xpm.png", b'/* XPM */\nstatic char *x[] = {"30000 30000 1 1", "a c #000000"};\n')
    add("notpicture-program.jpg", lambda: open("/bin/true", "rb").read())
    add("notpicture-only-magic.gif", b"GIF89a")

    # Sizes: declared or real.
    add("size-sparse-129mb.jpg", ("sparse", declaring_jpeg(640, 480), 129 * 1024 * 1024))
    add("size-sparse-127mb.jpg", ("sparse", baseline_jpeg(64, 64), 127 * 1024 * 1024))
    add("size-sparse-2gb.png", ("sparse", png(64, 64), 2 * 1024 * 1024 * 1024))

    # Not regular files.
    add("special-fifo.jpg", ("fifo",))
    add("special-folder.png", ("folder",))
    add("special-link-to-zero.jpg", ("symlink", "/dev/zero"))
    add("special-link-to-photo.jpg", ("symlink", "ordinary-photo.jpg"))
    add("special-unreadable.jpg", ("unreadable", ordinary_jpeg))
    return files


def imagemagick(options, kind):
    """An 800x600 swirl of colours encoded by ImageMagick, or None without it."""
    program = shutil.which("convert-im6.q16") or shutil.which("convert")
    if not program:
        return None
    made = subprocess.run([program, "-size", "800x600", "gradient:navy-orange", "-swirl", "200"] + options
                          + [kind + ":-"], capture_output=True)
    return made.stdout if made.returncode == 0 and made.stdout else None


def pieces_png(count):
    """A 16x16 picture whose compressed pixels are cut into `count` IDAT chunks."""
    compressed = zlib.compress(png_rows(16, 16, 3, b"\x10\x20\x30"), 0)
    compressed += b""  # nothing after the stream; the empty chunks come first
    empty = png_chunk(b"IDAT", b"")
    return (PNG_SIGNATURE + png_header(16, 16) + empty * (count - 1) + png_chunk(b"IDAT", compressed)
            + png_chunk(b"IEND", b""))


def nest(inner, depth):
    for _ in range(depth):
        inner = icon([(16, 16, inner)])
    return inner


def many_page_tiff(pages):
    """`pages` IFDs of one 16x16 grey picture each, chained."""
    pixels = bytes(256)
    out = bytearray(b"II*\x00\x08\x00\x00\x00")
    for page in range(pages):
        here = len(out)
        entries = [(256, 4, 1, 16), (257, 4, 1, 16), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
                   (273, 4, 1, 0), (277, 3, 1, 1), (278, 4, 1, 16), (279, 4, 1, 256)]
        ifd_size = 2 + 12 * len(entries) + 4
        pixels_at = here + ifd_size
        next_at = pixels_at + 256 if page + 1 < pages else 0
        out += struct.pack("<H", len(entries))
        for tag, kind, count, value in entries:
            if tag == 273:
                value = pixels_at
            if kind == 3:
                out += struct.pack("<HHIHH", tag, kind, count, value, 0)
            else:
                out += struct.pack("<HHII", tag, kind, count, value)
        out += struct.pack("<I", next_at) + pixels
    return bytes(out)


def write(folder, name, content):
    path = os.path.join(folder, name)
    if os.path.isdir(path) and not os.path.islink(path):
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)
    if callable(content):
        content = content()
    if isinstance(content, tuple):
        kind = content[0]
        if kind == "sparse":
            with open(path, "wb") as out:
                out.write(content[1])
                out.truncate(content[2])
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "folder":
            os.mkdir(path)
        elif kind == "symlink":
            os.symlink(content[1], path)
        elif kind == "unreadable":
            with open(path, "wb") as out:
                out.write(content[1])
            os.chmod(path, 0)
        return
    with open(path, "wb") as out:
        out.write(content)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = corpus()
    for name, content in files:
        write(folder, name, content)
    print("%d files in %s" % (len(files), folder))


if __name__ == "__main__":
    main()
