#!/usr/bin/env python3
"""Writes the screens' record fixtures with Python's struct, apart from the code under test.

arena_results.bin (1,174 bytes): last round won by team 1, match by team 2, rounds 2 and 1;
player 0 is gameplay index 3 with three rounds (round 1 with creatures 1001 and 1003, rounds 2
and 3 without creatures), player 1 is index 9, the rest index 0 and zero.

cash_out.bin (708 bytes): 2 planets; player slot 0 with rolls of items 501, 502, none and 503
(rarities 6, 1, 0, 2), slot 2 with one item 601, slots 1 and 3 without items.
"""
import struct


def arena_round(counts, assets, first, second):
    return struct.pack("<II3Q3f3f", *counts, *assets, *first, *second)


def arena_player(index, numbers, rounds):
    data = struct.pack("<BIIffff", index, *numbers)
    for r in rounds:
        data += arena_round(*r)
    return data


def arena_results():
    empty_round = ((0, 0), (0, 0, 0), (0, 0, 0), (0, 0, 0))
    players = [
        arena_player(3, (5, 6, 100.5, 20.25, 7.5, 1.0),
                     [((1, 2), (1001, 0, 1003), (1.5, 2.5, 3.5), (4.5, 5.5, 6.5)),
                      ((3, 4), (0, 0, 0), (9.0, 9.0, 9.0), (9.0, 9.0, 9.0)),
                      ((5, 6), (0, 0, 0), (0, 0, 0), (0, 0, 0))]),
        arena_player(9, (1, 0, 0, 0, 0, 0), [empty_round] * 3),
    ] + [arena_player(0, (0, 0, 0, 0, 0, 0), [empty_round] * 3)] * 4
    data = struct.pack("<IIII", 1, 2, 2, 1) + b"".join(players)
    assert len(data) == 1174
    return data


def cash_out():
    per_player = [
        (10, 20, 30, 40),     # DNA gained
        (51, 0, 203, 0),      # experience at the start
        (177, 0, 203, 0),     # experience at the end
        (4, 0, 1, 0),         # gold medals
        (3, 0, 0, 0),         # silver medals
        (3, 0, 0, 0),         # bronze medals
        (30, 0, 25, 0),       # first rarity threshold
        (10, 0, 5, 0),        # second rarity threshold
    ]
    data = struct.pack("<i", 2)
    for values in per_player:
        data += struct.pack("<4i", *values)
    rolls = {
        (0, 0): (501, (1, 2, 3, 4), 6, 11), (0, 1): (502, (5, 6, 7, 8), 1, 12),
        (0, 2): (0, (0, 0, 0, 0), 0, 13), (0, 3): (503, (0, 0, 0, 0), 2, 14),
        (2, 0): (601, (9, 9, 9, 9), 3, 21),
    }
    for p in range(4):
        for r in range(4):
            asset, parameters, rarity, roll = rolls.get((p, r), (0, (0, 0, 0, 0), 0, 0))
            data += struct.pack("<IIIIIIIIi", 0xAAAAAAAA, 0xBBBBBBBB, asset, *parameters, rarity, roll)
    assert len(data) == 708
    return data


if __name__ == "__main__":
    with open("cash_out.bin", "wb") as f:
        f.write(cash_out())
    with open("arena_results.bin", "wb") as f:
        f.write(arena_results())
