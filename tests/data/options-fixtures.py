#!/usr/bin/env python3
"""Writes the damaged options files that the settings tests load.

Run from anywhere: python3 tests/data/options-fixtures.py
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def junk_line(rng, length):
    # Any bytes but line ends; the first one neither a blank nor the "["
    # that would start a section header.
    out = bytearray()
    while len(out) < length:
        b = rng.randrange(256)
        if b in (0x0A, 0x0D) or (not out and b in (0x20, 0x09, ord("["))):
            continue
        out.append(b)
    return bytes(out)


# NUL bytes inside values and at the start of a line.
write("options-nul.ini",
      b"[Options]\r\nMinuten=\x005\r\nStunden=7\x00\r\nText=Tee\x00fertig\r\n"
      b"\x00\x00[Options]\r\nSekunden=9\r\n")

# Binary junk lines between valid keys.
rng = random.Random(1252)
parts = [b"[Options]"]
for key in (b"Stunden=3", b"isNeustarten=1", b"ProgName=/usr/bin/true"):
    parts += [junk_line(rng, 300), key]
parts.append(junk_line(rng, 300))
write("options-junk.ini", b"\r\n".join(parts) + b"\r\n")

# Keys without any section header.
write("options-noheader.ini", b"Minuten=5\r\nText=ohne Kopf\r\n")

# Repeated keys and a repeated section: the first of each counts.
write("options-repeated.ini",
      b"[Options]\r\nMinuten=5\r\nminuten=6\r\n[Andere]\r\nStunden=1\r\n"
      b"[OPTIONS]\r\nStunden=2\r\nSekunden=3\r\n")

# The five bytes that Windows-1252 leaves undefined, and umlauts.
write("options-cp1252.ini",
      b"[Options]\r\nText=\x81\x8d\x8f\x90\x9d \x80\xe4\r\n"
      b"SoundFile=C:\\Kl\xe4nge\\gong.wav\r\n")
