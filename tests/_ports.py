"""Loopback ports for the test servers."""

import random
import socket
from pathlib import Path


def _bindable(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def free_ports(n):
    """`n` distinct loopback ports free now, outside the kernel's ephemeral range: a port in it
    can become the own port of any outgoing connection while a server starts (a probe polling it
    can even connect to itself), and the server then cannot listen on it."""
    low, high = map(int, Path("/proc/sys/net/ipv4/ip_local_port_range").read_text().split())
    candidates = [*range(1024, low), *range(high + 1, 65536)]
    if len(candidates) < n:
        raise RuntimeError("too few ports lie outside the ephemeral range")
    ports = []
    for port in random.sample(candidates, min(len(candidates), 1000)):
        if _bindable(port):
            ports.append(port)
            if len(ports) == n:
                return ports
    raise RuntimeError("no free ports outside the ephemeral range")
