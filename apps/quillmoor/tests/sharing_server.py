#!/usr/bin/env python3
# The content-sharing service for the run test, over TLS on 127.0.0.1 (an ephemeral port,
# written to the port file once listening): the feeds (the asset feed of 501 with one creature,
# every other feed empty), that creature's model (the sample creature) and picture (a 4 x 3 PNG
# written here), asset id checks (an id the service does not hold is answered "Unknown" with
# the next id 9000, the first id it hands out) and asset uploads (answered "Success" with the
# next id 9001). Every request line is appended to the request log.
#   sharing_server.py <certificate> <key> <model file> <port file> <request log>
import http.server
import socketserver
import ssl
import struct
import sys
import zlib

certificate, key, model_file, port_file, request_log = sys.argv[1:6]
ATOM = 'http://www.w3.org/2005/Atom'
TAG = 'tag:quillmoor.invalid,2006:'


def png():
    width, height = 4, 3
    raw = b''.join(b'\x00' + bytes([40, 120, 200] * width) for _ in range(height))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def feed(base, entries):
    body = ''.join(
        '<entry><id>%sasset/%d</id><title>Shared %d</title><updated>2008-06-18T09:00:00Z</updated>'
        '<author><name>Mossa</name><uri>77</uri></author>'
        '<link rel="enclosure" type="application/x-creature+xml" href="%s/models/%d.xml"/>'
        '<link rel="enclosure" type="image/png" href="%s/pictures/%d.png"/></entry>' % (TAG, n, n, base, n, base, n)
        for n in entries)
    return ('<?xml version="1.0"?><feed xmlns="%s"><id>%saggregator/Creature</id><title>Shared creatures</title>%s'
            '</feed>' % (ATOM, TAG, body)).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind):
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def record(self):
        with open(request_log, 'a') as log:
            log.write('%s %s\n' % (self.command, self.path))

    def do_GET(self):
        self.record()
        base = 'https://localhost:%d' % self.server.server_address[1]
        path = self.path.split('?')[0]
        if path == '/seedvault/feed/asset/501':
            self.answer(200, feed(base, [501]), 'application/atom+xml')
        elif path.startswith('/seedvault/feed'):
            self.answer(200, feed(base, []), 'application/atom+xml')
        elif path == '/models/501.xml':
            self.answer(200, open(model_file, 'rb').read(), 'text/xml')
        elif path == '/pictures/501.png':
            self.answer(200, png(), 'image/png')
        elif path.startswith('/seedvault/asset/check/'):
            self.answer(200, b'<SeedvaultResponse><Status>Unknown</Status><next-id>9000</next-id></SeedvaultResponse>',
                        'text/xml')
        else:
            self.answer(404, b'none', 'text/plain')

    def do_POST(self):
        self.record()
        length = int(self.headers.get('Content-Length', '0'))
        self.rfile.read(length)
        if self.path.split('?')[0] == '/seedvault/asset/upload':
            self.answer(200, b'<SeedvaultResponse><Status>Success</Status><next-id>9001</next-id></SeedvaultResponse>',
                        'text/xml')
        else:
            self.answer(404, b'none', 'text/plain')


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + '.tmp', 'w') as out:
    out.write(str(server.server_address[1]))
import os
os.rename(port_file + '.tmp', port_file)
server.serve_forever()
