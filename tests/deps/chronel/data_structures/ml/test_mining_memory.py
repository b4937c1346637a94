"""The miners' answer bound, which covers mining an answer and reading it back into Python, and
running out of memory on the way: each ends in an EngineError that names what stopped it, never
in a dead process. Every run is a child interpreter under an address-space cap a set amount above
what it holds once the engine is loaded, so that a crash fails its test alone."""

import textwrap

from tests._isolated import run_python

PRELUDE = """
import resource
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import ParvolinFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import SSMFactory
from tessan_ts_libs.deps.chronel.exceptions import EngineError

ctx = get_or_create()
items, sequences = ParvolinFactory.Factory(ctx), SSMFactory.Factory(ctx)
ml = ctx._jvm.com.qelmar.dovrane.time_series.ml


# Caps the address space headroom_mb above its size now; None lifts the cap.
def cap(headroom_mb):
    with open("/proc/self/status") as status:
        size = next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) << 10
    hard = resource.getrlimit(resource.RLIMIT_AS)[1]
    soft = hard if headroom_mb is None else size + int(headroom_mb * (1 << 20))
    resource.setrlimit(resource.RLIMIT_AS, (soft, hard))


def outcome(run):
    try:
        return f"answer {run()}"
    except EngineError as e:
        return f"{e.kind}: {e.engine_message}"
"""

# Where the bound stands, and what an answer at it costs on the whole road (with the address
# space the engine's threads reserve).
BOUND = "mining: the answer would hold more than 500000 patterns or 5000000 items over all patterns"
ROAD_MB = 2048


def run_capped(body, timeout=600):
    """The lines the child prints; it must end normally."""
    run = run_python(PRELUDE + textwrap.dedent(body), timeout=timeout)
    assert run.returncode == 0, f"exit {run.returncode}: {run.stderr[-2000:]}"
    return run.stdout.splitlines()


def test_answers_past_the_bound_stop_naming_only_the_settings_that_can_shrink_them():
    cases = [
        # One sequence: no minSupport asks for more of it.
        ("sequences.frequent(sequences.multi_series([list(range(60))]), 1.0, 60).sequences", "a shorter maxLength"),
        ("sequences.frequent(sequences.multi_series([wide, wide]), 1.0, 2).sequences", "a shorter maxLength"),
        (
            "sequences.discriminatory(*[sequences.multi_series([wide, wide, halves])] * 2, 0.5, 2, 0.0).sequences",
            "a higher minSupport, a higher minLift or a shorter maxLength",
        ),
        # Windows of one observation each, whatever maxDuration.
        ("items.frequent(items.multi_series([wide, wide]), 1.0, 2).item_sets", None),
        ("items.frequent(items.multi_series([halves, halves]), 1.0, 1).item_sets", "a shorter maxDuration"),
        (
            "items.discriminatory(*[items.multi_series([wide, wide, halves])] * 2, 0.6, 1, 0.0).item_sets",
            "a higher minSupport, a higher minLift or a shorter maxDuration",
        ),
    ]
    lines = run_capped(
        f"""
        wide, halves = [list(range(3000))], [list(range(1500)), list(range(1500, 3000))]
        cap({ROAD_MB})
        for answer in {[answer for answer, _ in cases]!r}:
            print(outcome(lambda: len(eval(answer))))
        """
    )
    for line, (answer, remedy) in zip(lines, cases, strict=True):
        ending = f"{remedy} shrinks it" if remedy else "no setting can shrink it further, only a smaller input"
        assert line == f"IllegalArgument: {BOUND}, the most a miner answers; {ending}", answer


