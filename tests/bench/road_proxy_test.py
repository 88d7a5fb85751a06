#!/usr/bin/python3
"""The road bench's delaying proxy between a client and a server of plain
sockets: every byte in order in both directions at once, a close of either
side passed on after what it sent, a server that cannot be reached, and the
round trips it counts.
Argument: road_proxy.py. Exits 1 on a failure."""
import hashlib
import os
import random
import signal
import socket
import subprocess
import sys
import tempfile
import threading

PROXY = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)


def stream(seed, size):
    """A stream no two runs or directions share, in pieces of varied sizes."""
    rng = random.Random(seed)
    sent = 0
    while sent < size:
        n = min(size - sent, rng.choice((1, 7, 500, 4096, 65536, 200000)))
        yield rng.randbytes(n)
        sent += n


def digest(seed, size):
    h = hashlib.sha256()
    for piece in stream(seed, size):
        h.update(piece)
    return h.hexdigest()


def read_all(sock, size=None):
    """Every byte until the other side closes (or size bytes), hashed, and
    their count."""
    h, n = hashlib.sha256(), 0
    while size is None or n < size:
        data = sock.recv(1 << 16 if size is None else min(1 << 16, size - n))
        if not data:
            break
        h.update(data)
        n += len(data)
    return h.hexdigest(), n


class Target:
    """A Unix socket server whose connections run handler(conn) each."""

    def __init__(self, folder, handler):
        self.path = os.path.join(folder, "target.sock")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(self.path)
        self.sock.listen()
        self.results = []
        threading.Thread(target=self.accept, args=(handler,), daemon=True).start()

    def accept(self, handler):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=lambda: self.results.append(handler(conn)),
                             daemon=True).start()


class Proxy:
    def __init__(self, target):
        self.proc = subprocess.Popen([sys.executable, PROXY, target, "--delay-ms", "2"],
                                     stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().split()
        if line[:1] != ["listening"]:
            sys.exit("the proxy did not start: %s" % line)
        self.port = int(line[2])

    def connect(self):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=60)
        return sock

    def round_trips(self):
        self.proc.send_signal(signal.SIGUSR1)
        return int(self.proc.stdout.readline())

    def end(self):
        self.proc.terminate()
        self.proc.wait()


def both_ways(folder):
    """Both sides send 8 MB and read the other's at the same time: neither
    waits on the other, so a proxy that stalls one direction for the other
    would hang here, and one that mixes up pieces gets another hash."""
    size = 8 << 20

    def server(conn):
        with conn:
            reader = threading.Thread(target=lambda: got.append(read_all(conn, size)))
            got = []
            reader.start()
            for piece in stream("down", size):
                conn.sendall(piece)
            # The proxy closes both sides at the first end it sees: the
            # server ends only once the client's stream is all in.
            reader.join()
            conn.shutdown(socket.SHUT_WR)
            return got[0]

    target = Target(folder, server)
    proxy = Proxy(target.path)
    try:
        sock = proxy.connect()
        got = []
        reader = threading.Thread(target=lambda: got.append(read_all(sock)))
        reader.start()
        for piece in stream("up", size):
            sock.sendall(piece)
        # The server's close after its stream ends the client's read.
        reader.join(120)
        check(got == [(digest("down", size), size)], "the server's bytes came whole and in order")
        sock.close()
        for _ in range(600):
            if target.results:
                break
            threading.Event().wait(0.1)
        check(target.results == [(digest("up", size), size)],
              "the client's bytes came whole and in order")
    finally:
        proxy.end()


def closes(folder):
    """A close of either side reaches the other, after the bytes it sent."""
    def server(conn):
        data = b""
        while len(data) < 4:
            data += conn.recv(4 - len(data))
        if data == b"shut":
            conn.sendall(b"bye")
            conn.close()
            return "closed"
        # Else the client closes: the end comes after its four bytes.
        rest = read_all(conn)
        conn.close()
        return ("saw the end", data, rest[1])

    target = Target(folder, server)
    proxy = Proxy(target.path)
    try:
        sock = proxy.connect()
        sock.sendall(b"shut")
        check(read_all(sock) == (hashlib.sha256(b"bye").hexdigest(), 3),
              "the server's last bytes, then the end, reach the client")
        sock.close()
        sock = proxy.connect()
        sock.sendall(b"stay")
        sock.close()
        for _ in range(600):
            if len(target.results) == 2:
                break
            threading.Event().wait(0.1)
        check(("saw the end", b"stay", 0) in target.results,
              "the client's bytes, then its close, reach the server")
    finally:
        proxy.end()


def unreachable(folder):
    """A target that is not there: the client's connection is closed and
    the proxy goes on serving."""
    proxy = Proxy(os.path.join(folder, "nobody.sock"))
    try:
        for _ in range(2):
            sock = proxy.connect()
            check(read_all(sock)[1] == 0, "a client of an unreachable server is closed")
            sock.close()
        check(proxy.proc.poll() is None, "the proxy still runs")
    finally:
        proxy.end()


def round_trips(folder):
    """A client that waits for each answer makes a round trip each time;
    pieces sent one after another before an answer are one."""
    def recv_exactly(sock, n):
        data = b""
        while len(data) < n:
            data += sock.recv(n - len(data))
        return data

    def server(conn):
        with conn:
            for asked, answer in ((b"a", b"b"), (b"cd", b"e"), (b"f", b"g")):
                if recv_exactly(conn, len(asked)) != asked:
                    return "wrong"
                conn.sendall(answer)
            return "done"

    target = Target(folder, server)
    proxy = Proxy(target.path)
    try:
        check(proxy.round_trips() == 0, "no round trip before a client")
        with proxy.connect() as sock:
            for asked, answer in (([b"a"], b"b"), ([b"c", b"d"], b"e")):
                for piece in asked:
                    sock.sendall(piece)
                check(recv_exactly(sock, 1) == answer, "the answer comes")
            check(proxy.round_trips() == 2, "two round trips counted")
            sock.sendall(b"f")
            check(recv_exactly(sock, 1) == b"g", "the answer comes")
        check(proxy.round_trips() == 3, "three round trips counted")
    finally:
        proxy.end()


for case in (both_ways, closes, unreachable, round_trips):
    with tempfile.TemporaryDirectory() as folder:
        case(folder)
sys.exit(1 if failures else 0)
