#!/usr/bin/env python3
"""A stand-in for the creature pool's object store, for the pool tests.

One process serves a whole test program. It reads commands on its standard
input, one a line, and answers each on its standard output:
  start ["--dir", DIR, "--cert", ...]   (the options below, as a JSON list)
      opens a listener with those options on a free port of 127.0.0.1 and
      answers "listening PORT"
  stop PORT
      closes that listener and drops its open connections (also one it
      accepted whose handler has not started yet), so nothing listens or
      answers there any more; answers "stopped PORT"
  release PORT NAME
      lets that listener answer the call for the object NAME held by
      --in-turn (below); answers "released NAME"
A command it cannot carry out is answered "error WHY". Before it reads its
first command it tells how far its start has come in "progress WHAT" lines,
the last being "progress ready", so a slow start on a busy machine can be
told from one that has stopped. It ends when its standard input ends.

Each listener serves the five calls of the pool client over HTTPS: list a
bucket's objects, get an object ("alt=media"), upload one
("uploadType=media&name="), delete one, and a bucket's metadata. Buckets
named with --bucket exist and start empty; --seed BUCKET/NAME=TEXT puts an
object in one. Every call must carry the test key (--key) in "key"; others
are answered 403.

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
  silent           every call is read and the connection closed without a
                   byte of an answer
In every mode an object whose name begins "wait-<ms>" waits that long first.

With --in-turn N the first N calls are held until all N have come and the
test has released each by its object name, so the test decides when each
transfer can end, however slow the machine.

Written for these tests only; nothing of it ships.
"""

import sys


def tell(line):
    sys.stdout.buffer.write(line.encode("ascii", "backslashreplace") + b"\n")
    sys.stdout.buffer.flush()


# Loading the modules is most of the start, and on a busy machine it can take
# many seconds: each step is told as it is done.
tell("progress started")
import json  # noqa: E402
import os  # noqa: E402
import re  # noqa: E402
import socket  # noqa: E402
import threading  # noqa: E402
import time  # noqa: E402
import urllib.parse  # noqa: E402

tell("progress loaded the basics")
import argparse  # noqa: E402
import ssl  # noqa: E402

tell("progress loaded ssl")
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer  # noqa: E402

tell("progress loaded the http server")

LOG_LOCK = threading.Lock()
STORE_LOCK = threading.Lock()


