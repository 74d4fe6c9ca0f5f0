#!/usr/bin/python3
# The online service for the run test, on 127.0.0.1 (ephemeral ports): a redirector and an
# online-services server, both over SSL 3.0 with the one certificate (RSA key exchange, RC4
# with SHA-1: the only protocol the client's secure stream speaks, and one that Python's ssl
# module no longer serves, so the record layer is written out here). Both speak the framed RPC
# protocol with payloads in the heat2 typed-data encoding. The redirector answers
# getServerInstance with the server's address; the server answers the Util component's
# pre-authentication, ping and post-authentication with empty records, takes the client metrics
# (which want no reply), signs in its one account (the Authentication component's login answers
# with the account's persona, or refuses another account or password; loginPersona answers
# with the persona's session and is followed by the UserSessions notice that the session's user
# was added), takes the network information, and answers every other request with the
# framework's "command not found" error. One line per request goes to the request log,
# "<redirector|server> <component> <command>" (for getServerInstance followed by "service" and
# the service name asked for, for login by "account", the e-mail and "accepted" or "refused",
# for loginPersona by "persona" and its name), and one per connection refused in its handshake. The redirector's port is written to the port file once
# both listen.
#   online_service.py <certificate (DER)> <its key (PEM)> <port file> <request log>
import hashlib
import os
import socket
import struct
import sys
import threading

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import padding

certificate_file, key_file, port_file, request_log = sys.argv[1:5]
certificate = open(certificate_file, 'rb').read()
key = serialization.load_pem_private_key(open(key_file, 'rb').read(), password=None)
log_lock = threading.Lock()


def record(line):
    with log_lock, open(request_log, 'a') as out:
        out.write(line + '\n')


# heat2: varints, field headers and the few values the service writes or reads.
def varint(value):
    if value == 0:
        return b'\x00'
    magnitude = -value if value < 0 else value
    first = (magnitude & 0x3F) | (0x40 if value < 0 else 0)
    magnitude >>= 6
    out = bytearray()
    out.append(first | (0x80 if magnitude else 0))
    while magnitude:
        byte = magnitude & 0x7F
        magnitude >>= 7
        out.append(byte | (0x80 if magnitude else 0))
    return bytes(out)


def header(tag, kind):
    return struct.pack('>I', tag)[:3] + bytes([kind])


def integer(tag, value):
    return header(tag, 0) + varint(value)


def string(tag, text):
    data = text.encode() + b'\x00'
    return header(tag, 1) + varint(len(data)) + data


def read_varint(data, at):
    first = data[at]
    at += 1
    value = first & 0x3F
    shift = 6
    more = first & 0x80
    while more:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        more = byte & 0x80
    return (-value if first & 0x40 else value), at


def find_string(payload, tag):
    """The root string field of the tag, skipping the integer and string fields before it."""
    at = 0
    while at + 4 <= len(payload):
        got = struct.unpack('>I', payload[at:at + 3] + b'\x00')[0]
        kind = payload[at + 3]
        at += 4
        if kind == 0:
            _, at = read_varint(payload, at)
        elif kind == 6 and payload[at] == 127:
            at += 1
        elif kind in (1, 2):
            length, at = read_varint(payload, at)
            if got == tag and kind == 1:
                return payload[at:at + length - 1].decode()
            at += length
        else:
            return None
    return None


# Tags of the redirector's records.
SERVICE_NAME = 0xBA1B6500
ADDRESS = 0x86493200
UNION_MEMBER = 0xDA1B3500
HOST_NAME = 0xA2FCF400
IPV4 = 0xA7000000
PORT = 0xC2FCB400
SECURE = 0xCE58F500


def server_instance(port):
    ip_address = string(HOST_NAME, '127.0.0.1') + integer(IPV4, 0x7F000001) + integer(PORT, port) + b'\x00'
    return header(ADDRESS, 6) + b'\x00' + header(UNION_MEMBER, 3) + ip_address + integer(SECURE, 1)


# Frames: a 12-byte header (longer with the flags of byte 9) and the payload.
def frame(kind, component, command, message_id, payload=b'', error=0):
    return (struct.pack('>HHHH', len(payload), component, command, error) +
            bytes([kind << 4, (message_id >> 16) & 0xF]) + struct.pack('>H', message_id & 0xFFFF) + payload)


