#!/usr/bin/env python3
"""Writes the exit screen's tune, data/music/END.MID: a short melody of our own in C major
(piano melody, string chords, bass), as a Standard MIDI File of format 1."""

import struct
import sys
from pathlib import Path

TICKS = 480  # per quarter note
TEMPO_BPM = 96

# Melody: (MIDI note or None for a rest, length in quarter notes).
MELODY = [
    (72, 1), (76, 1), (79, 2),
    (77, 1), (76, 1), (74, 2),
    (76, 1), (72, 1), (69, 1), (72, 1),
    (74, 3), (None, 1),
    (72, 1), (76, 1), (79, 1), (81, 1),
    (79, 1), (77, 1), (76, 2),
    (74, 1), (77, 1), (76, 1), (74, 1),
    (72, 4),
]

# One chord per bar (notes of the string pad) and the bass note under it.
CHORDS = [
    ([60, 64, 67], 48),  # C
    ([60, 65, 69], 41),  # F
    ([57, 60, 64], 45),  # Am
    ([59, 62, 67], 43),  # G
    ([60, 64, 67], 48),  # C
    ([60, 65, 69], 41),  # F
    ([59, 62, 65], 43),  # G7
    ([60, 64, 67], 48),  # C
]


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (absolute tick, message bytes); returns an MTrk chunk ending with end-of-track."""
    data = bytearray()
    now = 0
    for tick, message in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        data += var_len(tick - now) + message
        now = tick
    data += var_len(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def notes(channel, program, items, velocity):
    """items: (start tick, length in ticks, note)."""
    events = [(0, bytes([0xC0 | channel, program]))]
    for start, length, note in items:
        events.append((start, bytes([0x90 | channel, note, velocity])))
        events.append((start + length - 10, bytes([0x80 | channel, note, 0])))
    return events


def main():
    tempo = 60_000_000 // TEMPO_BPM
    conductor = track([
        (0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
        (0, b"\xff\x58\x04\x04\x02\x18\x08"),
    ])

    melody, tick = [], 0
    for note, quarters in MELODY:
        length = quarters * TICKS
        if note is not None:
            melody.append((tick, length, note))
        tick += length

    bar = 4 * TICKS
    pad = [(i * bar, bar, n) for i, (chord, _) in enumerate(CHORDS) for n in chord]
    bass = [(i * bar + half * 2 * TICKS, 2 * TICKS, b) for i, (_, b) in enumerate(CHORDS) for half in (0, 1)]

    body = (
        track(notes(0, 0, melody, 96))      # acoustic grand piano
        + track(notes(1, 48, pad, 52))      # string ensemble
        + track(notes(2, 32, bass, 80))     # acoustic bass
    )
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 4, TICKS)
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/music/END.MID"
    out.write_bytes(header + conductor + body)


if __name__ == "__main__":
    main()
