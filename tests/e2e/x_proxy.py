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


def main():
    target = server_address()
    number, listener = listen()
    print(number, flush=True)
    peers = {}  # socket -> socket it forwards to
    clients = []
    deaf = False
    while True:
        watched = [listener, sys.stdin] + ([] if deaf else list(peers))
        readable, _, _ = select.select(watched, [], [])
        for sock in readable:
            if sock is sys.stdin:
                line = sys.stdin.readline()
                if not line:
                    return
                if line.strip() == "deaf" and not deaf:
                    deaf = True
                    for client in clients:
                        client.shutdown(socket.SHUT_RD)
            elif sock is listener:
                client, _ = listener.accept()
                server = connect_server(target)
                peers[client] = server
                peers[server] = client
                clients.append(client)
            elif not deaf:
                data = sock.recv(65536)
                if not data:
                    other = peers.pop(sock)
                    peers.pop(other, None)
                    for gone in (sock, other):
                        if gone in clients:
                            clients.remove(gone)
                        gone.close()
                    continue
                peers[sock].sendall(data)


if __name__ == "__main__":
    main()