def serve_frames(stream, name, answer):
    buffered = b''
    while True:
        while len(buffered) < 12:
            data = stream.recv()
            if not data:
                return
            buffered += data
        length, component, command, _ = struct.unpack('>HHHH', buffered[:8])
        flags = buffered[9] >> 4
        size = 2 * (6 + (flags & 3))
        while len(buffered) < size:
            data = stream.recv()
            if not data:
                return
            buffered += data
        if flags & 1:
            length |= struct.unpack('>H', buffered[12:14])[0] << 16
        while len(buffered) < size + length:
            data = stream.recv()
            if not data:
                return
            buffered += data
        kind = buffered[8] >> 4
        message_id = (buffered[9] & 0xF) << 16 | struct.unpack('>H', buffered[10:12])[0]
        payload = buffered[size:size + length]
        buffered = buffered[size + length:]
        if kind != 0:
            continue
        line = '%s %d %d' % (name, component, command)
        reply = answer(component, command, payload)
        if component == 5 and command == 1:
            line += ' service ' + str(find_string(payload, SERVICE_NAME))
        if component == 1 and command == 40:
            line += ' account %s %s' % (find_string(payload, EMAIL),
                                        'refused' if reply and reply[0] else 'accepted')
        if component == 1 and command == 110:
            line += ' persona ' + str(find_string(payload, PERSONA_NAME_TAG))
        record(line)
        if reply is None:
            continue
        error, body = reply[:2]
        stream.send(frame(3 if error else 1, component, command, message_id, body, error))
        for notified_component, notification, notice in (reply[2] if len(reply) > 2 else []):
            stream.send(frame(2, notified_component, notification, 0, notice))


# SSL 3.0, the server side of RSA key exchange with RC4 and SHA-1 (suite 5).
def rc4(key_bytes):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key_bytes[i % len(key_bytes)]) & 0xFF
        state[i], state[j] = state[j], state[i]
    position = [0, 0]

    def crypt(data):
        i, j = position
        out = bytearray(len(data))
        for n, byte in enumerate(data):
            i = (i + 1) & 0xFF
            j = (j + state[i]) & 0xFF
            state[i], state[j] = state[j], state[i]
            out[n] = byte ^ state[(state[i] + state[j]) & 0xFF]
        position[0], position[1] = i, j
        return bytes(out)
    return crypt


def mac(secret, sequence, kind, data):
    inner = hashlib.sha1(secret + b'\x36' * 40 + struct.pack('>QBH', sequence, kind, len(data)) + data).digest()
    return hashlib.sha1(secret + b'\x5c' * 40 + inner).digest()


def finished(master, messages, sender):
    md5 = hashlib.md5(master + b'\x5c' * 48 + hashlib.md5(messages + sender + master + b'\x36' * 48).digest())
    sha = hashlib.sha1(master + b'\x5c' * 40 + hashlib.sha1(messages + sender + master + b'\x36' * 40).digest())
    return md5.digest() + sha.digest()


def derive(secret, first, second, rounds):
    return b''.join(hashlib.md5(secret + hashlib.sha1(bytes([0x41 + n]) * (n + 1) + secret + first + second).digest())
                    .digest() for n in range(rounds))


