"""The message sources' waits for a server end at Ctrl-C, and the tests' own Kafka cluster stays
out of the engine module and out of the way of the interpreter's exit."""

import os
import signal
import socket
import textwrap
import threading

import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tests._isolated import run_python


@pytest.fixture
def silent_port():
    """A loopback port whose listener accepts connections (the kernel does) and never answers."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        yield listener.getsockname()[1]


_CONNECT = {
    "quevo": lambda port: Kronvale.Factory(get_or_create()).quevo(f"127.0.0.1:{port}", "q"),
    "kafka": lambda port: Kronvale.Factory(get_or_create()).kafka("t", "127.0.0.1", port),
}


@pytest.mark.parametrize("source", sorted(_CONNECT))
def test_ctrl_c_ends_the_wait_for_a_silent_server(source, silent_port):
    # The AMQP login and the Kafka metadata request wait for an answer that never comes; the
    # source's bound (seconds) would end them with an EngineError instead.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    raised = None
    try:
        timer.start()
        _CONNECT[source](silent_port)
    except BaseException as e:
        raised = e
    finally:
        try:
            timer.cancel()
            timer.join()
        except KeyboardInterrupt:
            pass  # the signal came after the call: nothing is left to interrupt
        signal.signal(signal.SIGINT, previous)
    assert isinstance(raised, KeyboardInterrupt), repr(raised)


def test_the_interpreter_exits_cleanly_while_threads_produce_to_the_kafka_cluster():
    # Many threads each call into the cluster and come back, so that at exit some of them wait
    # to take the interpreter back.
    script = textwrap.dedent(
        """
        import sys, threading, time
        from tessan_ts_libs.deps.chronel import _engine_probes
        cluster = _engine_probes.KafkaMockCluster()
        cluster.create_topic("t")
        producing = threading.Event()
        def produce():
            while True:
                cluster.produce("t", [])
                producing.set()
        for _ in range(16):
            threading.Thread(target=produce, daemon=True).start()
        assert producing.wait(60)
        until = time.perf_counter() + 0.2
        while time.perf_counter() < until:
            pass
        sys.exit(3)
        """
    )
    for _ in range(3):
        done = run_python(script, 120)
        assert (done.returncode, done.stderr[-2000:]) == (3, "")


def test_the_kafka_cluster_of_the_tests_is_not_in_the_engine_module():
    from pathlib import Path

    from tessan_ts_libs.deps.chronel import _engine

    linked = b"rd_kafka_mock_" in Path(_engine.__file__).read_bytes()
    assert not linked, "the engine module calls librdkafka's mock cluster"
