#!/usr/bin/env python3
"""The pool tests' HTTPS stub (pool_stub.py) on its own: "stop" drops every
connection of the listener, also one it accepted just before whose handler
had not started yet. Such a connection is closed at once, never held open:
in the delay mode it would otherwise wait long after the stop for an answer.

The listener is run in this process, and its handlers are held at their
start by the test, so the stop comes between the accept and the handler on
any machine.

    test_pool_stub.py [unittest arguments]
"""
import contextlib
import importlib.util
import io
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = "Stub_Test_Key_0123456789_abcdefghijklmn"
# How long a call in the delay mode waits before it is answered: far longer
# than a dropped connection takes to show as closed.
HELD_MS = 600000
# How long the client waits for the connection to end or be answered: many
# times what a busy machine needs, far less than HELD_MS.
ENDED_SECONDS = 60


def load_stub():
    """pool_stub.py as a module; what it tells of its start goes nowhere."""
    stub_source = importlib.util.spec_from_file_location("pool_stub", os.path.join(HERE, "pool_stub.py"))
    stub = importlib.util.module_from_spec(stub_source)
    with contextlib.redirect_stdout(io.TextIOWrapper(io.BytesIO())):
        stub_source.loader.exec_module(stub)
    return stub


def make_certificate(folder):
    """A certificate for 127.0.0.1 and its key; the client does not check it."""
    cert, key = os.path.join(folder, "host.pem"), os.path.join(folder, "host.key")
    subprocess.run(["openssl", "req", "-x509", "-days", "1", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", key,
                    "-out", cert], check=True, capture_output=True)
    return cert, key


class PoolStubStop(unittest.TestCase):
    def setUp(self):
        if shutil.which("openssl") is None:
            self.skipTest("the stub's certificate needs openssl (tools/install-deps.sh test installs it)")
        self.tmp = tempfile.TemporaryDirectory(prefix="vt_poolstub_test_")
        cert, key = make_certificate(self.tmp.name)
        self.stub = load_stub()
        args = self.stub.parser().parse_args(["--dir", self.tmp.name, "--cert", cert, "--certkey", key, "--key",
                                              KEY, "--mode", "delay", "--delay-ms", str(HELD_MS),
                                              "--bucket", "pool"])
        self.run = self.stub.Run(args)
        self.addCleanup(self.tmp.cleanup)

    def test_a_connection_accepted_before_the_stop_is_closed_at_once(self):
        accepted, go = threading.Event(), threading.Event()
        handle = self.run.server.finish_request

        def held(request, address):
            accepted.set()
            go.wait()
            handle(request, address)

        self.run.server.finish_request = held
        raw = socket.create_connection(("127.0.0.1", self.run.port), timeout=ENDED_SECONDS)
        self.addCleanup(raw.close)
        self.assertTrue(accepted.wait(ENDED_SECONDS), "the listener never accepted the connection")
        self.run.stop()
        go.set()

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        answer = b""
        try:
            with context.wrap_socket(raw, server_hostname="127.0.0.1") as tls:
                tls.sendall(b"GET /storage/v1/b/pool/o?key=" + KEY.encode() + b" HTTP/1.1\r\n"
                            b"Host: 127.0.0.1\r\n\r\n")
                while True:
                    piece = tls.recv(4096)
                    if not piece:
                        break
                    answer += piece
        except socket.timeout:
            self.fail("a connection accepted just before the stop was still held open %d s later"
                      % ENDED_SECONDS)
        except (ssl.SSLError, OSError):
            pass
        self.assertEqual(answer, b"", "a stopped listener answered")


if __name__ == "__main__":
    unittest.main()