class Ssl3Stream:
    def __init__(self, connection):
        self.connection = connection
        self.received = b''
        self.encrypt = self.decrypt = None
        self.send_sequence = self.receive_sequence = 0

    def raw_record(self):
        while len(self.received) < 5:
            data = self.connection.recv(65536)
            if not data:
                return None, None
            self.received += data
        kind, major, minor, length = struct.unpack('>BBBH', self.received[:5])
        if (major, minor) != (3, 0):
            raise ValueError('record version %d.%d' % (major, minor))
        while len(self.received) < 5 + length:
            data = self.connection.recv(65536)
            if not data:
                return None, None
            self.received += data
        body = self.received[5:5 + length]
        self.received = self.received[5 + length:]
        if self.decrypt:
            body = self.decrypt(body)
            data, check = body[:-20], body[-20:]
            if mac(self.client_mac, self.receive_sequence, kind, data) != check:
                raise ValueError('record MAC differs')
            self.receive_sequence += 1
            body = data
        return kind, body

    def send_record(self, kind, data):
        if self.encrypt:
            data = self.encrypt(data + mac(self.server_mac, self.send_sequence, kind, data))
            self.send_sequence += 1
        self.connection.sendall(struct.pack('>BBBH', kind, 3, 0, len(data)) + data)

    def handshake(self):
        messages = b''

        def handshake_message(expected):
            kind, body = self.raw_record()
            if kind is None:
                raise ValueError('the client closed the connection in the handshake')
            if kind != 22 or body[0] != expected:
                raise ValueError('expected handshake message %d, got record %s' % (expected, kind))
            return body

        def send_handshake(kind, body):
            nonlocal messages
            message = bytes([kind]) + struct.pack('>I', len(body))[1:] + body
            messages += message
            self.send_record(22, message)

        hello = handshake_message(1)
        messages += hello
        client_random = hello[6:38]
        session = hello[38]
        suites_at = 39 + session
        suites_length = struct.unpack('>H', hello[suites_at:suites_at + 2])[0]
        suites = [struct.unpack('>H', hello[suites_at + 2 + n:suites_at + 4 + n])[0] for n in range(0, suites_length, 2)]
        if 5 not in suites:
            raise ValueError('the client offers no RC4 with SHA-1')
        server_random = os.urandom(32)
        send_handshake(2, b'\x03\x00' + server_random + b'\x00' + b'\x00\x05' + b'\x00')
        certificates = struct.pack('>I', len(certificate))[1:] + certificate
        send_handshake(11, struct.pack('>I', len(certificates))[1:] + certificates)
        send_handshake(14, b'')
        exchange = handshake_message(16)
        messages += exchange
        pre_master = key.decrypt(exchange[4:], padding.PKCS1v15())
        if len(pre_master) != 48 or pre_master[:2] != b'\x03\x00':
            raise ValueError('the pre-master secret is not of SSL 3.0')
        master = derive(pre_master, client_random, server_random, 3)
        block = derive(master, server_random, client_random, 8)
        self.client_mac, self.server_mac = block[0:20], block[20:40]
        client_key, server_key = block[40:56], block[56:72]
        kind, body = self.raw_record()
        if kind != 20 or body != b'\x01':
            raise ValueError('expected the client\'s ChangeCipherSpec')
        self.decrypt = rc4(client_key)
        client_finished = handshake_message(20)
        if client_finished[4:] != finished(master, messages, b'CLNT'):
            raise ValueError('the client\'s Finished differs')
        messages += client_finished
        self.send_record(20, b'\x01')
        self.encrypt = rc4(server_key)
        self.send_record(22, b'\x14\x00\x00\x24' + finished(master, messages, b'SRVR'))

    def recv(self):
        while True:
            kind, body = self.raw_record()
            if kind is None:
                return b''
            if kind == 21:
                return b''
            if kind == 23:
                return body

    def send(self, data):
        for at in range(0, len(data), 16000):
            self.send_record(23, data[at:at + 16000])


def ssl3(connection):
    stream = Ssl3Stream(connection)
    stream.handshake()
    return stream


def serve(listener, name, make_stream, answer):
    while True:
        connection, _ = listener.accept()

        def run(connection=connection):
            try:
                stream = make_stream(connection)
                serve_frames(stream, name, answer)
            except (OSError, ValueError) as problem:
                record('%s refused: %s' % (name, problem))
            finally:
                connection.close()
        threading.Thread(target=run, daemon=True).start()


def listen():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(('127.0.0.1', 0))
    listener.listen(8)
    return listener


COMMAND_NOT_FOUND = 0x4003


# The one account of the service: its e-mail and password, its account id, its persona and
# the user id of the persona's session. The game knows the signed-in player by one id: the web
# API's account (signed in with the login's account id) is compared with the online platform's
# user id, and the player's loot is owned by it, so the account and the session's user share it.
ACCOUNT_EMAIL = 'pilot@quillmoor.test'
ACCOUNT_PASSWORD = 'Sample-Password-7'
USER_ID = 2002
ACCOUNT_ID = USER_ID
PERSONA_NAME = 'SamplePilot'
PERSONA_ID = 3003
# Error codes of the Authentication component: the high half of the header's error word (the
# low half is the component).
AUTH_ERR_INVALID_USER = 0xB
AUTH_ERR_INVALID_PASSWORD = 0xC
AUTH_ERR_PERSONA_NOT_FOUND = 0x12

