#!/usr/bin/env python3
# The web API service for the sign-in window runs, over TLS on 127.0.0.1 (an ephemeral port,
# written to the port file once listening). It answers the sign-in call (api.account.auth, a
# multipart POST to /game/api) for the online service's one account (online_service.py): the
# call's key must be "<persona>::<session key>" and its id the account id; the answer is a
# session token, the account (level 1, its tutorial done, in no game, its default squad the
# first, room for 40 parts in its inventory), its creatures (CREATURES) and squads (DECKS), and
# empty feed and settings lists. The part list (api.inventory.getPartList, a GET to /game/api, its
# count and filter in the query; the client keeps the account it asked for) is three sample parts
# of rarities 2 to 4, loot rigblocks of the data (LOOT). Every other call is answered as failed
# (code 1); the pictures of the account's creatures (/game/service/png) are the data's sample
# creature (another id is not found, 404). Each call is logged one a line in the request log:
# "<path> <method>", for the sign-in " <id> accepted|refused", for a picture
# "<path> creature <id>".
#   web_api_service.py <certificate> <key> <port file> <request log>
import http.server
import os
import re
import socketserver
import ssl
import sys

certificate, key, port_file, request_log = sys.argv[1:5]
# The online service's account, persona and session key (online_service.py).
ACCOUNT_ID = 2002
PERSONA = 'SamplePilot'
SESSION_KEY = 'session-2002'
TOKEN = 'web-token-%d' % ACCOUNT_ID
DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'


def fields(body, content_type):
    """The multipart form's fields (name to text)."""
    found = re.search(r'boundary="?([^";]+)"?', content_type or '')
    if not found:
        return {}
    out = {}
    for part in body.split(b'--' + found.group(1).encode()):
        head, _, value = part.partition(b'\r\n\r\n')
        name = re.search(rb'name="([^"]*)"', head)
        if name:
            out[name.group(1).decode()] = value[:-2].decode('utf-8', 'replace') if value.endswith(b'\r\n') else value.decode()
    return out


def reply(inner):
    return (DECLARATION + '<response>' + inner + '</response>').encode()


# The account: level 1, no DNA, its tutorial done, in no game, room for 40 parts in its inventory,
# its default squad the first.
def account():
    values = {'id': ACCOUNT_ID, 'level': 1, 'xp': 0, 'dna': 0, 'tutorial_completed': 'Y', 'current_game_id': 0,
              'chain_progression': 0, 'new_player_inventory': 1, 'new_player_progress': 1, 'unlock_inventory': 40,
              'default_deck_pve_id': DECKS[0][0]}
    return '<account>' + ''.join('<%s>%s</%s>' % (k, v, k) for k, v in values.items()) + '</account>'


# The sample loot: (part id, loot rigblock asset name, rarity counted from 1, level, cost).
LOOT = [(7001, 'Cleaver.LootRigblock', 2, 1, 10), (7002, 'Clasp.LootRigblock', 3, 3, 25),
        (7003, 'Strider.LootRigblock', 4, 5, 60)]


def asset_id(name):
    """An asset's id: the 32-bit FNV-1 hash of its lower-cased name."""
    value = 0x811C9DC5
    for byte in name.lower().encode():
        value = (value * 0x01000193) & 0xFFFFFFFF
        value ^= byte
    return value


def part(part_id, rigblock, rarity, level, cost):
    values = {'id': part_id, 'reference_id': part_id, 'rigblock_asset_id': asset_id(rigblock), 'rarity': rarity, 'level': level,
              'cost': cost, 'creature_id': 0, 'is_flair': 0, 'market_status': 1, 'status': 0, 'usage': 0,
              'creation_date': 1700000000}
    return '<part>' + ''.join('<%s>%s</%s>' % (k, v, k) for k, v in values.items()) + '</part>'


