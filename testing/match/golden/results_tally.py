#!/usr/bin/env python3
# Works out, from a scripted match's event log alone, each player's tally of the level's end
# and prints the log's vote-start line as it must read with that tally in its chain record:
#   results_tally.py <match log>  ->  the tally of each player, then the vote-start line
#
# The tally, from the combat events the match sent (message 62: a presence mask byte, then the
# record's non-zero fields in order: flags u16, health change f32, absorbed f32, target u32,
# source u32, ability u32, direction 3 x f32, whole hit points i32; flag 1 hit points taken,
# 2 healed, 4 killed):
#   damage dealt: the hit points taken by the hits whose source is the player's creature;
#   damage taken: the hit points taken from the player's creature;
#   healing dealt: the amounts healed by the player's creature;
#   kills: the hits of the player's creature that killed;
#   DNA: the amounts of the DNA pickups (every player of the collector's team gains it; both
#   players of the scripted match are on one team).
# Sums are single-precision, in the log's order, as a 32-bit float adds them.
# A player's creature is the object its player record (message 22, the player index first)
# names, among the objects the creates (message 20, the object's handle first) made.
import struct, sys
import numpy as np

KILLS, DEALT, TAKEN, HEALED = 1, 9, 13, 17
LEVEL_BLOCK, PLANET_BLOCK, PLAYER_BYTES, DNA_AT = 40, 160, 25, 8
LEVEL_RECORD = 78
FIELDS = [('flags', '<H', 2), ('delta', '<f', 4), ('absorbed', '<f', 4), ('target', '<I', 4), ('source', '<I', 4),
          ('ability', '<I', 4), ('direction', '<3f', 12), ('whole', '<i', 4)]


def combat_event(payload):
    mask, at, event = payload[0], 1, {}
    for bit, (name, form, size) in enumerate(FIELDS):
        if mask & (1 << bit):
            event[name] = struct.unpack(form, payload[at:at + size])[0]
            at += size
    return event


def main(path):
    lines = open(path).read().splitlines()
    handles, players = set(), {}
    for line in lines:
        part = line.split()
        if len(part) == 4 and part[2] == '20':
            handles.add(struct.unpack('<I', bytes.fromhex(part[3])[:4])[0])
    for line in lines:
        part = line.split()
        if len(part) == 4 and part[2] == '22':
            payload = bytes.fromhex(part[3])
            for at in range(1, len(payload) - 3):
                handle = struct.unpack('<I', payload[at:at + 4])[0]
                if handle in handles:
                    players[handle] = payload[0]
                    break
    zero = np.float32(0)
    tally = {p: {'dealt': zero, 'taken': zero, 'healed': zero, 'kills': 0, 'dna': 0} for p in set(players.values())}
    vote = None
    for index, line in enumerate(lines):
        part = line.split()
        if len(part) == 4 and part[2] == '62':
            e = combat_event(bytes.fromhex(part[3]))
            flags, delta = e.get('flags', 0), np.float32(e.get('delta', 0.0))
            source, target = players.get(e.get('source', 0)), players.get(e.get('target', 0))
            if flags & 1:
                if source is not None:
                    tally[source]['dealt'] = np.float32(tally[source]['dealt'] + delta)
                    tally[source]['kills'] += 1 if flags & 4 else 0
                if target is not None:
                    tally[target]['taken'] = np.float32(tally[target]['taken'] + delta)
            if flags & 2 and source is not None:
                tally[source]['healed'] = np.float32(tally[source]['healed'] - delta)
        elif len(part) >= 6 and part[2] == 'event' and 'dna_pickup' in part[3].lower():
            for p in tally:
                tally[p]['dna'] += int(part[5])
        elif len(part) == 4 and part[1] == '255' and part[2] == '41' and part[3][:2] == '00':
            vote = index
    for p in sorted(tally):
        t = tally[p]
        print('player %d: dealt %r taken %r healed %r kills %d dna %d' %
              (p, float(t['dealt']), float(t['taken']), float(t['healed']), t['kills'], t['dna']))
    if vote is None:
        sys.exit('no vote start in the log')
    tick, target, ident, hexed = lines[vote].split()
    payload = bytearray(bytes.fromhex(hexed))
    chain = 1 + LEVEL_RECORD
    for p, t in tally.items():
        struct.pack_into('<i', payload, chain + DNA_AT + 4 * p, t['dna'])
        # The players fill the slots in index order; the planet run is this one level.
        for block in (LEVEL_BLOCK, PLANET_BLOCK):
            at = chain + block + PLAYER_BYTES * p
            assert payload[at] == p
            struct.pack_into('<i', payload, at + KILLS, t['kills'])
            struct.pack_into('<f', payload, at + DEALT, t['dealt'])
            struct.pack_into('<f', payload, at + TAKEN, t['taken'])
            struct.pack_into('<f', payload, at + HEALED, t['healed'])
    print('%s %s %s %s' % (tick, target, ident, payload.hex()))


if __name__ == '__main__':
    main(sys.argv[1])