# Tags of the Authentication and UserSessions records the service reads or writes.
EMAIL = 0xB61A6C00
PASSWORD = 0xC21CF300
PERSONA_NAME_TAG = 0xC2E86D00
LOGIN_TOKEN = 0xC23D2B00
PERSONA_DETAILS_LIST = 0xC2CCF400
LOGIN_SESSION_KEY = 0xCEB97900
ACCOUNT_ID_TAG = 0xD6990000
DISPLAY_NAME = 0x933BAD00
PERSONA_ID_TAG = 0xC2990000
SESSION_USER_ID = 0x8B5A6400
SESSION_KEY = 0xAE5E4000
PERSONA_DETAILS = 0xC24D2C00
USER_INFO = 0xD7397200
BLAZE_ID = 0xA6400000
USER_NAME = 0xBA1B6500


def persona_fields():
    return string(DISPLAY_NAME, PERSONA_NAME) + integer(PERSONA_ID_TAG, PERSONA_ID)


def login_response():
    """LoginResponse: the token, the account's one persona, the session key and the account id."""
    personas = header(PERSONA_DETAILS_LIST, 4) + bytes([3]) + varint(1) + persona_fields() + b'\x00'
    return (string(LOGIN_TOKEN, 'token-%d' % ACCOUNT_ID) + personas + string(LOGIN_SESSION_KEY, 'key-%d' % ACCOUNT_ID) +
            integer(ACCOUNT_ID_TAG, ACCOUNT_ID))


def session_info():
    """SessionInfo of the persona's session: user id, session key, e-mail, persona, account id."""
    return (integer(SESSION_USER_ID, USER_ID) + string(SESSION_KEY, 'session-%d' % USER_ID) +
            string(EMAIL, ACCOUNT_EMAIL) + header(PERSONA_DETAILS, 3) + persona_fields() + b'\x00' +
            integer(ACCOUNT_ID_TAG, ACCOUNT_ID))


def user_added():
    """NotifyUserAdded of the signed-in user: its identification (user id and name)."""
    return header(USER_INFO, 3) + integer(BLAZE_ID, USER_ID) + string(USER_NAME, PERSONA_NAME) + b'\x00'


USER_SESSIONS = 0x7802


def server_answer(component, command, payload):
    """(error, reply payload[, notifications after the reply]) or None for no reply."""
    if component == 9 and command in (2, 7, 8):  # Util: ping, pre-authentication, post-authentication
        return 0, b''
    if component == 9 and command == 22:  # the client metrics: sent without a reply handler
        return None
    if component == 1 and command == 40:  # Authentication: login
        if find_string(payload, EMAIL) != ACCOUNT_EMAIL:
            return AUTH_ERR_INVALID_USER, b''
        if find_string(payload, PASSWORD) != ACCOUNT_PASSWORD:
            return AUTH_ERR_INVALID_PASSWORD, b''
        return 0, login_response()
    if component == 1 and command == 110:  # Authentication: loginPersona
        if find_string(payload, PERSONA_NAME_TAG) != PERSONA_NAME:
            return AUTH_ERR_PERSONA_NOT_FOUND, b''
        # The session's user joins the server's registry of sessions.
        return 0, session_info(), [(USER_SESSIONS, 2, user_added())]
    if component == USER_SESSIONS and command == 20:  # updateNetworkInfo
        return 0, b''
    return COMMAND_NOT_FOUND, b''


main_listener = listen()
main_port = main_listener.getsockname()[1]


def redirector_answer(component, command, payload):
    if component == 5 and command == 1:
        return 0, server_instance(main_port)
    return COMMAND_NOT_FOUND, b''


redirector_listener = listen()
threading.Thread(target=serve, args=(main_listener, 'server', ssl3, server_answer), daemon=True).start()
with open(port_file + '.tmp', 'w') as out:
    out.write(str(redirector_listener.getsockname()[1]))
os.rename(port_file + '.tmp', port_file)
serve(redirector_listener, 'redirector', ssl3, redirector_answer)
