#!/usr/bin/python3
# Works out, from a scripted match's event log alone, the log once the first grunt hits the first
# hero and a heal brings the hero back up:
#   hero_hit_lines.py <match log without them>  ->  the whole log with them
#
# The hit (tick 255): the grunt's creature (the target of the first hero's hits) takes 90 from the
# hero's 100 hit points: one combat event (message 62) to every player: presence mask 0x9b
# (flags, health change, target, source, whole hit points), flags 1 (hit points taken), the
# change 90.0, the hero, the grunt, 90 whole points.
# The heal (tick 294, after the last basic attack's hit at 293: the heal draws from the match's
# generator, so the hit's roll stays as it was): 49 points, no healer: the level objective's heal event first (kind 64, the
# hero in its second word, the amount's float bits in its fourth), then the combat event: mask
# 0x8b (flags, change, target, whole points), flags 2 (healed), the change -49.0, the hero, -49
# (10 up to 59 whole points).
# The objective's line at the level's end adds the 49 healed (50.00 -> 99.00, below the 100 it
# asks, so it stays incomplete).
# Each changes the hero's hit points (100, its maximum, to 10, then 59), which its combatant
# update (message 23: its handle, mask 0x01, the hit points as f32) tells with the next tick's
# messages, at ticks 256 and 295.
# The ticks of both hold no line before, so each goes after the last line of an earlier tick, and
# each combatant update after the last line of its tick or an earlier one.
# The level's end and the tally it carries come from level_end_lines.py over this log.
import struct, sys

from level_end_lines import player_creatures

HIT_TICK, HIT = 255, 90.0
HEAL_TICK, HEAL = 294, 49.0
START_HP = 100.0


def main(path):
    lines = open(path).read().splitlines()
    # The first player's creature: the created object its player record names.
    hero = next(h for h, player in player_creatures(lines).items() if player == 0)
    grunt = None
    # The grunt: the target of the hero's first hit (mask 0x9b: flags, change, target, source).
    for line in lines:
        part = line.split()
        if len(part) == 4 and part[2] == '62':
            payload = bytes.fromhex(part[3])
            if payload[0] == 0x9b and struct.unpack('<I', payload[11:15])[0] == hero:
                grunt = struct.unpack('<I', payload[7:11])[0]
                break
    assert hero and grunt, (hero, grunt)
    assert all(int(l.split()[0]) not in (HIT_TICK, HEAL_TICK) for l in lines)

    after_hit = START_HP - HIT
    hit = '%d 255 62 9b0100%s%s%s%s' % (HIT_TICK, struct.pack('<f', HIT).hex(), struct.pack('<I', hero).hex(),
                                          struct.pack('<I', grunt).hex(), struct.pack('<i', int(HIT)).hex())
    heal = ['%d objective nDebuffAndHealObjective 64 0 %x 0 %x' %
            (HEAL_TICK, hero, struct.unpack('<I', struct.pack('<f', HEAL))[0]),
            '%d 255 62 8b0200%s%s%s' % (HEAL_TICK, struct.pack('<f', -HEAL).hex(), struct.pack('<I', hero).hex(),
                                        struct.pack('<i', int(after_hit) - int(after_hit + HEAL)).hex())]
    told = lambda tick, value: '%d 255 23 %s01%s' % (tick, struct.pack('<I', hero).hex(), struct.pack('<f', value).hex())
    inserts = [(HIT_TICK, [hit]), (HIT_TICK + 1, [told(HIT_TICK + 1, after_hit)]), (HEAL_TICK, heal),
               (HEAL_TICK + 1, [told(HEAL_TICK + 1, after_hit + HEAL)])]
    out = []
    for line in lines:
        tick = int(line.split()[0])
        while inserts and tick > inserts[0][0]:
            out += inserts.pop(0)[1]
        part = line.split()
        if part[1:3] == ['match', 'objective']:
            line = '%s match objective %s %s %.2f' % (part[0], part[3], part[4], float(part[5]) + HEAL)
        out.append(line)
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
