"""From Python to the C++ binding without a text search: the native modules' type stubs are
current, every bound class, method and kernel names the file and line that bind it, and help()
shows what each method does and the names of its arguments."""

import ast
import re
import runpy
from pathlib import Path

from tessan_ts_libs import _kernels
from tessan_ts_libs.deps.chronel import _engine

ROOT = Path(__file__).resolve().parents[3]
CLIENT = ROOT / "tessan_ts_libs" / "deps" / "chronel"
STUBS = {_engine: CLIENT / "_engine.pyi", _kernels: ROOT / "tessan_ts_libs" / "_kernels.pyi"}


def test_the_stubs_are_the_ones_the_built_modules_give():
    stub_text = runpy.run_path(str(ROOT / "scripts" / "native_stubs.py"))["stub_text"]
    for module, stub in STUBS.items():
        assert stub.read_text() == stub_text(module), "run scripts/python scripts/native_stubs.py"
        ast.parse(stub.read_text())  # an argument named like a Python keyword would break it


_BOUND_AT = re.compile(r"Bound at (kernels/src/\w+\.cc):(\d+)\.")


def test_every_kernel_says_what_it_does_and_names_the_line_that_binds_it():
    wrong = []
    for name, function in sorted(vars(_kernels).items()):
        if name.startswith("_") or not callable(function) or isinstance(function, type):
            continue
        text = _read(function.__doc__)[1]
        site = _BOUND_AT.fullmatch(text[-1]) if text else None
        if site is None or len(text) < 2:
            wrong.append(f"{name}: {text}")
            continue
        # The line that starts the binding call, or the next one when the call breaks after "(".
        line = int(site.group(2))
        written = "\n".join((ROOT / site.group(1)).read_text().splitlines()[line - 1 : line + 1])
        if "define_kernel(" not in written or f'"{name}"' not in written:
            wrong.append(f"{name} at {site.group(1)}:{line}: {written}")
    assert wrong == []


# A binding call: the method's own, or the class's (a template binder's call names it).
_BINDING = re.compile(r"\b(method|static_method|special|equality|constructor|define_function)\(|EngineClass<|bind_\w+<")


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


# One overload's line in a pybind11 docstring: "2. map(self: TimeSeries, function: object) -> TimeSeries".
_SIGNATURE = re.compile(r"^(?:\d+\. )?(\w+)\((.*)\)(?: -> .+)?$")


def _bound_methods():
    """(qualified name, function) of every method of every class the gateway binds."""
    sites = _engine.binding_sites()
    for cls_name, cls in sorted(vars(_engine).items()):
        if not isinstance(cls, type) or cls_name not in sites:
            continue
        for name, member in sorted(vars(cls).items()):
            function = member.__func__ if isinstance(member, staticmethod) else member
            if type(function).__name__ in ("instancemethod", "builtin_function_or_method") and not name.startswith(
                "_pybind11"
            ):
                yield f"{cls_name}.{name}", function


def _read(doc):
    """The argument lists of a pybind11 docstring's signatures, and the lines of its own text."""
    arguments, text = [], []
    for line in (doc or "").splitlines():
        found = _SIGNATURE.match(line.strip())
        if found:
            arguments.append(found.group(2))
        elif line.strip() and line.strip() != "Overloaded function.":
            text.append(line.strip())
    return arguments, text


def test_every_bound_method_says_what_it_does_before_where_it_is_bound():
    undescribed = []
    for name, function in _bound_methods():
        text = _read(function.__doc__)[1]
        if not text or text[0].startswith("Bound at"):
            undescribed.append(name)
    assert undescribed == []


def test_every_bound_method_names_its_arguments():
    # pybind11 calls an unnamed argument arg0, arg1, ...; the catch-all takes *args, **kwargs.
    unnamed = [
        f"{name}({arguments})"
        for name, function in _bound_methods()
        for arguments in _read(function.__doc__)[0]
        if re.search(r"\barg\d+:", arguments)
    ]
    assert unnamed == []


def _jvm_walks():
    """(where, declared return, dotted name) of each client function that returns a walk of
    the _jvm view, such as ``tsc._jvm.com.qelmar.dovrane.time_series.ml.matrix_profile.MatrixProfiles``."""
    for path in sorted(CLIENT.rglob("*.py")):
        for node in ast.walk(ast.parse(path.read_text())):
            if not isinstance(node, ast.FunctionDef) or not isinstance(node.body[-1], ast.Return):
                continue
            chain, value = [], node.body[-1].value
            while isinstance(value, ast.Attribute):
                chain.insert(0, value.attr)
                value = value.value
            if "_jvm" in chain:
                returns = node.returns.value if isinstance(node.returns, ast.Constant) else None
                yield f"{path.relative_to(CLIENT)}:{node.name}", returns, ".".join(chain[chain.index("_jvm") + 1 :])


def test_every_client_function_returning_an_engine_class_declares_the_class_it_returns():
    # The declared class is what an editor follows from the wrapper's call to the stub entry.
    registry = _engine.registry()
    walks = [
        (where, returns, registry[dotted].__name__) for where, returns, dotted in _jvm_walks() if dotted in registry
    ]
    assert walks
    wrong = [
        f"{where} -> {returns}, walks to {cls}"
        for where, returns, cls in walks
        if returns not in (f"type[_engine.{cls}]", f"type[{cls}]")
    ]
    assert wrong == []
