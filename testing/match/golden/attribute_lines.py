#!/usr/bin/python3
# Works out, from a scripted match's event log alone, the attribute updates (message 25) the
# match sends, and compares them with those in the log:
#   attribute_lines.py <match log>        ->  the worked-out lines; exit status 1 when the log's differ
#   attribute_lines.py --log <match log>  ->  the whole log with its attribute updates replaced by
#                                             the worked-out ones, each right after the create of
#                                             its creature
#
# An attribute update: the creature's handle (u32), then list entries of a field index (u8) and
# a value (f32), then the byte 0xff, all little-endian. The match names two fields, the maxima:
# field 4 the maximum hit points, field 5 the maximum mana. It tells every player both with each
# player's creature's first messages, right after the creature's create (message 20, its handle
# first), and then whenever either changes.
# The maxima: every player's creature is created with the 100 hit points of its class and the
# 60 mana of its deck card, and nothing in the scripted match changes either, so each creature
# is told once.
import struct, sys

from combatant_lines import MANA, MAXIMUM
from level_end_lines import player_creatures

MAX_HEALTH_FIELD, MAX_MANA_FIELD = 4, 5


def attribute_line(tick, handle, max_health, max_mana):
    body = struct.pack('<BfBf', MAX_HEALTH_FIELD, max_health, MAX_MANA_FIELD, max_mana) + b'\xff'
    return '%d 255 25 %s%s' % (tick, struct.pack('<I', handle).hex(), body.hex())


def is_create(line, creatures):
    part = line.split()
    return (len(part) == 4 and part[2] == '20' and
            struct.unpack('<I', bytes.fromhex(part[3])[:4])[0] in creatures)


def is_update(line):
    return len(line.split()) == 4 and line.split()[2] == '25'


def worked_out(lines):
    """The log with its attribute updates where the match sends them."""
    creatures = player_creatures(lines)
    out = []
    for line in lines:
        if is_update(line):
            continue
        out.append(line)
        if is_create(line, creatures):
            part = line.split()
            handle = struct.unpack('<I', bytes.fromhex(part[3])[:4])[0]
            out.append(attribute_line(int(part[0]), handle, MAXIMUM, MANA))
    return out


def main(arguments):
    if arguments[:1] == ['--log'] and len(arguments) == 2:
        lines = open(arguments[1]).read().splitlines()
        print('\n'.join(worked_out(lines)))
        return
    if len(arguments) != 1:
        sys.exit('usage: attribute_lines.py [--log] <match log>')
    lines = open(arguments[0]).read().splitlines()
    worked = worked_out(lines)
    expected = [line for line in worked if is_update(line)]
    logged = [line for line in lines if is_update(line)]
    print('\n'.join(expected))
    if worked != lines:
        print('the log differs:\n' + '\n'.join(logged), file=sys.stderr)
        sys.exit(1)


if __name__ == '__main__':
    main(sys.argv[1:])
