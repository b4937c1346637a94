"""No read of a series waits on itself: a reader or a timestamp function that reads its own series
is refused at once, and a thread waiting for another thread's read of the series answers Ctrl-C.
Each case runs in a fresh interpreter, whose timeout only guards against a hang."""

import textwrap

import pytest

from tests._isolated import run_python

_PRELUDE = """
import dis, os, signal, sys, threading, time
from tessan_ts_libs.deps.chronel import others
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError
factory = Kronvale.Factory(get_or_create())
"""


def _run(code):
    done = run_python(_PRELUDE + textwrap.dedent(code), 120)
    assert done.returncode == 0, done.stderr[-2000:]
    return done.stdout


# How a series comes to read itself: the code that makes `series`.
_OWN_READS = {
    "reader": """
        class Reader:
            def read(self):
                len(series)
                return [others.observation(1, 1.0)]
        series = factory.reader(Reader())
    """,
    "kafka timestamp function": """
        from tessan_ts_libs.deps.chronel import _engine_probes
        cluster = _engine_probes.KafkaMockCluster()
        cluster.create_topic("t")
        cluster.produce("t", ["1", "2"])
        host, port = cluster.bootstrap.rsplit(":", 1)
        series = factory.kafka("t", host, int(port), to_timestamp_op=lambda v: len(series) + v)
    """,
}


@pytest.mark.parametrize("source", sorted(_OWN_READS))
def test_a_read_that_reads_its_own_series_is_refused_at_once(source):
    said = _run(
        _OWN_READS[source]
        + """
        try:
            len(series)
            print("read")
        except EngineError as e:
            print(str(e).replace("\\n", " "))
        """
    )
    assert "the series is being read by the call that asks" in said, said


def test_a_thread_waiting_for_another_threads_read_answers_ctrl_c():
    said = _run(
        """
        reading, release = threading.Event(), threading.Event()

        class Slow:
            def read(self):
                reading.set()
                release.wait()
                return [others.observation(1, 1.0)]

        series = factory.reader(Slow())
        other = threading.Thread(target=len, args=(series,))
        other.start()
        reading.wait()
        main = threading.main_thread().ident

        def asking():
            return len(series)

        # The call of len(): a frame standing on it is inside the engine or about to enter it,
        # with no check for signals in between.
        call = [i.offset for i in dis.get_instructions(asking) if i.opname == "CALL"][-1]

        def interrupt():
            while True:
                frame = sys._current_frames()[main]
                while frame is not None and frame.f_code is not asking.__code__:
                    frame = frame.f_back
                if frame is not None and frame.f_lasti == call:
                    break
                time.sleep(0.01)
            os.kill(os.getpid(), signal.SIGINT)

        # Python leaves SIGINT ignored when it starts with it ignored (a background job, nohup).
        signal.signal(signal.SIGINT, signal.default_int_handler)
        threading.Thread(target=interrupt, daemon=True).start()
        try:
            asking()
            print("not interrupted")
        except KeyboardInterrupt:
            print("interrupted", other.is_alive())
        release.set()
        other.join()
        print(len(series))
        """
    )
    assert said.split("\n")[:2] == ["interrupted True", "1"], said
