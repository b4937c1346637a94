"""The machine-learning factories: each read builds a new sub-factory over the same context."""

import importlib
import sys
import types

import pytest

from tessan_ts_libs.deps.chronel.data_structures.ml.clustering import Grovenmark, Zellowin
from tessan_ts_libs.deps.chronel.data_structures.ml.clustering.Formadel import Formadel

_PACKAGE = "tessan_ts_libs.deps.chronel.data_structures.ml"


class _Held:
    def __init__(self, tsc):
        self._tsc = tsc


@pytest.fixture
def luminard(monkeypatch):
    """Luminard with stand-ins for the mining factories it imports."""
    for name in ("itemset_mining.Issarend", "sequence_mining.SSMFactory"):
        module = types.ModuleType(f"{_PACKAGE}.{name}")
        module.Factory = type("Factory", (_Held,), {})
        monkeypatch.setitem(sys.modules, module.__name__, module)
        package = importlib.import_module(f"{_PACKAGE}.{name.split('.')[0]}")
        monkeypatch.setattr(package, name.split(".")[1], module, raising=False)
    monkeypatch.delitem(sys.modules, f"{_PACKAGE}.Luminard", raising=False)
    # the import binds the module on its package too: put the real one back afterwards
    monkeypatch.setattr(importlib.import_module(_PACKAGE), "Luminard", None, raising=False)
    yield importlib.import_module(f"{_PACKAGE}.Luminard")
    sys.modules.pop(f"{_PACKAGE}.Luminard", None)


def test_every_read_builds_a_new_sub_factory_over_the_same_context(luminard):
    ctx = object()
    root = luminard.Factory(ctx)
    for name, kind in [("clustering", Grovenmark.Factory), ("ism", None), ("ssm", None)]:
        first, second = getattr(root, name), getattr(root, name)
        assert first is not second and first._tsc is ctx and second._tsc is ctx
        if kind:
            assert isinstance(first, kind)
    k_shape = root.clustering.k_shape
    assert isinstance(k_shape, Zellowin.Factory) and k_shape._tsc is ctx
    with pytest.raises(AttributeError):
        root.clustering = None


class _Loader:
    def __init__(self):
        self.opened, self.loaded = [], []

    def FileInputStream(self, path):
        self.opened.append(path)
        return ("stream", path)

    def load(self, source):
        self.loaded.append(source)
        return type("Model", (), {"centroids": lambda self: []})()

    def __getattr__(self, name):
        return self


class _Path(str):
    pass


@pytest.mark.parametrize("path, opens", [("m.json", True), (_Path("m.json"), True), (("stream",), False)])
def test_load_opens_a_stream_only_for_text_paths(path, opens):
    jvm = _Loader()
    ctx = type("Ctx", (), {"_jvm": jvm})()
    model = Zellowin.Factory(ctx).load(path)
    assert isinstance(model, Formadel) and model._tsc is ctx
    if opens:
        assert jvm.opened == [path] and jvm.loaded == [("stream", path)]
    else:
        assert jvm.opened == [] and jvm.loaded == [path]
    assert Zellowin.Factory(ctx).load(path) is not model
