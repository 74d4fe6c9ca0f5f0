#!/usr/bin/python3
# Works out, from a scripted match's event log alone and the cash-out loot its script names,
# the lines the level's end and the chain's cash-out add to or change in the log:
#   level_end_lines.py <match log>  ->  the tally of each player, then the vote-start line with
#                                       that tally in its chain record, then the lines after it
#
# The tally, from the combat events the match sent up to the level's end (message 62: a presence mask byte, then the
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
# A player's creature is the object its player record (message 34, the player index first)
# names, among the objects the creates (message 20, the object's handle first) made.
#
# After the level's end, the modifiers' ends (below), then the cash-out: each player's vote as a match line at its tick; at the last vote the vote's
# outcome (family 41, sub-message 2, the party staying together: 1) and the cash-out record
# (family 43, sub-message 0, then 708 bytes of little-endian words): planets completed 0, then
# per player slot (four words each) the DNA gained (the tally's), the experience at the start
# (0: the players start with none) and the end (25 for each kill the match's script gives the
# player: the boss's at tick 200 is the first player's), three medal counts (0), the
# two rarity thresholds (30, 10); then four rolls of 36 bytes a player from 132 (two unread
# words, the part's asset id, three modifiers, the item level, the rarity, the roll). A part's
# asset id is the 32-bit FNV-1 hash of its lower-case asset name.
import struct, sys
import numpy as np

KILLS, DEALT, TAKEN, HEALED = 1, 9, 13, 17
LEVEL_BLOCK, PLANET_BLOCK, PLAYER_BYTES, DNA_AT = 40, 160, 25, 8
LEVEL_RECORD = 78
LAST_TICK = 360
FIELDS = [('flags', '<H', 2), ('delta', '<f', 4), ('absorbed', '<f', 4), ('target', '<I', 4), ('source', '<I', 4),
          ('ability', '<I', 4), ('direction', '<3f', 12), ('whole', '<i', 4)]


def combat_event(payload):
    mask, at, event = payload[0], 1, {}
    for bit, (name, form, size) in enumerate(FIELDS):
        if mask & (1 << bit):
            event[name] = struct.unpack(form, payload[at:at + size])[0]
            at += size
    return event


def combat_line(tick, **fields):
    """The log line of a combat event (message 62) to every player at the tick: the presence mask
    of the fields given, then those fields in FIELDS' order."""
    mask, packed = 0, b''
    for bit, (name, form, size) in enumerate(FIELDS):
        if name in fields:
            value = fields.pop(name)
            mask |= 1 << bit
            packed += struct.pack(form, *value) if isinstance(value, tuple) else struct.pack(form, value)
    assert not fields, 'not combat event fields: %s' % sorted(fields)
    return '%d 255 62 %02x%s' % (tick, mask, packed.hex())


def heal_objective_line(tick, hero, amount):
    """The level objective's heal event line (kind 64, the hero in its second word, the amount's
    float bits in its fourth)."""
    bits = struct.unpack('<I', struct.pack('<f', amount))[0]
    return '%d objective nDebuffAndHealObjective 64 0 %x 0 %x' % (tick, hero, bits)


def combatant_line(tick, handle, hit_points, mana=None):
    """The log line of a combatant update (message 23) to every player at the tick: the creature's
    handle (u32), the mask (0x01 field 0, the hit points; 0x02 field 1, the mana), then the hit
    points (f32) and, when given, the mana (f32)."""
    body = struct.pack('<f', hit_points) if hit_points is not None else b''
    body += struct.pack('<f', mana) if mana is not None else b''
    mask = (1 if hit_points is not None else 0) | (2 if mana is not None else 0)
    return '%d 255 23 %s%02x%s' % (tick, struct.pack('<I', handle).hex(), mask, body.hex())


def combatant_update(payload):
    """(handle, hit points) of a combatant update's payload, hit points None where its mask leaves
    them out."""
    handle, mask = struct.unpack('<IB', payload[:5])
    return handle, struct.unpack('<f', payload[5:9])[0] if mask & 1 else None


