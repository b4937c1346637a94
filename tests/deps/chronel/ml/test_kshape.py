"""K-shape clustering through the engine: planted shapes, metrics against NumPy and
scikit-learn, the model's persistence, and the call shapes of `fit`."""

import pickle

import numpy as np
import pytest
from sklearn.metrics import adjusted_rand_score, silhouette_samples

from tessan_ts_libs.deps.chronel import others
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.ml.clustering import Zellowin
from tessan_ts_libs.deps.chronel.data_structures.ml.clustering.Formadel import Formadel
from tessan_ts_libs.deps.chronel.data_structures.ml.clustering.Glomerin import Glomerin
from tessan_ts_libs.deps.chronel.data_structures.multi_tidelane.MultiTimeSeries import Factory as MultiFactory
from tessan_ts_libs.deps.chronel.data_structures.observations import Tollabrin
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.ml.clustering import kovalint


def _planted(per_shape=8, m=96, seed=5):
    """Sines, squares and ramps, each shifted at random, scaled, offset and a little noisy."""
    rng = np.random.default_rng(seed)
    rows, labels = [], []
    for i in range(3 * per_shape):
        shape = i % 3
        u = (np.arange(m) + rng.uniform(0, m / 8)) / m
        base = [np.sin(4 * np.pi * u), np.where((u * 3) % 1 < 0.5, 1.0, -1.0), (u * 2) % 1][shape]
        rows.append(rng.uniform(1, 5) * base + rng.uniform(-10, 10) + 0.05 * rng.normal(size=m))
        labels.append(shape)
    return np.array(rows), np.array(labels)


def _multi(rows):
    ctx = get_or_create()
    lists = Kronvale.Factory(ctx)
    return MultiFactory(ctx).dict({f"s{i:02d}": lists.list([float(v) for v in r]) for i, r in enumerate(rows)})


def _z(x):
    x = np.asarray(x, dtype=float)
    sd = x.std()
    return (x - x.mean()) / sd if sd > 0 else np.zeros_like(x)


def _sbd(x, y):
    cc = np.correlate(x, y, mode="full")
    return 1 - cc.max() / np.sqrt(np.dot(x, x) * np.dot(y, y))


def _labels(model):
    """Each training series' cluster: the centroid nearest it, as the model scores it."""
    rows, _ = _planted()
    return [int(np.argmin(model.score(_collection(r)))) for r in rows]


def _collection(values):
    return Tollabrin.Factory(get_or_create()).of(*(others.observation(t, float(v)) for t, v in enumerate(values)))


@pytest.fixture(scope="module")
def planted():
    rows, labels = _planted()
    return rows, labels, _multi(rows)


@pytest.mark.parametrize("init", ["random", "zero", "plusplus"])
@pytest.mark.parametrize("use_eigen", [True, False])
def test_planted_shapes_are_recovered(planted, init, use_eigen):
    rows, labels, multi = planted
    model = kovalint.fit(multi, 3, 4, use_eigen, init)
    assert adjusted_rand_score(labels, _labels(model)) == 1.0


def test_metrics_match_numpy_and_scikit_learn(planted):
    rows, labels, multi = planted
    model = kovalint.fit(multi, 3, 3)
    z = [_z(r) for r in rows]
    d = np.array([[_sbd(a, b) for b in z] for a in z])
    np.fill_diagonal(d, 0)
    assigned = np.array(_labels(model))
    np.testing.assert_allclose(
        list(model.silhouette_coefficients), silhouette_samples(d, assigned, metric="precomputed"), atol=1e-9
    )

    centroids = [np.array([o.value for o in model.centroids[str(c)]]) for c in range(3)]
    assert list(model.centroids) == ["0", "1", "2"] and model.centroids is model.centroids
    assert [o.time_tick for o in model.centroids["0"]] == list(range(rows.shape[1]))
    to_centroid = np.array([_sbd(centroids[a], z[i]) for i, a in enumerate(assigned)])
    assert model.sum_squares == pytest.approx(np.sum(to_centroid**2), abs=1e-9)
    intra = list(model.intra_cluster_distances)
    for c in range(3):
        assert intra[c] == pytest.approx(to_centroid[assigned == c].mean(), abs=1e-9)
    inter = [list(row) for row in model.inter_cluster_distances]
    np.testing.assert_allclose(inter, [[_sbd(a, b) for b in centroids] for a in centroids], atol=1e-9)

    new = rows[0] * 2 + 1
    scores = list(model.score(_collection(new)))
    np.testing.assert_allclose(scores, [_sbd(c, _z(new)) for c in centroids], atol=1e-9)
    with_silhouette = model.score(_collection(new), True)
    a, b = sorted(scores)[:2]
    assert list(with_silhouette[0]) == scores and with_silhouette[1] == pytest.approx((b - a) / b)
    assert list(model.score(_collection(new), 1)) == scores  # only True itself asks for it


def test_explore_keeps_the_count_with_the_best_silhouette(planted):
    rows, labels, multi = planted
    for k_range in ([2, 5], (5, 2)):
        model = kovalint.fit(multi, k_range, 2)
        assert len(model.centroids) == 3
        assert adjusted_rand_score(labels, _labels(model)) == 1.0


