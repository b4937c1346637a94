"""From Python to the C++ binding without a text search: the gateway's type stub is current, and
every bound class and method names the file and line that bind it."""

import re
import runpy
from pathlib import Path

from tessan_ts_libs.deps.chronel import _engine

ROOT = Path(__file__).resolve().parents[3]
STUB = ROOT / "tessan_ts_libs" / "deps" / "chronel" / "_engine.pyi"


def test_the_engine_stub_is_the_one_the_built_gateway_gives():
    stub_text = runpy.run_path(str(ROOT / "scripts" / "engine_stub.py"))["stub_text"]
    assert STUB.read_text() == stub_text(_engine), "run scripts/python scripts/engine_stub.py"


# A binding call: the method's own, or the class's (a template binder's call names it).
_BINDING = re.compile(r"\b(method|static_method|special|equality)\(|EngineClass<|bind_\w+<")


def test_every_binding_site_is_a_binding_call_in_a_gateway_file():
    sources, wrong = {}, []
    for name, site in sorted(_engine.binding_sites().items()):
        path, line = site.rsplit(":", 1)
        assert path.startswith("engine/gateway/") and not path.endswith("binding.h"), site
        text = sources.setdefault(path, (ROOT / path).read_text().splitlines())
        # The line that starts the binding call, or the next one when the call breaks after "(".
        written = "\n".join(text[int(line) - 1 : int(line) + 1])
        short = name.rpartition(".")[2]
        if f'"{short}"' not in written and not _BINDING.search(written):
            wrong.append(f"{name} at {site}")
    assert wrong == []


def test_every_registered_class_and_its_java_methods_have_a_binding_site():
    classes = {id(bound): bound for bound in _engine.registry().values()}.values()
    names = [cls.__name__ for cls in classes] + [
        f"{cls.__name__}.{name}"
        for cls in classes
        for name in vars(cls)
        if not name.startswith("_") and callable(getattr(cls, name))
    ]
    sites = _engine.binding_sites()
    assert [name for name in names if name not in sites] == []