def test_a_discriminatory_miner_bounds_the_patterns_it_keeps_and_the_search_apart():
    # One transaction (or sequence) of distinct items against itself: 2^n - 1 frequent patterns,
    # each of lift 1. A minLift above 1 keeps none; at 1 it keeps them all.
    cases = [
        ("items", 20, 1.5, "answer 0"),
        ("sequences", 20, 1.5, "answer 0"),
        ("items", 20, 1.0, f"IllegalArgument: {BOUND}, the most a miner answers; a higher minLift shrinks it"),
        (
            "sequences",
            20,
            1.0,
            f"IllegalArgument: {BOUND}, the most a miner answers; a higher minLift or a shorter maxLength shrinks it",
        ),
        # 2^23 - 1 frequent item sets, none kept: the search stops, and no minLift shortens it.
        (
            "items",
            23,
            1.5,
            "IllegalArgument: mining: more than 5000000 patterns are frequent, the most a miner searches "
            "for the ones it keeps; no setting can shrink it further, only a smaller input",
        ),
    ]
    lines = run_capped(
        f"""
        def mine(kind, n, min_lift):
            if kind == "items":
                one = items.multi_series([[list(range(n))]])
                return items.discriminatory(one, one, 1.0, 0, min_lift).item_sets
            one = sequences.multi_series([list(range(n))])
            return sequences.discriminatory(one, one, 1.0, n, min_lift).sequences

        cap({ROAD_MB})
        for kind, n, min_lift in {[case[:3] for case in cases]!r}:
            print(outcome(lambda: len(mine(kind, n, min_lift))))
        """
    )
    assert lines == [case[3] for case in cases]


def test_an_answer_at_the_bound_is_read_back_within_the_road_it_states():
    # 999 + 999 * 998 / 2 = 499,500 sub-sequences of one or two items, and 2^18 - 1 item sets
    # of 9 items on average: each just inside one of the two bounds.
    lines = run_capped(
        f"""
        wide, sets = sequences.multi_series([[list(range(999))]] * 2), items.multi_series([[list(range(18))]] * 2)
        cap({ROAD_MB})
        print(outcome(lambda: len(sequences.frequent(wide, 1.0, 2).sequences)))
        print(outcome(lambda: sum(len(s.item_set) for s in items.frequent(sets, 1.0, 0).item_sets)))
        """
    )
    assert lines == ["answer 499500", f"answer {18 * 2**17}"]


def test_running_out_of_memory_on_the_miners_threads_is_an_engine_error_naming_the_answer():
    # Far below what the bound allows, so memory runs out first, on whichever thread.
    lines = run_capped(
        """
        ml.sequence_mining.SequenceMining.setThreads(4)
        one = sequences.multi_series([list(range(60))])
        cap(200)
        for _ in range(3):
            print(outcome(lambda: len(sequences.frequent(one, 1.0, 60).sequences)))
        """
    )
    assert lines == ["OutOfMemory: out of memory while building the frequent sub-sequences of 1 sequence"] * 3


def test_reading_an_answer_back_under_any_cap_gives_the_answer_or_an_engine_error_naming_it():
    # 200 + 200 * 199 / 2 sub-sequences, mined on one thread (whose memory the reading then
    # finds in use), read under caps from none to enough. Each cap is tried in a fork of that
    # state, so that memory a failed reading releases cannot serve the next.
    lines = run_capped(
        """
        import os

        ml.sequence_mining.SequenceMining.setThreads(1)
        model = sequences.frequent(sequences.multi_series([[list(range(200))]] * 2), 1.0, 2)
        for headroom in [k / 4 for k in range(88)]:  # in MB, up to what the reading takes
            child = os.fork()
            if child == 0:
                cap(headroom)
                print(outcome(lambda: len(model.sequences)), flush=True)
                os._exit(0)
            _, status = os.waitpid(child, 0)
            if status != 0:
                print(f"ended with status {status}", flush=True)
        """
    )
    # Stopped making the engine's list of the patterns, or the Python objects of them.
    listing = "OutOfMemory: out of memory while building the 20100 sequences of a CrebbolinModel for Python"
    reading = "OutOfMemory: out of memory while reading the 20100 patterns of a CrebbolinModel into Python"
    assert set(lines) <= {listing, reading, "answer 20100"}, lines
    assert reading in lines and "answer 20100" in lines, lines