# The account's creatures: (creature id, noun asset name, version, name, gear score, item points).
# The data has one playable hero, so the sample account owns that one.
CREATURES = [(5001, 'MatchHero.Noun', 1, 'Sample Hero', 12.5, 40)]
# Its squads: (deck id, slot, name, category, the creature ids of its three places). The one PvE
# squad holds the owned hero in each place.
DECKS = [(301, 1, 'First Squad', 'pve', (5001, 5001, 5001))]


def creature(creature_id, noun, version, name, gear_score, item_points):
    values = {'id': creature_id, 'noun_id': asset_id(noun), 'version': version, 'name': name,
              'gear_score': gear_score, 'item_points': item_points}
    return '<creature>' + ''.join('<%s>%s</%s>' % (k, v, k) for k, v in values.items()) + '</creature>'


def creatures():
    return '<creatures>%s</creatures>' % ''.join(creature(*c) for c in CREATURES)


def decks():
    by_id = {c[0]: c for c in CREATURES}
    out = []
    for deck_id, slot, name, category, members in DECKS:
        values = {'id': deck_id, 'slot': slot, 'locked': 0, 'name': name, 'category': category}
        out.append('<deck>' + ''.join('<%s>%s</%s>' % (k, v, k) for k, v in values.items()) +
                   '<creatures>%s</creatures></deck>' % ''.join(creature(*by_id[m]) for m in members))
    return '<decks>%s</decks>' % ''.join(out)


def creature_picture(query):
    """The picture of an owned creature (/game/service/png, its id in the query): the sample creature
    of the data carried in a PNG as another player's client writes it; None for any other id."""
    found = re.search(r'[?&]creature_id=(\d+)', query)
    if not found or int(found.group(1)) not in {c[0] for c in CREATURES}:
        return None
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_creature_picture
    model = os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../data/default/Editor/SampleCreature.crt')
    with open(model, 'rb') as f:
        return make_creature_picture.picture(f.read())


def part_list():
    return reply('<stat>ok</stat><parts>%s</parts>' % ''.join(part(*p) for p in LOOT))


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, line):
        with open(request_log, 'a') as out:
            out.write(line + '\n')

    def answer(self, body, content_type='text/xml'):
        self.send_response(200)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split('?')[0]
        # A creature's picture is logged with the creature asked for.
        if path == '/game/service/png':
            self.creature_picture_get(path)
            return
        method = re.search(r'[?&]method=([^&]*)', self.path)
        method = method.group(1) if method else '-'
        self.record('%s %s' % (path, method))
        # The part list is asked for with a GET (its count and filter in the query).
        if path == '/game/api' and method == 'api.inventory.getPartList':
            self.answer(part_list())
            return
        self.answer(reply('<stat>fail</stat><code>1</code>'))

    def creature_picture_get(self, path):
        found = re.search(r'[?&]creature_id=(\d+)', self.path)
        self.record('%s creature %s' % (path, found.group(1) if found else '-'))
        picture = creature_picture(self.path)
        if picture is None:
            self.send_response(404)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        self.answer(picture, 'image/png')

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        form = fields(self.rfile.read(length), self.headers.get('Content-Type'))
        path = self.path.split('?')[0]
        method = form.get('method', '-')
        if path == '/game/api' and method == 'api.account.auth':
            accepted = form.get('key') == PERSONA + '::' + SESSION_KEY and form.get('id') == str(ACCOUNT_ID)
            self.record('%s %s %s %s' % (path, method, form.get('id', '-'), 'accepted' if accepted else 'refused'))
            if accepted:
                self.answer(reply('<stat>ok</stat><token>%s</token>%s%s%s<feed><items/></feed>'
                                  '<settings/>' % (TOKEN, account(), creatures(), decks())))
            else:
                self.answer(reply('<stat>fail</stat><code>2</code>'))
            return
        self.record('%s %s' % (path, method))
        self.answer(reply('<stat>fail</stat><code>1</code>'))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + '.tmp', 'w') as out:
    out.write(str(server.server_address[1]))
os.rename(port_file + '.tmp', port_file)
server.serve_forever()
