#!/usr/bin/python3
# Works out, from a scripted match's event log alone and the one change of hit points its script
# makes without an event, the combatant updates (message 23) the match sends, and compares them
# with those in the log:
#   combatant_lines.py <match log>        ->  the worked-out lines; exit status 1 when the log's differ
#   combatant_lines.py --log <match log>  ->  the whole log with its combatant updates replaced by
#                                             the worked-out ones (each in its place: the same tick
#                                             and creature, in the same order)
#   --no-hurts before the log: a match whose script makes no change of hit points without an
#   event (the arena match).
#
# A combatant update: the creature's handle (u32), the mask (0x01 field 0, the hit points; 0x02
# field 1, the mana), then the set fields (f32 each), all little-endian. The match tells every
# player the hit points and the mana of each player's creature with its first messages (both
# fields) and whenever either changes (the fields that changed); what changed in a tick goes with
# the next tick's messages, one update a creature a tick.
# The mana: every player's creature is spawned with 60. The match's abilities cost it none (the
# basic attacks its players ask for are free, the modifiers it applies are cast by nobody) and
# nothing else changes it, so it is only told in the first update.
# The hit points: every player's creature is created (message 20, its handle first) at the 100
# of its class, which is also its maximum. Then, in the log's order:
#   a combat event on it (message 62, read as level_end_lines.py reads them): a hit (flag 1)
#   takes its health change, down to no less than 0; a heal (flag 2) gives the change's
#   opposite, up to no more than the maximum;
#   a health orb pickup (event health_orb_pickup) gives its value, up to the maximum;
#   the script's hurts: at tick 115 the second hero's creature is set to 75, at tick 205 the
#   first hero's.
import struct, sys

from level_end_lines import combat_event, combatant_line, player_creatures

MAXIMUM = 100.0
MANA = 60.0
HURTS = [(115, 1, 75.0), (205, 0, 75.0)]  # tick, player, hit points


def worked_out(lines, hurts=HURTS):
    creatures = player_creatures(lines)
    hero = {player: h for h, player in creatures.items()}
    hp, told, out = {}, {}, []

    def tell(tick, handle):
        if told.get(handle) != hp[handle]:
            told[handle] = hp[handle]
            out.append((tick, handle, hp[handle], None))

    pending = {}  # tick -> handles changed in it, in order

    def change(tick, handle, value):
        hp[handle] = value
        pending.setdefault(tick, [])
        if handle not in pending[tick]:
            pending[tick].append(handle)

    def flush(before):
        for tick in sorted(t for t in pending if t < before):
            for handle in pending.pop(tick):
                tell(tick + 1, handle)

    hurts = list(hurts)
    for line in lines:
        part = line.split()
        tick = int(part[0])
        flush(tick)
        while hurts and tick > hurts[0][0]:
            at, player, value = hurts.pop(0)
            change(at, hero[player], value)
            flush(tick)
        if len(part) == 4 and part[2] == '20':
            handle = struct.unpack('<I', bytes.fromhex(part[3])[:4])[0]
            if handle in creatures:
                hp[handle] = MAXIMUM
                out.append((tick, handle, MAXIMUM, MANA))
                told[handle] = MAXIMUM
        elif len(part) == 4 and part[2] == '62':
            event = combat_event(bytes.fromhex(part[3]))
            handle = event.get('target')
            if handle not in hp:
                continue
            delta = event.get('delta', 0.0)
            if event.get('flags', 0) & 1:
                change(tick, handle, max(0.0, hp[handle] - delta))
            elif event.get('flags', 0) & 2:
                change(tick, handle, min(MAXIMUM, hp[handle] - delta))
        elif len(part) >= 6 and part[2] == 'event' and part[3] == 'health_orb_pickup.ServerEventDef':
            handle = int(part[4])
            if handle in hp:
                change(tick, handle, min(MAXIMUM, hp[handle] + float(part[5])))
    flush(1 << 30)
    return [combatant_line(tick, handle, value, mana) for tick, handle, value, mana in out]


def is_update(line):
    return len(line.split()) == 4 and line.split()[2] == '23'


def place(line):
    """(tick, handle) of a combatant update line."""
    tick, _, _, hexed = line.split()
    return int(tick), bytes.fromhex(hexed)[:4]


def rewritten(lines, expected):
    """The log with its combatant updates, in order, replaced by the expected ones, which must fall
    at the same ticks for the same creatures."""
    logged = [line for line in lines if is_update(line)]
    if [place(line) for line in logged] != [place(line) for line in expected]:
        sys.exit('the worked-out combatant updates do not fall where the log has its own')
    updates = iter(expected)
    return [next(updates) if is_update(line) else line for line in lines]


def main(arguments):
    hurts = HURTS
    if '--no-hurts' in arguments[-2:-1]:
        hurts = []
        arguments = arguments[:-2] + arguments[-1:]
    if arguments[:1] == ['--log'] and len(arguments) == 2:
        lines = open(arguments[1]).read().splitlines()
        print('\n'.join(rewritten(lines, worked_out(lines, hurts))))
        return
    if len(arguments) != 1:
        sys.exit('usage: combatant_lines.py [--log] [--no-hurts] <match log>')
    lines = open(arguments[0]).read().splitlines()
    expected = worked_out(lines, hurts)
    logged = [line for line in lines if is_update(line)]
    print('\n'.join(expected))
    if logged != expected:
        print('the log differs:\n' + '\n'.join(logged), file=sys.stderr)
        sys.exit(1)


if __name__ == '__main__':
    main(sys.argv[1:])
