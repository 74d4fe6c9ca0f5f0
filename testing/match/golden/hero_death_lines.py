#!/usr/bin/python3
# Works out, from a scripted match's event log alone, the log once the first grunt kills the
# first hero after the level's end and a heal raises it again:
#   hero_death_lines.py <match log without them>  ->  the whole log with them
#
# The kill (tick 300): the grunt (the source of the hero's first hit taken) strikes the hero for
# 120, more than it has left, so the hero keeps 0: one combat event (message 62) to every player:
# presence mask 0x9b (flags, health change, target, source, whole hit points), flags 5 (hit points
# taken 1, killed 4), the change = all the hero had, the hero, the grunt, the whole points lost.
# What the hero had: the hit points of its last combatant update (message 23: its handle, mask
# 0x01, the hit points as f32) before the kill, which combatant_lines.py works out from the log.
# The heal (tick 319): 50 points, no healer, on the dead hero: the level objective's heal event
# (kind 64, the hero in its second word, the amount's float bits in its fourth), the combat
# event: mask 0x8b (flags, change, target, whole points), flags 2 (healed), the change -50.0, the
# hero, -50 (0 up to 50 whole points); then, as the hero was dead, its revival: mask 0x09
# (flags, target), flags 0x100 (revived), the hero.
# Each changes the hero's hit points, which its combatant update tells with the next tick's
# messages: 0 at tick 301, 50 at tick 320.
# Neither tick holds a line before, so each goes after the last line of an earlier tick; each
# combatant update after the last line of its tick or an earlier one.
import struct, sys

from level_end_lines import combat_event, player_creatures

DEATH_TICK, HIT = 300, 120.0
RAISE_TICK, HEAL = 319, 50.0


def main(path):
    lines = open(path).read().splitlines()
    hero = next(h for h, player in player_creatures(lines).items() if player == 0)
    grunt, hp = None, None
    for line in lines:
        part = line.split()
        if int(part[0]) >= DEATH_TICK:
            break
        if len(part) == 4 and part[2] == '23':
            payload = bytes.fromhex(part[3])
            if struct.unpack('<I', payload[:4])[0] == hero and payload[4] == 1:
                hp = struct.unpack('<f', payload[5:9])[0]
        if len(part) == 4 and part[2] == '62':
            event = combat_event(bytes.fromhex(part[3]))
            if event.get('target') == hero and event.get('flags', 0) & 1 and grunt is None:
                grunt = event.get('source')
    assert hero and grunt and hp is not None and 0 < hp < HIT, (hero, grunt, hp)
    assert all(int(l.split()[0]) not in (DEATH_TICK, RAISE_TICK) for l in lines)
    kill = ['%d 255 62 9b0500%s%s%s%s' % (DEATH_TICK, struct.pack('<f', hp).hex(), struct.pack('<I', hero).hex(),
                                          struct.pack('<I', grunt).hex(), struct.pack('<i', int(hp)).hex())]
    raise_ = ['%d objective nDebuffAndHealObjective 64 0 %x 0 %x' %
              (RAISE_TICK, hero, struct.unpack('<I', struct.pack('<f', HEAL))[0]),
              '%d 255 62 8b0200%s%s%s' % (RAISE_TICK, struct.pack('<f', -HEAL).hex(), struct.pack('<I', hero).hex(),
                                          struct.pack('<i', 0 - int(HEAL)).hex()),
              '%d 255 62 090001%s' % (RAISE_TICK, struct.pack('<I', hero).hex())]
    told = lambda tick, value: '%d 255 23 %s01%s' % (tick, struct.pack('<I', hero).hex(), struct.pack('<f', value).hex())
    inserts = [(DEATH_TICK, kill), (DEATH_TICK + 1, [told(DEATH_TICK + 1, 0.0)]), (RAISE_TICK, raise_),
               (RAISE_TICK + 1, [told(RAISE_TICK + 1, HEAL)])]
    out = []
    for line in lines:
        tick = int(line.split()[0])
        while inserts and tick > inserts[0][0]:
            out += inserts.pop(0)[1]
        out.append(line)
    for _, more in inserts:
        out += more
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
