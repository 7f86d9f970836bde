#!/usr/bin/env python3
"""A stand-in for the creature pool's object store, for the pool tests.

Serves the five calls of the pool client over HTTPS on 127.0.0.1 at a free
port (written to DIR/port once it listens): list a bucket's objects, get an
object ("alt=media"), upload one ("uploadType=media&name="), delete one, and
a bucket's metadata. Buckets named with --bucket exist and start empty;
--seed BUCKET/NAME=TEXT puts an object in one. Every call must carry the
test key in "key"; others are answered 403.

Every request is appended to DIR/requests.log as one JSON line:
  {"event": "request", "method", "raw" (path and query as sent), "path",
   "bucket", "object" (decoded), "query" (decoded), "body_len",
   "content_type", "key_ok"}
and, once answered, {"event": "answered", "raw", "status", "sent"}. The
slow-body mode adds {"event": "half"} after the first half of an answer and
{"event": "rest"} just before the rest; the
plain listener of the redirect mode adds {"event": "plain"} for every
connection it gets.

Fault modes (--mode):
  store            the store as above (the default)
  status           every call answers --status with a short error body
  delay            every call waits --delay-ms before it is handled
  list             list calls answer 200 with --list-body as it is
  slowbody         object gets send half, wait --delay-ms, send the rest
  oversize         every call answers 200 with --size bytes, no length given
  oversize-declared  the same with the length declared
  redirect         every call answers 302 to plain http on a listener of ours
  cut              every call declares a 200 answer of 1000 bytes, sends 100
                   and closes the connection
In every mode an object whose name begins "wait-<ms>" waits that long first.

Written for these tests only; nothing of it ships.
"""

import argparse
import json
import os
import re
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ARGS = None
LOG_LOCK = threading.Lock()
STORE_LOCK = threading.Lock()
BUCKETS = {}
PLAIN_PORT = 0


def log(entry):
    with LOG_LOCK:
        with open(os.path.join(ARGS.dir, "requests.log"), "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")


