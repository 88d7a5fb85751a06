#!/usr/bin/python3
"""A server some way off: a loopback TCP proxy that holds every byte a fixed
time in each direction before passing it on, as a network of that latency
would. Bytes keep their order; a stream is delayed, not slowed, so a big
result takes the delay once, not once per piece. When either side closes,
what it sent before is delivered and then both sides are closed.

  road_proxy.py TARGET [--delay-ms 2] [--port 0]

TARGET is a Unix socket's path or HOST:PORT. Prints "listening 127.0.0.1
PORT" once it accepts connections and runs until ended. On SIGUSR1 it
prints the round trips its clients have made so far: on each connection,
each time the client sends after the server has sent (or first). The TCP
handshake with the proxy itself is not held: a new connection costs one
round trip less than across a network."""
import argparse
import asyncio
import signal
import sys

ROUND_TRIPS = [0]


async def connect(target):
    if target.startswith("/"):
        return await asyncio.open_unix_connection(target)
    host, port = target.rsplit(":", 1)
    return await asyncio.open_connection(host, int(port))


async def carry(reader, writer, delay, heard):
    """One direction: each piece read is stamped with the moment it may
    leave, and a writer of its own sends the pieces in turn at their
    moments, so that reading never waits for the delay. heard() is told of
    each piece as it comes."""
    loop = asyncio.get_running_loop()
    pieces = asyncio.Queue()

    async def send():
        while True:
            due, data = await pieces.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if data is None:
                return
            writer.write(data)
            await writer.drain()

    sender = asyncio.ensure_future(send())
    try:
        while True:
            try:
                data = await reader.read(1 << 16)
            except ConnectionError:
                data = b""
            pieces.put_nowait((loop.time() + delay, data or None))
            if not data:
                break
            heard()
        await sender
    finally:
        sender.cancel()


async def serve(client_reader, client_writer, target, delay):
    try:
        server_reader, server_writer = await connect(target)
    except OSError as e:
        print("road_proxy: cannot reach %s: %s" % (target, e), file=sys.stderr, flush=True)
        client_writer.close()
        return
    last = [None]

    def heard(side):
        if side == "client" and last[0] != "client":
            ROUND_TRIPS[0] += 1
        last[0] = side

    both = [asyncio.ensure_future(carry(client_reader, server_writer, delay,
                                        lambda: heard("client"))),
            asyncio.ensure_future(carry(server_reader, client_writer, delay,
                                        lambda: heard("server")))]
    try:
        # The first direction to end has delivered all it read: both sides
        # are closed then, the other direction's pieces with them.
        done, pending = await asyncio.wait(both, return_when=asyncio.FIRST_COMPLETED)
        for task in done:
            if not task.cancelled() and task.exception() and \
                    not isinstance(task.exception(), ConnectionError):
                print("road_proxy:", repr(task.exception()), file=sys.stderr, flush=True)
    finally:
        for task in both:
            task.cancel()
        for writer in (server_writer, client_writer):
            writer.close()
        for writer in (server_writer, client_writer):
            try:
                await writer.wait_closed()
            except ConnectionError:
                pass


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("target", help="a Unix socket's path or HOST:PORT")
    parser.add_argument("--delay-ms", type=float, default=2.0,
                        help="held this long in each direction (default 2)")
    parser.add_argument("--port", type=int, default=0, help="on 127.0.0.1 (default: any free)")
    args = parser.parse_args()
    delay = args.delay_ms / 1000
    server = await asyncio.start_server(
        lambda r, w: serve(r, w, args.target, delay), "127.0.0.1", args.port)
    asyncio.get_running_loop().add_signal_handler(
        signal.SIGUSR1, lambda: print(ROUND_TRIPS[0], flush=True))
    print("listening 127.0.0.1 %d" % server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
