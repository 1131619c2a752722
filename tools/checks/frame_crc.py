#!/usr/bin/python3
"""Checks recorder request frames against an independent CRC-16/XMODEM (python3-crcmod).

Usage: frame_crc.py FILE COUNT
FILE holds one frame a line in hex: node, length byte n + 5, command, n data bytes, the CRC of
bytes 0..n+2 (high byte first) and the 8-bit sum of bytes 0..n+4. Exits 0 when all COUNT frames
check out, 1 with the first bad frame otherwise.
"""
import sys

import crcmod.predefined


def main():
    path, expected = sys.argv[1], int(sys.argv[2])
    crc16 = crcmod.predefined.mkCrcFun("xmodem")
    count = 0
    with open(path) as f:
        for line_no, line in enumerate(f, 1):
            frame = bytes.fromhex(line.strip())
            n = len(frame) - 6
            problems = []
            if n < 0 or frame[1] != n + 5:
                problems.append("length byte")
            elif crc16(frame[: n + 3]) != (frame[n + 3] << 8 | frame[n + 4]):
                problems.append("crc %04x" % crc16(frame[: n + 3]))
            elif sum(frame[: n + 5]) & 0xFF != frame[n + 5]:
                problems.append("sum")
            if problems:
                print("frame %d (%s): %s" % (line_no, line.strip(), ", ".join(problems)))
                return 1
            count += 1
    if count != expected:
        print("%d frames, %d expected" % (count, expected))
        return 1
    print("%d frames agree" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
