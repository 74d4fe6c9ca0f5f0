#!/usr/bin/env python3
"""Writes the screens' record fixtures with Python's struct, apart from the code under test.

arena_results.bin (1,174 bytes): last round won by team 1, match by team 2, rounds 2 and 1;
player 0 is gameplay index 3 with three rounds (round 1 with creatures 1001 and 1003, rounds 2
and 3 without creatures), player 1 is index 9, the rest index 0 and zero.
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


if __name__ == "__main__":
    with open("arena_results.bin", "wb") as f:
        f.write(arena_results())
