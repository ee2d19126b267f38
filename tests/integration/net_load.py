#!/usr/bin/env python3
"""A bounded network load: UDP datagrams to ADDRESS at RATE kB/s for SECONDS seconds.

Run inside a test host's namespace, it raises that host's send counters only. Prints
"sending" once the first datagram is out, so a test knows when the load began.
"""
import socket
import sys
import time


def main() -> int:
    address, rate_kb, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    payload = b"v" * 1400
    per_second = max(1, rate_kb * 1024 // len(payload))
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    start = time.monotonic()
    sent = 0
    announced = False
    while time.monotonic() - start < seconds:
        # Keep to the rate: send what is due by now, then wait a little.
        due = int((time.monotonic() - start) * per_second) + 1
        while sent < due:
            try:
                sock.sendto(payload, (address, 9))
            except OSError:
                pass  # an ICMP refusal from the peer shows up here; the bytes still went
            sent += 1
        if not announced:
            print("sending", flush=True)
            announced = True
        time.sleep(0.002)
    return 0


if __name__ == "__main__":
    sys.exit(main())