def test_the_statistics_of_an_answer_read_back_come_whole_or_an_engine_error_naming_them_does_under_any_cap():
    # The first read of a pattern's statistics fetches the whole answer's; one that runs out of
    # memory leaves nothing half given, so the same read once memory is back gives them all.
    lines = run_capped(
        """
        import os

        ml.sequence_mining.SequenceMining.setThreads(1)
        read = sequences.frequent(sequences.multi_series([[list(range(700))]] * 2), 1.0, 2).sequences

        def counts():
            return sum(p.statistics.duration_statistics.count for p in read)

        for headroom in range(0, 120, 3):  # in MB, up to what fetching them all takes
            child = os.fork()
            if child == 0:
                cap(headroom)
                try:
                    print(f"answer {counts()}", flush=True)
                except EngineError as e:
                    print(f"{e.kind}: {e.engine_message}", flush=True)
                except MemoryError:
                    print("MemoryError", flush=True)
                cap(None)
                print(f"then answer {counts()}", flush=True)
                os._exit(0)
            _, status = os.waitpid(child, 0)
            if status != 0:
                print(f"ended with status {status}", flush=True)
        """
    )
    failed = (
        "OutOfMemory: out of memory while reading the statistics of the 245350 patterns of a CrebbolinModel into Python"
    )
    assert set(lines[0::2]) <= {failed, "MemoryError", "answer 490700"}, lines
    assert set(lines[1::2]) == {"then answer 490700"}, lines
    assert failed in lines and "answer 490700" in lines, lines


def test_the_engine_sequences_read_back_sub_sequences_ask_for_later_come_or_memory_errors_do_under_any_cap():
    lines = run_capped(
        """
        import os

        ml.sequence_mining.SequenceMining.setThreads(1)
        read = sequences.frequent(sequences.multi_series([[list(range(700))]] * 2), 1.0, 2).sequences
        for headroom in range(40):  # in MB, up to what fetching them all takes
            child = os.fork()
            if child == 0:
                cap(headroom)
                try:
                    parts = [p.sequence._j_itemset_sequence for p in read]
                    print(f"fetched {len(parts)}", flush=True)
                except EngineError as e:
                    print(e.kind, flush=True)
                except MemoryError:
                    print("MemoryError", flush=True)
                os._exit(0)
            _, status = os.waitpid(child, 0)
            if status != 0:
                print(f"ended with status {status}", flush=True)
        """
    )
    assert set(lines) <= {"OutOfMemory", "MemoryError", "fetched 245350"}, lines
    assert "fetched 245350" in lines and len(set(lines)) > 1, lines


def test_a_wrapper_dropped_when_its_registration_runs_out_of_memory_leaves_its_object_whole():
    # pybind11 registers a new wrapper before the wrapper takes its holder; when registering runs
    # out of memory, the wrapper is dropped in that state, and the shared object must outlive it.
    lines = run_capped(
        """
        from tessan_ts_libs.deps.chronel import _engine_probes

        print(list(_engine_probes.drop_wrapper_of_failed_registration()))
        """
    )
    assert lines == ["[7]"]


def test_an_engine_class_with_its_checked_allocation_still_makes_instances_for_python_subclasses():
    from tessan_ts_libs.deps.chronel import _engine

    class Named(_engine.Pair):
        def __new__(cls, *args):
            return super().__new__(cls, *args)

    pair = Named("a", 1)
    assert type(pair) is Named and (pair.left(), pair.right()) == ("a", 1)


def test_a_python_subclass_of_an_engine_class_whose_allocation_fails_raises_memory_error():
    # A Python subclass allocates through the interpreter, which answers nothing when memory runs
    # out; the engine's maker must not go on with that nothing.
    lines = run_capped(
        """
        from tessan_ts_libs.deps.chronel import _engine, _engine_probes

        class Named(_engine.Pair):
            pass

        _engine_probes.refuse_allocations(Named)
        try:
            Named("a", 1)
        except MemoryError:
            print("MemoryError")
        """
    )
    assert lines == ["MemoryError"]
