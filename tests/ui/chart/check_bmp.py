#!/usr/bin/env python3
"""Checks a BMP file on its own terms, independently of the code that wrote it.

usage: check_bmp.py FILE.bmp EXPECTED.png BITS MODE
MODE: exact  - every decoded pixel equals the expected one
      five   - equal in the top five bits of each channel (16-bit files)
      none   - only the headers and that the file decodes
Prints what differs and exits 1 on the first kind of fault.
"""
import struct
import sys

from PIL import Image, ImageChops


def fail(message):
    print(message)
    sys.exit(1)


def main():
    path, expected_path, bits, mode = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        fail("no BM signature")
    file_size, reserved, offset = struct.unpack_from("<IIi", data, 2)
    (info_size, width, height, planes, bpp, compression, image_size,
     _xppm, _yppm, colours_used, _important) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    expected = Image.open(expected_path).convert("RGB")
    problems = []
    if file_size != len(data):
        problems.append(f"file size field {file_size} != {len(data)}")
    if reserved != 0:
        problems.append("reserved fields not zero")
    if info_size != 40:
        problems.append(f"information header of {info_size} bytes")
    if (width, height) != expected.size:
        problems.append(f"size {width}x{height} != {expected.size}")
    if planes != 1 or bpp != bits or compression != 0:
        problems.append(f"planes {planes}, bits {bpp}, compression {compression}")
    row = (width * bpp + 31) // 32 * 4
    table = colours_used or (1 << bpp if bpp <= 8 else 0)
    if bpp > 8 and colours_used != 0:
        problems.append("colour table in a file of more than 8 bits per pixel")
    if offset != 14 + 40 + 4 * table:
        problems.append(f"pixel offset {offset} != {14 + 40 + 4 * table}")
    if image_size not in (0, row * abs(height)) or offset + row * abs(height) != len(data):
        problems.append(f"pixel data does not fill {abs(height)} rows of {row} bytes")
    if problems:
        fail("; ".join(problems))

    decoded = Image.open(path).convert("RGB")
    if mode == "none":
        return
    if mode == "five":
        decoded, expected = (im.point(lambda v: v >> 3) for im in (decoded, expected))
    box = ImageChops.difference(decoded, expected).getbbox()
    if box is not None:
        x, y = box[0], box[1]
        fail(f"pixels differ within {box}, e.g. ({x}, {y}) is {decoded.getpixel((x, y))}, "
             f"expected {expected.getpixel((x, y))}")

main()
