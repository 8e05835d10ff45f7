#!/usr/bin/env python3
"""A display that passes X connections through to $DISPLAY until told to go deaf.

Prints the number of its own display (an abstract socket, so nothing is left
on disk) once it listens. A line "deaf" on standard input makes it stop reading
every client, without closing: the client's next write fails with EPIPE and
raises SIGPIPE, while its reads see no end. That is a server that has gone in
the worst order, made certain. End of input ends the proxy.
"""

import os
import re
import select
import socket
import sys
import threading

deaf = threading.Event()


def server_address():
    match = re.fullmatch(r"[^:]*:(\d+)(\.\d+)?", os.environ.get("DISPLAY", ""))
    if not match:
        sys.exit("x_proxy: DISPLAY must name a local display")
    return match.group(1)


def connect_server(number):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        sock.connect("\0/tmp/.X11-unix/X" + number)
    except OSError:
        sock.close()
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.connect("/tmp/.X11-unix/X" + number)
    return sock


def listen():
    for number in range(700, 800):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.bind("\0/tmp/.X11-unix/X%d" % number)
        except OSError:
            sock.close()
            continue
        # Leave alone a number that a server already has on disk.
        if os.path.exists("/tmp/.X11-unix/X%d" % number):
            sock.close()
            continue
        sock.listen(8)
        return number, sock
    sys.exit("x_proxy: no free display number")


def pump(source, sink):
    """One direction of one connection, in a thread of its own: a proxy that
    waited on one side while the other filled up would stall the server."""
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            # Deaf, what arrives is dropped: a client's queue drained, its
            # writer blocked on a full socket goes on to find it closed.
            if not deaf.is_set():
                sink.sendall(data)
    except OSError:
        pass
    if deaf.is_set():
        return  # both ends stay open, unread
    for sock in (source, sink):
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
    source.close()


def main():
    target = server_address()
    number, listener = listen()
    print(number, flush=True)
    clients = []
    while True:
        readable, _, _ = select.select([listener, sys.stdin], [], [])
        if sys.stdin in readable:
            line = sys.stdin.readline()
            if not line:
                return
            if line.strip() == "deaf" and not deaf.is_set():
                deaf.set()
                for client in clients:
                    try:
                        client.shutdown(socket.SHUT_RD)
                    except OSError:
                        pass  # already gone
        if listener in readable:
            client, _ = listener.accept()
            server = connect_server(target)
            clients.append(client)
            for source, sink in ((client, server), (server, client)):
                threading.Thread(target=pump, args=(source, sink), daemon=True).start()


if __name__ == "__main__":
    main()