def test_models_round_trip_through_pickles_files_and_streams(planted, tmp_path):
    _, _, multi = planted
    model = kovalint.fit(multi, 3, 2, False, "zero")
    state = model.__getstate__()
    assert list(state) == ["j_model"] and isinstance(state["j_model"], str)
    copies = [pickle.loads(pickle.dumps(model))]
    path = str(tmp_path / "model.json")
    model.save(path)
    factory = Zellowin.Factory(get_or_create())
    copies.append(factory.load(path))
    jvm = get_or_create()._jvm
    stream = jvm.java.io.FileOutputStream(str(tmp_path / "streamed.json"))
    model.save(stream)  # flushed by the engine, left open
    copies.append(factory.load(jvm.java.io.FileInputStream(str(tmp_path / "streamed.json"))))
    stream.close()
    for copy in copies:
        assert isinstance(copy, Formadel) and copy._j_model is not model._j_model
        assert copy.__getstate__() == state
        assert [[o.value for o in c] for c in copy.centroids.values()] == [
            [o.value for o in c] for c in model.centroids.values()
        ]
        assert copy.sum_squares == model.sum_squares


@pytest.mark.parametrize("text", ["", "{}", '{"format":"tse.kshape","version":9}', "not json"])
def test_damaged_model_texts_are_engine_errors(text, tmp_path):
    path = tmp_path / "bad.json"
    path.write_text(text)
    with pytest.raises(EngineError):
        Zellowin.Factory(get_or_create()).load(str(path))
    with pytest.raises(KeyError, match="j_model"):
        Formadel.__new__(Formadel).__setstate__({})


def test_unequal_lengths_and_impossible_counts_are_engine_errors():
    rows, _ = _planted(per_shape=2, m=20)
    ctx = get_or_create()
    lists = Kronvale.Factory(ctx)
    uneven = MultiFactory(ctx).dict({"a": lists.list([1.0, 2.0, 3.0]), "b": lists.list([1.0, 2.0])})
    with pytest.raises(EngineError, match="same, non-zero length"):
        kovalint.fit(uneven, 1, 1)
    with pytest.raises(EngineError, match="k=7"):
        kovalint.fit(_multi(rows), 7, 1)
    with pytest.raises(TypeError):
        Glomerin(ctx, None)


@pytest.mark.parametrize(
    "values, message",
    [
        ([1.0] * 5, "5 observations given"),
        ([1.0] * 10 + [float("nan")] + [2.0] * 9, "observation 10 is not finite"),
        ([float("inf")] + [2.0] * 19, "observation 0 is not finite"),
    ],
)
def test_scoring_refuses_what_cannot_be_compared_with_the_centroids(values, message):
    rows, _ = _planted(per_shape=2, m=20)
    model = kovalint.fit(_multi(rows), 2, 1)
    with pytest.raises(EngineError, match=message):
        model.score(_collection(values))


class _Strategies:
    Random, Zero, PlusPlus = "Random", "Zero", "PlusPlus"


class _FakeMulti:
    """Stands for a multi-series and the engine: records cache and the clustering calls."""

    def __init__(self):
        self.log = []
        self._j_mts = object()
        kovalint_class = type(
            "K",
            (),
            {
                "run": staticmethod(lambda *a: self.log.append(("run", a)) or _FakeModel()),
                "explore": staticmethod(lambda *a: self.log.append(("explore", a)) or _FakeModel()),
            },
        )
        k_shape = type(
            "NS",
            (),
            {"Kovalint": kovalint_class, "containers": type("C", (), {"InitializationStrategies": _Strategies})},
        )
        jvm = type("J", (), {})()
        jvm.com = type("N", (), {})()
        jvm.com.qelmar = jvm.com
        jvm.com.dovrane = jvm.com
        jvm.com.time_series = jvm.com
        jvm.com.ml = jvm.com
        jvm.com.clustering = jvm.com
        jvm.com.k_shape = k_shape
        self._tsc = type("T", (), {"_jvm": jvm})()

    def cache(self):
        self.log.append(("cache", ()))


class _FakeModel:
    def centroids(self):
        return []


@pytest.mark.parametrize(
    "kwargs, expected",
    [
        ({"k_clusters": 3, "num_runs": 10}, ("run", (3, 10, True, "PlusPlus"))),
        ({"k_clusters": True, "num_runs": 1}, ("run", (True, 1, True, "PlusPlus"))),
        (
            {"k_clusters": [2, 6], "num_runs": 4, "use_eigen": False, "init_strategy": "random"},
            ("explore", (4, 6, 2, False, "Random")),
        ),
        ({"k_clusters": (2, 6, 9), "num_runs": 4, "init_strategy": "zero"}, ("explore", (4, 6, 2, True, "Zero"))),
        ({"k_clusters": 3, "num_runs": 1, "init_strategy": "Random"}, ("run", (3, 1, True, "PlusPlus"))),
        ({"k_clusters": 3, "num_runs": 1, "init_strategy": None}, ("run", (3, 1, True, "PlusPlus"))),
    ],
)
def test_fit_caches_then_calls_the_engine_with_its_arguments_in_order(kwargs, expected):
    multi = _FakeMulti()
    model = kovalint.fit(multi, **kwargs)
    assert isinstance(model, Formadel) and model.centroids == {}
    assert multi.log[0] == ("cache", ())
    name, args = multi.log[1]
    assert (name, args[1:]) == expected and args[0] is multi._j_mts


@pytest.mark.parametrize("k_clusters, error", [([4], IndexError), (3.0, TypeError)])
def test_fit_fails_on_a_bad_range_after_caching_and_before_the_engine(k_clusters, error):
    multi = _FakeMulti()
    with pytest.raises(error):
        kovalint.fit(multi, k_clusters, 2)
    assert multi.log == [("cache", ())]
