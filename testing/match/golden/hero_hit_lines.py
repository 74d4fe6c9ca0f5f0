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
import sys

from level_end_lines import combat_event, combat_line, combatant_line, heal_objective_line, insert_at_ticks, \
    player_creatures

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
        if len(part) == 4 and part[2] == '62' and part[3][:2] == '9b':
            event = combat_event(bytes.fromhex(part[3]))
            if event['source'] == hero:
                grunt = event['target']
                break
    assert hero and grunt, (hero, grunt)
    after_hit = START_HP - HIT
    hit = [combat_line(HIT_TICK, flags=1, delta=HIT, target=hero, source=grunt, whole=int(HIT))]
    heal = [heal_objective_line(HEAL_TICK, hero, HEAL),
            combat_line(HEAL_TICK, flags=2, delta=-HEAL, target=hero, whole=int(after_hit) - int(after_hit + HEAL))]
    out = []
    for line in lines:
        part = line.split()
        if part[1:3] == ['match', 'objective']:
            line = '%s match objective %s %s %.2f' % (part[0], part[3], part[4], float(part[5]) + HEAL)
        out.append(line)
    told = {HIT_TICK + 1: [combatant_line(HIT_TICK + 1, hero, after_hit)],
            HEAL_TICK + 1: [combatant_line(HEAL_TICK + 1, hero, after_hit + HEAL)]}
    print('\n'.join(insert_at_ticks(out, {HIT_TICK: hit, HEAL_TICK: heal}, told)))


if __name__ == '__main__':
    main(sys.argv[1])
