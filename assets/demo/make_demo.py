#!/usr/bin/env python3
"""Writes demo.mid, the demo song rendered by `./run demo`.

Twelve bars in A minor at 108 bpm slowing to 80 in the last two bars: string
chords, a melody from bar 5 with a pitch-bend scoop in bar 8, and a bass line
low enough (keys 36 to 47) to play the bass voice below the keyboard split.
Standard library only; the output is the same on every run.

    python3 assets/demo/make_demo.py [output.mid]
"""
import os
import struct
import sys

DIVISION = 480  # ticks per quarter note
BAR = 4 * DIVISION
STRINGS, MELODY, BASS = 0, 1, 2  # MIDI channels

# One chord per bar: (name, string voicing at or above key 60, bass root, bass fifth)
PROGRESSION = [
    ("Am", (60, 64, 69), 45, 40),
    ("F", (60, 65, 69), 41, 36),
    ("C", (60, 64, 67), 36, 43),
    ("G", (62, 67, 71), 43, 38),
    ("Am", (60, 64, 69), 45, 40),
    ("F", (60, 65, 69), 41, 36),
    ("Dm", (62, 65, 69), 38, 45),
    ("E", (64, 68, 71), 40, 47),
    ("F", (60, 65, 69), 41, 36),
    ("G", (62, 67, 71), 43, 38),
    ("E", (64, 68, 71), 40, 47),
    ("Am", (60, 64, 69), 45, 40),
]

# Melody from bar 5 on: (bar, beat, key, length in beats)
MELODY_NOTES = [
    (4, 0, 76, 2), (4, 2, 74, 1), (4, 3, 72, 1),
    (5, 0, 72, 3), (5, 3, 77, 1),
    (6, 0, 74, 2), (6, 2, 72, 1), (6, 3, 74, 1),
    (7, 0, 76, 4),
    (8, 0, 77, 1), (8, 1, 76, 1), (8, 2, 74, 1), (8, 3, 72, 1),
    (9, 0, 74, 2), (9, 2, 71, 2),
    (10, 0, 71, 2), (10, 2, 68, 2),
    (11, 0, 69, 4),
]

# Tempo changes: (tick, beats per minute)
TEMPI = [(0, 108), (10 * BAR, 100), (10 * BAR + 2 * DIVISION, 92), (11 * BAR, 84), (11 * BAR + 2 * DIVISION, 80)]

LEGATO_GAP = 12  # ticks of air before a string chord changes


def var_len(value):
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(groups))


def meta(kind, data):
    return bytes([0xFF, kind]) + var_len(len(data)) + data


def track_chunk(events):
    """events: (tick, bytes) pairs; channel messages use running status."""
    body = bytearray()
    now = 0
    running = None
    for tick, message in sorted(events, key=lambda e: e[0]):
        body += var_len(tick - now)
        now = tick
        status = message[0]
        if status < 0xF0 and status == running:
            body += message[1:]
        else:
            body += message
            running = status if status < 0xF0 else running
    body += var_len(0) + meta(0x2F, b"")
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def note(events, channel, key, start, length, velocity):
    events.append((start, bytes([0x90 | channel, key, velocity])))
    # A note-on of velocity 0 ends the note, so running status carries through.
    events.append((start + length, bytes([0x90 | channel, key, 0])))


def tempo_track():
    events = [(0, meta(0x03, b"Aurivelle demo")),
              (0, meta(0x58, bytes([4, 2, 24, 8]))),   # 4/4
              (0, meta(0x59, bytes([0, 1])))]          # A minor
    for tick, bpm in TEMPI:
        events.append((tick, meta(0x51, struct.pack(">I", round(60000000 / bpm))[1:])))
    events.append((len(PROGRESSION) * BAR + DIVISION, meta(0x01, b"end")))
    return events


def strings_track():
    events = [(0, meta(0x03, b"Strings"))]
    for bar, (_, voicing, _, _) in enumerate(PROGRESSION):
        last = bar == len(PROGRESSION) - 1
        length = BAR if last else BAR - LEGATO_GAP
        for key in voicing:
            note(events, STRINGS, key, bar * BAR, length, 84)
    return events


def melody_track():
    events = [(0, meta(0x03, b"Melody"))]
    # Bar 8: the held E5 scoops up from a semitone below over its first beat.
    # The bend comes first so the note starts already bent.
    start = 7 * BAR
    steps = 16
    for i in range(steps + 1):
        value = round(64 * i / steps)
        events.append((start + i * DIVISION // steps, bytes([0xE0 | MELODY, 0, value])))
    for bar, beat, key, beats in MELODY_NOTES:
        note(events, MELODY, key, bar * BAR + beat * DIVISION, beats * DIVISION - 20, 96)
    return events


def bass_track():
    events = [(0, meta(0x03, b"Bass"))]
    for bar, (_, _, root, fifth) in enumerate(PROGRESSION):
        start = bar * BAR
        if bar == len(PROGRESSION) - 1:
            note(events, BASS, root, start, BAR, 100)
            continue
        note(events, BASS, root, start, 2 * DIVISION - 30, 100)
        note(events, BASS, fifth, start + 2 * DIVISION, DIVISION - 30, 90)
        note(events, BASS, root, start + 3 * DIVISION, DIVISION - 30, 90)
    return events


def song():
    tracks = [tempo_track(), strings_track(), melody_track(), bass_track()]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), DIVISION)
    return header + b"".join(track_chunk(t) for t in tracks)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "demo.mid")
    with open(path, "wb") as out:
        out.write(song())


if __name__ == "__main__":
    main()
