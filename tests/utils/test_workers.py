import pytest

from tessan_ts_libs.utils._workers import worker_count


class _Processors:
    """A processor count of 8 that remembers whether it was asked."""

    def __init__(self):
        self.asked = 0

    def __call__(self):
        self.asked += 1
        return 8


@pytest.mark.parametrize(
    "n_jobs, most, spares_one, expected, asked",
    [
        pytest.param(-1, None, True, 7, 1, id="minus-one-spares-a-processor"),
        pytest.param(-1.0, None, True, 7, 1, id="minus-one-float"),
        pytest.param(-1, 3, True, 3, 1, id="minus-one-capped"),
        pytest.param(-1, None, False, 1, 0, id="minus-one-is-below-one-without-a-count"),
        pytest.param(-2, None, True, 1, 0, id="other-negative"),
        pytest.param(0, None, True, 1, 0, id="zero"),
        pytest.param(None, 5, True, 1, 0, id="none-is-one-as-in-joblib"),
        pytest.param(4, 10, True, 4, 0, id="below-cap"),
        pytest.param(12, 10, True, 10, 0, id="above-cap"),
        pytest.param(3.0, 3, True, 3, 0, id="equal-cap-gives-the-cap"),
        pytest.param(2.5, None, True, 2.5, 0, id="not-rounded"),
        pytest.param(5, 0, True, 0, 0, id="cap-below-one-is-kept"),
    ],
)
def test_worker_count_rule(n_jobs, most, spares_one, expected, asked):
    processors = _Processors()
    got = worker_count(n_jobs, most, cpu_count=processors if spares_one else None)
    assert got == expected and type(got) is type(expected)
    assert processors.asked == asked
