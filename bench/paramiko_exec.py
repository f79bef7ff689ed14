#!/usr/bin/python3
"""Times exec requests with paramiko: one connection, then N times one channel, one exec request,
standard output read to its end. Prints one duration in microseconds per line.

usage: paramiko_exec.py PORT COUNT COMMAND [nodelay|default [PAUSE]]
(password in ZYXEL_EMULATOR_PASSWORD)

With "nodelay" the socket is opened with TCP_NODELAY; paramiko leaves Nagle's algorithm on, so
by default each small request may wait for the peer's delayed acknowledgement. With PAUSE
(seconds) the connection lies idle that long before each command; the pause is not timed.
"""
import os
import socket
import sys
import time

import paramiko


def main() -> int:
    port, count, command = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    sock = None
    if len(sys.argv) > 4 and sys.argv[4] == "nodelay":
        sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    pause = float(sys.argv[5]) if len(sys.argv) > 5 else 0.0
    client = paramiko.SSHClient()
    # The emulator makes a new host key at every start, as a reset router does.
    client.set_missing_host_key_policy(paramiko.AutoAddPolicy())
    client.connect("127.0.0.1", port=port, username="root",
                   password=os.environ["ZYXEL_EMULATOR_PASSWORD"],
                   look_for_keys=False, allow_agent=False, timeout=10, sock=sock)
    try:
        for _ in range(count):
            if pause > 0:
                time.sleep(pause)
            start = time.perf_counter()
            _, stdout, _ = client.exec_command(command, timeout=60)
            answer = stdout.read()
            elapsed = time.perf_counter() - start
            if answer != b"Operation succeeded\n":
                print(f"unexpected answer {answer!r}", file=sys.stderr)
                return 1
            print(int(elapsed * 1e6))
    finally:
        client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
