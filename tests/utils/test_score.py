import gzip
import logging
import os
import pickle
import re
import tempfile
import textwrap

import numpy as np
import pytest
from sklearn.impute import SimpleImputer
from sklearn.linear_model import LinearRegression
from sklearn.pipeline import Pipeline
from sklearn.preprocessing import StandardScaler

from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.messages.messages import Messages
from tessan_ts_libs.utils.score import Score
from tests._isolated import run_python

LOGGER = "tessan_ts_libs.utils.score"


class _LookBack:
    def __init__(self, **attributes):
        self.__dict__.update(attributes)


class _BrokenLookBackWin:
    lookback_window = 7

    @property
    def lookback_win(self):
        raise RuntimeError("not fitted")


@pytest.fixture
def fitted_pipeline():
    rng = np.random.default_rng(3)
    X = rng.normal(size=(40, 3))
    y = X @ np.array([1.0, -2.0, 0.5]) + 4.0
    pipe = TessanTSPipeline([("scale", StandardScaler()), ("reg", LinearRegression())]).fit(X, y)
    return pipe, X


def test_prediction_types_are_lower_case():
    assert (Score.PREDICT_FORECAST, Score.PREDICT_SLIDING_WINDOW) == ("forecast", "sliding_window")


def test_get_estimator():
    forecaster = LinearRegression()
    steps = [("imputer", SimpleImputer()), ("forecaster", forecaster)]
    assert Score.get_estimator(Pipeline(steps)) is forecaster
    ts_pipe = TessanTSPipeline(steps)
    assert Score.get_estimator(ts_pipe) is ts_pipe
    assert Score.get_estimator(forecaster) is forecaster


@pytest.mark.parametrize(
    "estimator, expected",
    [
        pytest.param(_LookBack(lookback_win=5, lookback_window=9), 5, id="both"),
        pytest.param(_LookBack(lookback_window=9), 9, id="window-only"),
        pytest.param(_BrokenLookBackWin(), 7, id="raising-property"),
    ],
)
@pytest.mark.parametrize(
    "wrap",
    [
        pytest.param(lambda est: est, id="bare"),
        pytest.param(lambda est: Pipeline([("imp", SimpleImputer()), ("est", est)]), id="pipeline"),
        pytest.param(lambda est: TessanTSPipeline([("imp", SimpleImputer()), ("est", est)]), id="tessan-pipeline"),
    ],
)
def test_get_lookback_win(estimator, expected, wrap):
    assert Score.get_lookback_win(wrap(estimator)) == expected


def test_get_lookback_win_without_either_attribute():
    with pytest.raises(AttributeError, match="lookback_window"):
        Score.get_lookback_win(_LookBack())


def test_save_writes_one_gzip_pickle_at_the_highest_protocol(tmp_path, fitted_pipeline, capsys):
    pipe, X = fitted_pipeline
    path = tmp_path / "model.pkl.gz"
    assert Score.save(pipe, str(path), verbose=True) is True
    assert capsys.readouterr().out == f"Saved model  {pipe}  to file  {path}\n"
    with gzip.open(path, "rb") as stream:
        raw = stream.read()
    assert raw[:2] == bytes([0x80, pickle.HIGHEST_PROTOCOL])
    restored = Score.load(str(path))
    assert isinstance(restored, TessanTSPipeline)
    np.testing.assert_array_equal(restored.predict(X), pipe.predict(X))
    assert os.listdir(tmp_path) == ["model.pkl.gz"]