class Run:
    """One listener with its own options, buckets and request log."""

    def __init__(self, args):
        self.args = args
        self.buckets = {name: {} for name in args.bucket}
        for seed in args.seed:
            where, text = seed.split("=", 1)
            bucket, name = where.split("/", 1)
            self.buckets.setdefault(bucket, {})[name] = text.encode("utf-8", "surrogateescape")
        self.plain = None
        self.plain_port = 0
        self.connections = set()
        self.connections_lock = threading.Lock()
        # Set once the listener stops: a connection accepted before that
        # whose handler starts only afterwards is closed at once, as the stop
        # closed the others.
        self.closed = False
        # The calls held in turn: the names that came, those released, and
        # whether the listener stopped (which lets every held call go).
        self.turns = threading.Condition()
        self.came = []
        self.released = set()
        self.stopped = False
        if args.mode == "redirect":
            self.plain = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.plain.bind(("127.0.0.1", 0))
            self.plain.listen(16)
            self.plain_port = self.plain.getsockname()[1]
            threading.Thread(target=self.plain_listener, daemon=True).start()
        self.server = Server(("127.0.0.1", 0), Handler)
        self.server.run = self
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.certkey)
        # The handshake runs in the request's own thread, so a client that
        # refuses the certificate never holds up the others.
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True,
                                                 do_handshake_on_connect=False)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()

    def log(self, entry):
        with LOG_LOCK:
            with open(os.path.join(self.args.dir, "requests.log"), "a", encoding="utf-8") as out:
                out.write(json.dumps(entry) + "\n")

    def plain_listener(self):
        while True:
            try:
                conn, _ = self.plain.accept()
            except OSError:
                return
            self.log({"event": "plain"})
            conn.close()

    def release(self, name):
        with self.turns:
            self.released.add(name)
            self.turns.notify_all()

    def stop(self):
        """Nothing listens at the port afterwards, and every connection still
        open is dropped, as if the process had ended: also one accepted just
        before, whose handler had not started yet (it closes itself)."""
        with self.connections_lock:
            self.closed = True
        with self.turns:
            self.stopped = True
            self.turns.notify_all()
        self.server.shutdown()
        self.server.server_close()
        if self.plain:
            self.plain.close()
        with self.connections_lock:
            for conn in self.connections:
                try:
                    conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass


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

    def setup(self):
        self.run = self.server.run
        self.args = self.run.args
        with self.run.connections_lock:
            self.refused = self.run.closed
            if not self.refused:
                self.run.connections.add(self.request)
        if self.refused:
            try:
                self.request.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        super().setup()

    def handle(self):
        if not self.refused:
            super().handle()

    def finish(self):
        with self.run.connections_lock:
            self.run.connections.discard(self.request)
        super().finish()

    def wait_for_turn(self, name):
        """Holds the call until all calls to be held in turn have come and
        the test has released this one."""
        run = self.run
        with run.turns:
            if len(run.came) >= self.args.in_turn:
                return
            run.came.append(name)
            run.turns.notify_all()
            run.turns.wait_for(lambda: run.stopped or (len(run.came) >= self.args.in_turn and name in run.released))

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
        key_ok = query.get("key") == self.args.key
        self.run.log({"event": "request", "method": self.command, "raw": self.path, "path": path, "kind": kind,
             "bucket": bucket, "object": obj, "query": query, "body_len": len(body),
             "content_type": self.headers.get("Content-Type"), "key_ok": key_ok})
        if self.args.mode == "delay":
            time.sleep(self.args.delay_ms / 1000.0)
        if self.args.in_turn > 0:
            self.wait_for_turn(obj or "")
        wait = re.match(r"wait-(\d+)", obj or "")
        if wait:
            time.sleep(int(wait.group(1)) / 1000.0)
        status, sent = self.respond(kind, bucket, obj, query, body, key_ok)
        self.run.log({"event": "answered", "raw": self.path, "status": status, "sent": sent})

    def respond(self, kind, bucket, obj, query, body, key_ok):
        mode = self.args.mode
        if mode == "redirect":
            location = "http://127.0.0.1:%d%s" % (self.run.plain_port, self.path)
            return self.answer(302, "", "text/plain", {"Location": location})
        if mode == "cut":
            return self.cut_short()
        if mode == "silent":
            self.close_connection = True
            return 0, 0
        if mode in ("oversize", "oversize-declared"):
            return self.stream_oversize(mode == "oversize-declared")
        if mode == "status":
            return self.answer(self.args.status, '{"error":{"code":%d}}' % self.args.status)
        if not key_ok:
            return self.answer(403, '{"error":{"code":403,"message":"bad key"}}')
        data = None
        with STORE_LOCK:
            objects = self.run.buckets.get(bucket)
            if kind == "list" and mode == "list":
                return self.answer(200, self.args.list_body)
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
        self.run.log({"event": "half"})
        time.sleep(self.args.delay_ms / 1000.0)
        # Logged before the rest is written, so a reader that has not seen
        # this entry knows the last byte is not yet on its way.
        self.run.log({"event": "rest"})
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
            self.send_header("Content-Length", str(self.args.size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        chunk = b"x" * 65536
        sent = 0
        try:
            while sent < self.args.size:
                piece = chunk[: min(len(chunk), self.args.size - sent)]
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


class Refused(Exception):
    pass


class Parser(argparse.ArgumentParser):
    """Options it cannot read are answered as an error, not an exit."""

    def error(self, message):
        raise Refused(message)


def parser():
    made = Parser(prog="start")
    made.add_argument("--dir", required=True)
    made.add_argument("--cert", required=True)
    made.add_argument("--certkey", required=True)
    made.add_argument("--key", required=True)
    made.add_argument("--mode", default="store")
    made.add_argument("--status", type=int, default=500)
    made.add_argument("--delay-ms", type=int, default=0)
    made.add_argument("--list-body", default="")
    made.add_argument("--size", type=int, default=64 * 1024 * 1024)
    made.add_argument("--bucket", action="append", default=[])
    made.add_argument("--seed", action="append", default=[])
    made.add_argument("--in-turn", type=int, default=0)
    return made


def main():
    runs = {}
    tell("progress ready")
    for raw in sys.stdin.buffer:
        line = raw.decode("utf-8", "surrogateescape").rstrip("\n")
        command, _, rest = line.partition(" ")
        try:
            if command == "start":
                args = PARSER.parse_args(json.loads(rest))
                run = Run(args)
                runs[run.port] = run
                tell("listening %d" % run.port)
            elif command == "release":
                port, _, name = rest.partition(" ")
                run = runs.get(int(port))
                if not run:
                    raise ValueError("no listener at " + port)
                run.release(name)
                tell("released " + name)
            elif command == "stop":
                port = int(rest)
                run = runs.pop(port, None)
                if run:
                    run.stop()
                tell("stopped %d" % port)
            else:
                tell("error unknown command " + json.dumps(command))
        except (Refused, OSError, ValueError, ssl.SSLError) as e:
            tell("error " + " ".join(str(e).split()))
    # The test program has ended or let go of the stub.
    os._exit(0)


if __name__ == "__main__":
    PARSER = parser()
    main()
