"""One fitted ZephcastForecaster predicting from several threads at once.

Each thread's answers are compared with the answers the same calls give one at a time.
"""

import threading

import numpy as np
import pytest

from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster

THREADS = 4
DEADLINE = 60  # seconds; only a guard against a hang


def _run_in_threads(work):
    """``work(i)`` in one thread per i; its answer, or what it raised, per thread."""
    answers = [None] * THREADS

    def run(i):
        try:
            answers[i] = work(i)
        except BaseException as error:  # reported by the caller's comparison
            answers[i] = error

    threads = [threading.Thread(target=run, args=(i,)) for i in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(DEADLINE)
    assert not any(thread.is_alive() for thread in threads), f"a prediction hung for {DEADLINE} s"
    return answers


def _tables():
    # Different rows per thread, so that a forecast from another call's copies differs.
    return [[[float(10 * i + r)] for r in range(i + 2)] for i in range(THREADS)]


@pytest.mark.parametrize("method", ["predict", "predict_sliding_window"])
def test_calls_that_overlap_keep_their_own_copies(make_fitted, fake_engine, monkeypatch, method):
    f = make_fitted(rows=100)
    model_class = fake_engine.model_class
    # Forecasts show what their copy was fed.
    monkeypatch.setattr(model_class, "forecast_at", lambda self, at: at + sum(self.values))
    tables = _tables()
    expected = [getattr(f, method)(table, prediction_horizon=2) for table in tables]

    # Every call waits, after making its copies, until all calls have made theirs.
    barrier = threading.Barrier(THREADS, timeout=DEADLINE)
    feed = model_class.update_model

    def update_model(self, timestamp, value):
        if not isinstance(timestamp, list) and not getattr(self, "waited", False):
            self.waited = True
            barrier.wait()
        feed(self, timestamp, value)

    monkeypatch.setattr(model_class, "update_model", update_model)
    answers = _run_in_threads(lambda i: getattr(f, method)(tables[i], prediction_horizon=2))
    for i, answer in enumerate(answers):
        assert not isinstance(answer, BaseException), f"thread {i}: {answer!r}"
        np.testing.assert_array_equal(answer, expected[i], err_msg=f"thread {i}")
    assert f.model_update_predict is not None and [m.last_time_updated for m in f.model] == [99]


def test_engine_forecaster_answers_each_thread_as_if_alone():
    t = np.arange(120)
    history = (50 + 0.3 * t + 4 * np.sin(2 * np.pi * t / 12)).reshape(-1, 1)
    f = ZephcastForecaster(samples_per_season=12).fit(history[:100], None, _reset_model=True)
    tables = [history[100 : 101 + 3 * i] for i in range(THREADS)]
    expected = [f.predict(table, prediction_horizon=3) for table in tables]

    def work(i):
        return [f.predict(tables[i], prediction_horizon=3) for _ in range(20)]

    for i, answers in enumerate(_run_in_threads(work)):
        assert not isinstance(answers, BaseException), f"thread {i}: {answers!r}"
        for answer in answers:
            np.testing.assert_array_equal(answer, expected[i], err_msg=f"thread {i}")
