"""Observations per second through map -> filter -> segmentByTime -> sink, against a plain
Python generator pipeline doing the same work in one run.

- from a Python queue (pre-filled; the stream's reader drains it) and from a text file of
  "key,tick,value" lines, with Python callables for the map, the filter and the parser;
- engine-side stages only (segmentByTime -> sink over a materialised series), against the
  generator pipeline over the same list;
- memory: 10,000,000 observations generated on the fly through segmentByTime -> sink; the
  growth of the process's peak resident memory shows whether the stream holds more than its
  windows.

Ratios are the generator pipeline's time / the stream's time (above 1: the stream is faster),
each the best of five runs, taken in turns.

- refusals: a queue-fed stream (and a keyed one) whose map raises on every value reports one
  error a poll; the time a refusal costs must not grow with the backlog behind it. The ratio is
  the time per refusal draining 64,000 values / draining 8,000, in one run. Seconds to drain
  8k / 16k / 32k / 64k refused values on the shared 8-core machine, the queue: 8.4 / 30 / 132 /
  483 before the fix (each poll built the map's arguments for the whole backlog), 0.22 / 0.44
  / 0.87 / 1.8 after; the keyed queue: 4.9 / 13 / 73 / 137 before, 0.25 / 0.59 / 1.0 / 2.0
  after.
"""

import os
import queue
import sys
import tempfile

from _harness import report, timed

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.io.Brindora import Brindora
from tessan_ts_libs.deps.chronel.data_structures.io.PullRivoletReader import PullRivoletReader
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fenwicket import Factory
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane import queue as stream_queue
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet

N = 500_000
WINDOW = 100
MEMORY_N = 10_000_000
REPEATS = 5


def mapped(v):
    return v * 2.0


def kept(v):
    return v % 3.0 != 0.0


class CountingSink:
    def __init__(self):
        self.segments = 0

    def dump(self, observations):
        self.segments += len(observations)


class Drained(Brindora):
    """The queue reader, ending its stream once the queue is empty."""

    def poll(self):
        out = super().poll()
        return out if out else None


class Generated(PullRivoletReader):
    """`n` observations made on the fly, `per_poll` at a time."""

    def __init__(self, n, per_poll=20_000):
        super().__init__()
        self._next, self._n, self._per_poll = 0, n, per_poll

    def poll(self):
        if self._next >= self._n:
            return None
        end = min(self._n, self._next + self._per_poll)
        out = [_engine.Observation(t, float(t)) for t in range(self._next, end)]
        self._next = end
        return out

    def parse(self, message):
        return message


def rivolet(reader):
    tsc = get_or_create()
    engine = tsc._jvm.com.qelmar.dovrane.time_series.streaming.timeseries.Rivolet
    return Rivolet(tsc, engine.reader(utils.JavaPullRivoletReader(reader)))


def python_pipeline(observations, with_callables=True):
    """map -> filter -> segment by time -> sink, as generators; `observations` gives
    (tick, value)."""
    if with_callables:
        observations = ((t, mapped(v)) for t, v in observations)
        observations = ((t, v) for t, v in observations if kept(v))
    sink = CountingSink()
    window, start = [], None
    for t, v in observations:
        if start is None:
            start = t
        while t >= start + WINDOW:
            if window:
                sink.dump([window])
            window, start = [], start + WINDOW
        window.append((t, v))
    if window:
        sink.dump([window])
    return sink.segments


def in_turns(stream, generators):
    """The best times of `stream()` and `generators()`, run in turns, and what each gave last:
    both meet the same disturbances of the shared machine."""
    stream_s = python_s = float("inf")
    for _ in range(REPEATS):
        stream_result, seconds = timed(stream)
        stream_s = min(stream_s, seconds)
        python_result, seconds = timed(generators)
        python_s = min(python_s, seconds)
    return stream_s, stream_result, python_s, python_result


def row(name, stream_s, python_s, n, target):
    print(
        f"{name:44s} stream {n / stream_s:12,.0f} obs/s   generators {n / python_s:12,.0f} obs/s"
        f"   ratio {python_s / stream_s:6.2f}"
    )
    report(name, python_s / stream_s, target)


def from_queue(tsc):
    def filled():
        q = queue.Queue()
        for t in range(N):
            q.put_nowait(Observation(tsc, t, float(t)))
        return q

    def drain(q):
        while True:
            try:
                o = q.get(block=False)
            except queue.Empty:
                return
            yield o.time_tick, o.value

    def stream():
        sink, q = CountingSink(), filled()
        run = rivolet(Drained(q)).map(mapped).filter(kept).segment_by_time(WINDOW).add_sink(sink).run
        return timed(run)[1], sink.segments

    def generators():
        q = filled()
        return timed(lambda: python_pipeline(drain(q)))[::-1]

    # The queues are filled outside the timed part: each side's own time is what counts.
    stream_s = python_s = float("inf")
    for _ in range(REPEATS):
        seconds, stream_segments = stream()
        stream_s = min(stream_s, seconds)
        seconds, python_segments = generators()
        python_s = min(python_s, seconds)
    assert python_segments == stream_segments, (python_segments, stream_segments)
    row("Python queue, Python map and filter", stream_s, python_s, N, 1)