def test_load_round_trip_through_a_new_process(tmp_path, fitted_pipeline):
    pipe, X = fitted_pipeline
    path = tmp_path / "model.pkl.gz"
    np.save(tmp_path / "X.npy", X)
    assert Score.save(pipe, str(path))
    script = textwrap.dedent(f"""
        import numpy as np
        from tessan_ts_libs.utils.score import Score
        restored = Score.load({str(path)!r})
        np.save({str(tmp_path / 'pred.npy')!r}, restored.predict(np.load({str(tmp_path / 'X.npy')!r})))
        print(type(restored).__module__, type(restored).__name__)
    """)
    done = run_python(script, 120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["tessan_ts_libs.sklearn.conduvex", "TessanTSPipeline"]
    np.testing.assert_array_equal(np.load(tmp_path / "pred.npy"), pipe.predict(X))


def test_save_into_missing_folder_warns_and_answers_false(tmp_path, caplog):
    with caplog.at_level(logging.WARNING, logger=LOGGER):
        assert Score.save([1, 2], str(tmp_path / "missing" / "m.gz")) is False
    assert [(r.levelno, r.getMessage(), bool(r.exc_info)) for r in caplog.records] == [
        (logging.WARNING, "Could not save pipeline", False)
    ]


def test_failed_save_keeps_the_earlier_file(tmp_path):
    path = tmp_path / "m.gz"
    assert Score.save({"version": 1}, str(path))
    assert Score.save(lambda: None, str(path)) is False  # a lambda cannot be pickled
    assert Score.load(str(path)) == {"version": 1}
    assert os.listdir(tmp_path) == ["m.gz"]


def _unprivileged(func):
    """What ``func`` answers when run by a user without root's right to write any file."""
    if os.geteuid() != 0:
        return func()
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(read_end)
            os.setgid(65534)
            os.setuid(65534)  # nobody
            os.write(write_end, pickle.dumps(func()))
        finally:
            os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        answer = pipe.read()
    os.waitpid(pid, 0)
    return pickle.loads(answer)


def test_save_refuses_to_replace_a_read_only_file():
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o777)  # the folder is open to anyone: only the file protects itself
        path = os.path.join(folder, "m.gz")
        assert Score.save("old", path)
        os.chmod(path, 0o444)
        assert _unprivileged(lambda: Score.save("new", path)) is False
        assert Score.load(path) == "old"
        assert os.listdir(folder) == ["m.gz"]


def test_save_replaces_an_earlier_file(tmp_path):
    path = tmp_path / "m.gz"
    Score.save("old", str(path))
    Score.save("new", str(path))
    assert Score.load(str(path)) == "new"


def test_save_lets_an_interrupt_through_and_cleans_up(tmp_path):
    class Interrupting:
        def __reduce__(self):
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        Score.save(Interrupting(), str(tmp_path / "m.gz"))
    assert os.listdir(tmp_path) == []


def _not_gzip(tmp_path):
    path = tmp_path / "plain.txt"
    path.write_text("not a gzip stream")
    return path


def _damaged(change):
    """A saved array of 200,000 floats whose file bytes ``change`` alters."""

    def make(tmp_path):
        path = tmp_path / "damaged.gz"
        assert Score.save(np.random.default_rng(0).normal(size=200_000), str(path)) is True
        path.write_bytes(change(bytearray(path.read_bytes())))
        return path

    return make


def _flip_at(fraction):
    def change(raw):
        raw[int(len(raw) * fraction)] ^= 0x10
        return raw

    return change


def _holding_none(tmp_path):
    path = tmp_path / "none.gz"
    assert Score.save(None, str(path)) is True
    return path


@pytest.mark.parametrize(
    "make_path, message_id",
    [
        pytest.param(lambda tmp: tmp / "missing.gz", "TESSANTSLIBS0003E", id="missing"),
        pytest.param(lambda tmp: tmp, "TESSANTSLIBS0003E", id="folder"),
        pytest.param(_not_gzip, "TESSANTSLIBS0001E", id="not-gzip"),
        *(pytest.param(_damaged(_flip_at(f)), "TESSANTSLIBS0001E", id=f"byte-flipped-at-{f}") for f in (0.3, 0.5, 0.7)),
        pytest.param(_damaged(lambda raw: raw[:-8]), "TESSANTSLIBS0001E", id="trailer-missing"),
        pytest.param(_holding_none, "TESSANTSLIBS0002E", id="none"),
    ],
)
def test_load_failures_log_and_raise_the_catalogue_text(tmp_path, make_path, message_id, caplog):
    path = str(make_path(tmp_path))
    text = Messages.get_message(path, message_id=message_id)
    with caplog.at_level(logging.ERROR, logger=LOGGER):
        with pytest.raises(Exception, match=re.escape(text)) as info:
            Score.load(path)
    assert type(info.value) is Exception and info.value.args == (text,)
    assert [(r.levelno, r.getMessage()) for r in caplog.records] == [(logging.ERROR, text)]


def test_load_verbose_prints_before_looking_at_the_path(tmp_path, capsys):
    path = str(tmp_path / "missing.gz")
    with pytest.raises(Exception, match="does not exist or is not a regular file"):
        Score.load(path, verbose=True)
    assert capsys.readouterr().out == f"Loading Model(s) from location  {path}\n"