def split_target(raw):
    """The call's kind, bucket and object from the raw path. Segments are
    split before they are decoded, so an encoded "/" stays in its name."""
    parts = urllib.parse.urlsplit(raw)
    segments = parts.path.split("/")
    decoded = [urllib.parse.unquote(s, errors="surrogateescape") for s in segments]
    query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
    kind, bucket, obj = "unknown", None, None
    if len(segments) == 5 and segments[1:4] == ["storage", "v1", "b"]:
        kind, bucket = "bucket", decoded[4]
    elif len(segments) == 6 and segments[1:4] == ["storage", "v1", "b"] and segments[5] == "o":
        kind, bucket = "list", decoded[4]
    elif len(segments) == 7 and segments[1:4] == ["storage", "v1", "b"] and segments[5] == "o":
        kind, bucket, obj = "object", decoded[4], decoded[6]
    elif len(segments) == 7 and segments[1:5] == ["upload", "storage", "v1", "b"] and segments[6] == "o":
        kind, bucket, obj = "upload", decoded[5], query.get("name")
    return kind, bucket, obj, query, parts.path


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "PoolStub"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json", headers=None):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)
        return status, len(data)

    def handle_call(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        kind, bucket, obj, query, path = split_target(self.path)
        key_ok = query.get("key") == ARGS.key
        log({"event": "request", "method": self.command, "raw": self.path, "path": path, "kind": kind,
             "bucket": bucket, "object": obj, "query": query, "body_len": len(body),
             "content_type": self.headers.get("Content-Type"), "key_ok": key_ok})
        if ARGS.mode == "delay":
            time.sleep(ARGS.delay_ms / 1000.0)
        wait = re.match(r"wait-(\d+)", obj or "")
        if wait:
            time.sleep(int(wait.group(1)) / 1000.0)
        status, sent = self.respond(kind, bucket, obj, query, body, key_ok)
        log({"event": "answered", "raw": self.path, "status": status, "sent": sent})

    def respond(self, kind, bucket, obj, query, body, key_ok):
        mode = ARGS.mode
        if mode == "redirect":
            location = "http://127.0.0.1:%d%s" % (PLAIN_PORT, self.path)
            return self.answer(302, "", "text/plain", {"Location": location})
        if mode == "cut":
            return self.cut_short()
        if mode in ("oversize", "oversize-declared"):
            return self.stream_oversize(mode == "oversize-declared")
        if mode == "status":
            return self.answer(ARGS.status, '{"error":{"code":%d}}' % ARGS.status)
        if not key_ok:
            return self.answer(403, '{"error":{"code":403,"message":"bad key"}}')
        data = None
        with STORE_LOCK:
            objects = BUCKETS.get(bucket)
            if kind == "list" and mode == "list":
                return self.answer(200, ARGS.list_body)
            if objects is None:
                return self.answer(404, '{"error":{"code":404,"message":"no such bucket"}}')
            if kind == "bucket" and self.command == "GET":
                return self.answer(200, json.dumps({"kind": "storage#bucket", "name": bucket}))
            if kind == "list" and self.command == "GET":
                listing = {"kind": "storage#objects"}
                if objects:
                    listing["items"] = [{"kind": "storage#object", "name": n, "bucket": bucket}
                                        for n in sorted(objects)]
                return self.answer(200, json.dumps(listing))
            if kind == "upload" and self.command == "POST" and query.get("uploadType") == "media" and obj:
                objects[obj] = body
                return self.answer(200, json.dumps({"kind": "storage#object", "name": obj, "bucket": bucket}))
            if kind == "object" and self.command == "DELETE":
                if objects.pop(obj, None) is None:
                    return self.answer(404, '{"error":{"code":404}}')
                return self.answer(204, "")
            if kind == "object" and self.command == "GET" and query.get("alt") == "media":
                if obj not in objects:
                    return self.answer(404, '{"error":{"code":404,"message":"no such object"}}')
                data = objects[obj]
        if data is not None and mode == "slowbody":
            return self.send_slowly(data)
        if data is not None:
            return self.answer(200, data, "application/octet-stream")
        return self.answer(400, '{"error":{"code":400}}')

    def send_slowly(self, data):
        half = len(data) // 2
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data[:half])
        self.wfile.flush()
        log({"event": "half"})
        time.sleep(ARGS.delay_ms / 1000.0)
        # Logged before the rest is written, so a reader that has not seen
        # this entry knows the last byte is not yet on its way.
        log({"event": "rest"})
        self.wfile.write(data[half:])
        return 200, len(data)

    def cut_short(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", "1000")
        self.end_headers()
        self.wfile.write(b"[" + b" " * 99)
        self.wfile.flush()
        self.close_connection = True
        return 200, 100

    def stream_oversize(self, declared):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        if declared:
            self.send_header("Content-Length", str(ARGS.size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        chunk = b"x" * 65536
        sent = 0
        try:
            while sent < ARGS.size:
                piece = chunk[: min(len(chunk), ARGS.size - sent)]
                self.wfile.write(piece)
                sent += len(piece)
        except OSError:
            self.close_connection = True
        return 200, sent

    def do_GET(self):
        self.handle_call()

    def do_POST(self):
        self.handle_call()

    def do_DELETE(self):
        self.handle_call()


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # Refused handshakes and clients that hang up are expected here.
        pass


def plain_listener(sock):
    while True:
        conn, _ = sock.accept()
        log({"event": "plain"})
        conn.close()


def main():
    global ARGS, PLAIN_PORT
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--certkey", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--mode", default="store")
    parser.add_argument("--status", type=int, default=500)
    parser.add_argument("--delay-ms", type=int, default=0)
    parser.add_argument("--list-body", default="")
    parser.add_argument("--size", type=int, default=64 * 1024 * 1024)
    parser.add_argument("--bucket", action="append", default=[])
    parser.add_argument("--seed", action="append", default=[])
    ARGS = parser.parse_args()
    for name in ARGS.bucket:
        BUCKETS[name] = {}
    for seed in ARGS.seed:
        where, text = seed.split("=", 1)
        bucket, name = where.split("/", 1)
        BUCKETS.setdefault(bucket, {})[name] = text.encode("utf-8")

    if ARGS.mode == "redirect":
        plain = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        plain.bind(("127.0.0.1", 0))
        plain.listen(16)
        PLAIN_PORT = plain.getsockname()[1]
        threading.Thread(target=plain_listener, args=(plain,), daemon=True).start()

    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(ARGS.cert, ARGS.certkey)
    # The handshake runs in the request's own thread, so a client that
    # refuses the certificate never holds up the others.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    port_file = os.path.join(ARGS.dir, "port")
    with open(port_file + ".tmp", "w") as out:
        out.write(str(server.server_address[1]))
    os.replace(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