def from_text_file(tsc, folder):
    path = os.path.join(folder, "observations.txt")
    with open(path, "w") as out:
        out.writelines(f"k,{t},{float(t)}\n" for t in range(N))

    def parse(line):
        _, t, v = line.split(",")
        return "k", Observation(tsc, int(t), float(v))

    class KeyedSink:
        def __init__(self):
            self.segments = 0

        def dump(self, observations_dict):
            self.segments += sum(len(c) for c in observations_dict.values())

    def stream():
        sink = KeyedSink()
        Factory(tsc).text_file(path, parse).map(mapped).filter(kept).segment_by_time(WINDOW).add_sink(sink).run()
        return sink.segments

    def lines():
        with open(path) as f:
            for line in f:
                _, t, v = line.rstrip("\n").split(",")
                yield int(t), float(v)

    stream_s, stream_segments, python_s, python_segments = in_turns(stream, lambda: python_pipeline(lines()))
    assert python_segments == stream_segments, (python_segments, stream_segments)
    row("text file, Python parser, map and filter", stream_s, python_s, N, 1)


def engine_side(tsc):
    values = [float(t) for t in range(N)]
    series = tsc._jvm.com.qelmar.dovrane.time_series.core.timeseries.TimeSeries.list(_engine.java_list(values))

    def stream():
        sink = CountingSink()
        Rivolet(tsc, series.toStream()).segment_by_time(WINDOW).add_sink(sink).run()
        return sink.segments

    stream_s, stream_segments, python_s, python_segments = in_turns(
        stream, lambda: python_pipeline(enumerate(values), with_callables=False)
    )
    assert python_segments == stream_segments
    row("engine-side segmentByTime -> sink", stream_s, python_s, N, 20)


def refused(v):
    raise ValueError("refused")


def refusals(tsc):
    """Seconds per refusal while draining backlogs of values a map refuses, one error a poll."""

    def drain(n, keyed):
        q = queue.Queue()
        for t in range(n):
            o = Observation(tsc, t, float(t))
            q.put_nowait(("k", o) if keyed else o)
        stream = (Factory(tsc).queue(q) if keyed else stream_queue(q)).map(refused)

        def run():
            for _ in range(n):
                try:
                    stream.poll(1)
                except ValueError:
                    continue
                raise AssertionError("a refused value went through")

        return timed(run)[1]

    sizes = (8_000, 16_000, 32_000, 64_000)
    for keyed in (False, True):
        name = f"{'keyed ' if keyed else ''}queue, map refusing every value"
        seconds = [drain(n, keyed) for n in sizes]
        shown = " / ".join(f"{s:.2f}" for s in seconds)
        print(f"{name:44s} {' / '.join(f'{n // 1000}k' for n in sizes)} values: {shown} s")
        report(f"{name} (per refusal, 64k / 8k)", (seconds[-1] / sizes[-1]) / (seconds[0] / sizes[0]), 2, True)


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


class SamplingSink(CountingSink):
    """Counts segments and notes the largest resident memory seen at any batch."""

    def __init__(self):
        super().__init__()
        self.peak = resident_bytes()

    def dump(self, observations):
        super().dump(observations)
        self.peak = max(self.peak, resident_bytes())


def memory():
    before = resident_bytes()
    sink = SamplingSink()
    _, seconds = timed(lambda: rivolet(Generated(MEMORY_N)).segment_by_time(WINDOW).add_sink(sink).run())
    grown = sink.peak - before
    print(
        f"{MEMORY_N:,} generated observations through segmentByTime -> sink in {seconds:.1f} s "
        f"({MEMORY_N / seconds:,.0f} obs/s): {sink.segments:,} segments; resident memory "
        f"{before / 2**20:.1f} MiB at the start, at most {sink.peak / 2**20:.1f} MiB during the run "
        f"(growth {max(grown, 0) / MEMORY_N:.3f} bytes per observation)"
    )


def main():
    tsc = get_or_create()
    print(f"{N:,} observations, windows of {WINDOW} ticks")
    from_queue(tsc)
    with tempfile.TemporaryDirectory() as folder:
        from_text_file(tsc, folder)
    engine_side(tsc)
    refusals(tsc)
    if "--quick" not in sys.argv:
        memory()


if __name__ == "__main__":
    main()