def insert_at_ticks(lines, inserts, following=None):
    """The log with each {tick: [lines]} entry's lines after the last line of an earlier tick (the
    ticks hold no line before), and at the end when no later tick follows; the lines of each
    entry of following go likewise, but after the lines its tick already holds."""
    assert all(int(line.split()[0]) not in inserts for line in lines)
    pending, out = sorted(list(inserts.items()) + list((following or {}).items()), key=lambda entry: entry[0]), []
    for line in lines:
        tick = int(line.split()[0])
        while pending and pending[0][0] < tick:
            out += pending.pop(0)[1]
        out.append(line)
    for _, more in pending:
        out += more
    return out


def player_creatures(lines):
    """{creature handle: player index}, in the order the player records name them."""
    handles, players = set(), {}
    for line in lines:
        part = line.split()
        if len(part) == 4 and part[2] == '20':
            handles.add(struct.unpack('<I', bytes.fromhex(part[3])[:4])[0])
    for line in lines:
        part = line.split()
        if len(part) == 4 and part[2] == '34':
            payload = bytes.fromhex(part[3])
            for at in range(1, len(payload) - 3):
                handle = struct.unpack('<I', payload[at:at + 4])[0]
                if handle in handles:
                    players[handle] = payload[0]
                    break
    return players


def main(path):
    lines = open(path).read().splitlines()
    players = player_creatures(lines)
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
            # The tally is the level's: what the match sends after its end counts for none.
            vote = index
            break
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

    # After the level's end the match goes on ticking to its last tick: the modifiers it
    # applied end on the first tick at or after their duration (message 35: agent, ability,
    # instance, duration ms; 33 ms ticks), each with the ability's end notice to the player
    # whose creature held it and the modifier-deleted message (37: agent, instance).
    after = []
    for line in lines:
        part = line.split()
        if len(part) == 4 and part[2] == '35':
            agent, ability, instance, duration = struct.unpack('<4I', bytes.fromhex(part[3])[:16])
            end = int(part[0]) + (duration + 32) // 33
            if int(tick) < end < LAST_TICK:
                if agent in players:
                    after.append((end, '%d %d ended %x' % (end, players[agent], ability)))
                after.append((end, '%d 255 37 %s' % (end, struct.pack('<2I', agent, instance).hex())))
    for _, line in sorted(after, key=lambda a: a[0]):
        print(line)

    votes = [(320, 0), (340, 1)]
    kills = {0: 1}
    rolls = {0: [('Cleaver.LootRigblock', 5, 1, 64), ('Strider.LootRigblock', 5, 1, 22)],
             1: [('Clasp.LootRigblock', 5, 6, 97), ('Cleaver.LootRigblock', 5, 3, 75)]}
    for at, player in votes:
        print('%d match vote %d cash out' % (at, player))
    last = votes[-1][0]
    print('%d 255 41 0201' % last)
    record = bytearray(708)
    for p, t in tally.items():
        struct.pack_into('<i', record, 4 + 4 * p, t['dna'])
        struct.pack_into('<i', record, 36 + 4 * p, 25 * kills.get(p, 0))
        struct.pack_into('<i', record, 100 + 4 * p, 30)
        struct.pack_into('<i', record, 116 + 4 * p, 10)
        for r, (part, level, rarity, roll) in enumerate(rolls[p]):
            struct.pack_into('<8I', record, 132 + 144 * p + 36 * r + 4 * 1, 0, fnv1(part.lower()), 0, 0, 0, level,
                             rarity, roll)
    print('%d 255 43 00%s' % (last, record.hex()))


def fnv1(text):
    h = 0x811c9dc5
    for c in text.encode():
        h = (h * 0x01000193) & 0xffffffff
        h ^= c
    return h


if __name__ == '__main__':
    main(sys.argv[1])
