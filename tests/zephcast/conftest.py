"""A recording stand-in for the engine's forecasting models, for tests where only the calls matter."""

from types import SimpleNamespace

import pytest

from tessan_ts_libs.zephcast import prevolan

NEVER_UPDATED = -(2**63)


class FakeVosterin:
    """Remembers what it was built with and fed; forecasts the tick it is asked for.

    ``ready`` decides when a fed model counts as initialised and ``answer`` what a
    forecast returns; tests replace either on the class.
    """

    ready = staticmethod(lambda model: True)
    answer = staticmethod(lambda tick: float(tick))
    refuse = staticmethod(lambda tick, value: False)

    def __init__(self, function, kwargs):
        self.function, self.kwargs = function, kwargs
        self.bulk = []
        self.ticks, self.values = [], []
        self.asked = []
        self.resets = 0

    def update_model(self, timestamp, value):
        if isinstance(timestamp, list):
            self.bulk.append((list(timestamp), list(value)))
            self.ticks.extend(timestamp)
            self.values.extend(value)
        else:
            assert type(timestamp) is int and type(value) is float
            if FakeVosterin.refuse(timestamp, value):
                raise RuntimeError(f"IllegalArgument: refused {timestamp}")
            self.ticks.append(timestamp)
            self.values.append(value)

    def is_initialized(self):
        return bool(self.ticks) and FakeVosterin.ready(self)

    def forecast_at(self, at):
        self.asked.append(at)
        return FakeVosterin.answer(at)

    def reset_model(self):
        self.resets += 1
        self.ticks, self.values = [], []

    @property
    def last_time_updated(self):
        return self.ticks[-1] if self.ticks else NEVER_UPDATED

    @property
    def average_interval(self):
        if len(self.ticks) < 2:
            return -1
        return (self.ticks[-1] - self.ticks[0]) / (len(self.ticks) - 1)


class FakeForecasters:
    """The algorithm functions: each records its keywords and returns a new fake model."""

    model_class = FakeVosterin

    def __init__(self):
        self.calls = []

    def _build(self, function, kwargs):
        self.calls.append((function, kwargs))
        return FakeVosterin(function, kwargs)

    def hws(self, **kwargs):
        return self._build("hws", kwargs)

    def arima(self, **kwargs):
        return self._build("arima", kwargs)

    def arma(self, **kwargs):
        return self._build("arma", kwargs)

    def bats(self, **kwargs):
        return self._build("bats", kwargs)

    def auto(self, **kwargs):
        return self._build("auto", kwargs)


@pytest.fixture
def fake_engine(monkeypatch):
    """Routes the forecaster's model builds to a ``FakeForecasters``, which it returns."""
    forecasters = FakeForecasters()
    package = SimpleNamespace(deps=SimpleNamespace(chronel=SimpleNamespace(forecasters=forecasters)))
    monkeypatch.setattr(prevolan, "tessan_ts_libs", package, raising=False)
    for name in ("ready", "answer", "refuse"):
        monkeypatch.setattr(FakeVosterin, name, FakeVosterin.__dict__[name])
    return forecasters


@pytest.fixture
def make_fitted(fake_engine):
    """Fits a forecaster on ``rows`` rows of ``columns`` series valued 1, 2, 3, ... (column c
    adds 1000 c), untransformed unless ``log_transform`` is given; with ``ts_icol_loc`` [0]
    a first column holds the ticks 0, 1, 2, ..."""

    def make(rows=100, columns=1, **kwargs):
        kwargs.setdefault("log_transform", False)
        forecaster = prevolan.ZephcastForecaster(**kwargs)
        table = [[float(r + 1 + 1000 * c) for c in range(columns)] for r in range(rows)]
        if kwargs.get("ts_icol_loc", -1) == [0]:
            table = [[r] + row for r, row in enumerate(table)]
        return forecaster.fit(table, None, _reset_model=True)

    return make
