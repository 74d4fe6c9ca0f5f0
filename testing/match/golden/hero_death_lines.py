#!/usr/bin/python3
# Works out, from a scripted match's event log alone, the log once the first grunt kills the
# first hero after the level's end and a heal raises it again:
#   hero_death_lines.py <match log without them>  ->  the whole log with them
#
# The kill (tick 300): the grunt (the source of the hero's first hit taken) strikes the hero for
# 120, more than it has left, so the hero keeps 0: one combat event (message 62) to every player:
# presence mask 0x9b (flags, health change, target, source, whole hit points), flags 5 (hit points
# taken 1, killed 4), the change = all the hero had, the hero, the grunt, the whole points lost.
# What the hero had: the 100 hit points the match gives a spawned creature, plus the value of
# each health orb pickup event on it, less each combat event's change on it (taken positive,
# healed negative) before the kill.
# The heal (tick 319): 50 points, no healer, on the dead hero: the level objective's heal event
# (kind 64, the hero in its second word, the amount's float bits in its fourth), the combat
# event: mask 0x8b (flags, change, target, whole points), flags 2 (healed), the change -50.0, the
# hero, -50 (0 up to 50 whole points); then, as the hero was dead, its revival: mask 0x09
# (flags, target), flags 0x100 (revived), the hero.
# Neither tick holds a line before, so each goes after the last line of an earlier tick.
import sys

from level_end_lines import combat_event, combat_line, heal_objective_line, insert_at_ticks, player_creatures

DEATH_TICK, HIT = 300, 120.0
RAISE_TICK, HEAL = 319, 50.0
START_HP = 100.0


def main(path):
    lines = open(path).read().splitlines()
    hero = next(h for h, player in player_creatures(lines).items() if player == 0)
    grunt, hp = None, START_HP
    for line in lines:
        part = line.split()
        if int(part[0]) >= DEATH_TICK:
            break
        if len(part) >= 6 and part[2] == 'event' and part[3] == 'health_orb_pickup.ServerEventDef' and \
                int(part[4]) == hero:
            hp += float(part[5])
        if len(part) == 4 and part[2] == '62':
            event = combat_event(bytes.fromhex(part[3]))
            if event.get('target') != hero:
                continue
            hp -= event.get('delta', 0.0)
            if event.get('flags', 0) & 1 and grunt is None:
                grunt = event.get('source')
    assert hero and grunt and 0 < hp < HIT, (hero, grunt, hp)
    kill = [combat_line(DEATH_TICK, flags=5, delta=hp, target=hero, source=grunt, whole=int(hp))]
    raise_ = [heal_objective_line(RAISE_TICK, hero, HEAL),
              combat_line(RAISE_TICK, flags=2, delta=-HEAL, target=hero, whole=0 - int(HEAL)),
              combat_line(RAISE_TICK, flags=0x100, target=hero)]
    print('\n'.join(insert_at_ticks(lines, {DEATH_TICK: kill, RAISE_TICK: raise_})))


if __name__ == '__main__':
    main(sys.argv[1])
