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
import sys

from level_end_lines import combat_event, combat_line, combatant_line, combatant_update, heal_objective_line, \
    insert_at_ticks, player_creatures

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
            handle, hit_points = combatant_update(bytes.fromhex(part[3]))
            if handle == hero and hit_points is not None:
                hp = hit_points
        if len(part) == 4 and part[2] == '62':
            event = combat_event(bytes.fromhex(part[3]))
            if event.get('target') == hero and event.get('flags', 0) & 1 and grunt is None:
                grunt = event.get('source')
    assert hero and grunt and hp is not None and 0 < hp < HIT, (hero, grunt, hp)
    kill = [combat_line(DEATH_TICK, flags=5, delta=hp, target=hero, source=grunt, whole=int(hp))]
    raise_ = [heal_objective_line(RAISE_TICK, hero, HEAL),
              combat_line(RAISE_TICK, flags=2, delta=-HEAL, target=hero, whole=0 - int(HEAL)),
              combat_line(RAISE_TICK, flags=0x100, target=hero)]
    told = {DEATH_TICK + 1: [combatant_line(DEATH_TICK + 1, hero, 0.0)],
            RAISE_TICK + 1: [combatant_line(RAISE_TICK + 1, hero, HEAL)]}
    print('\n'.join(insert_at_ticks(lines, {DEATH_TICK: kill, RAISE_TICK: raise_}, told)))


if __name__ == '__main__':
    main(sys.argv[1])
