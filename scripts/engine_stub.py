"""Writes tessan_ts_libs/deps/chronel/_engine.pyi, the type stub of the gateway module, from the
built module itself: each bound class with its registered names and the file and line that bind
it, each method with its signatures and its binding line, so that an editor's "go to definition"
and hover lead from Python code to the C++ binding.

    scripts/python scripts/engine_stub.py           writes the stub
    scripts/python scripts/engine_stub.py --check   fails when the stub is not current
"""

import argparse
import inspect
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
STUB = ROOT / "tessan_ts_libs" / "deps" / "chronel" / "_engine.pyi"
MODULE = "tessan_ts_libs.deps.chronel._engine"

# One overload of a pybind11 docstring: "2. map(self: TimeSeries, arg0: object) -> TimeSeries".
_OVERLOAD = re.compile(r"^(?:\d+\. )?(\w+\(.*\))(?: -> (.+))?$")
_PLAIN_TYPES = {"int", "float", "str", "bool", "None", "bytes", "dict", "list", "tuple"}


def _signatures(function, name):
    """The signatures pybind11 wrote for ``function``, the catch-all left out, and their
    common return type (or None)."""
    signatures, returns = [], set()
    for line in (function.__doc__ or "").splitlines():
        found = _OVERLOAD.match(line.strip())
        if not found or not found.group(1).startswith(name + "(") or "*args, **kwargs" in found.group(1):
            continue
        signatures.append(line.strip().split(". ", 1)[-1].replace(MODULE + ".", ""))
        returns.add((found.group(2) or "None").replace(MODULE + ".", ""))
    return signatures, (returns.pop() if len(returns) == 1 else None)


def _docstring(lines, indent):
    body = "\n".join(indent + line if line else "" for line in lines)
    return f'{indent}"""{body.lstrip()}"""'


def _method(cls_name, name, member, classes, sites, static):
    function = member.__func__ if static else member
    signatures, returns = _signatures(function, name)
    if name == "__init__":
        returns = "None"
    elif returns not in _PLAIN_TYPES and returns not in classes:
        returns = "Any"
    lines = signatures[:] or [f"{name}(...)"]
    site = sites.get(f"{cls_name}.{name}")
    if site:
        lines += ["", f"Bound at {site}."]
    head = f"    def {name}(*args: Any, **kwargs: Any) -> {returns}:"
    if not static:
        head = f"    def {name}(self, *args: Any, **kwargs: Any) -> {returns}:"
    decorator = ["    @staticmethod"] if static else []
    return decorator + [head, _docstring(lines, "        ")]


def _class(name, cls, classes, sites, registered):
    bases = [base.__name__ for base in cls.__bases__ if base.__name__ in classes] or (
        [base.__name__ for base in cls.__bases__ if base.__module__ == "builtins"] or ["object"]
    )
    lines = [f"class {name}({', '.join(bases)}):"]
    doc = [line for line in (cls.__doc__ or "").splitlines() if line and "Bound at" not in line]
    if name in sites:
        doc.append(f"Bound at {sites[name]}.")
    doc += [f"Registered as {dotted}." for dotted in registered.get(name, [])]
    lines.append(_docstring(doc or [name], "    "))
    for member_name, member in sorted(vars(cls).items()):
        if member_name in ("__doc__", "__module__", "__dict__", "__weakref__") or member_name.startswith("_pybind11"):
            continue
        if isinstance(member, staticmethod):
            lines += _method(name, member_name, member, classes, sites, True)
        elif callable(member) and not inspect.isclass(member):
            lines += _method(name, member_name, member, classes, sites, False)
        elif not callable(member) and not isinstance(member, property):
            kind = type(member).__name__
            lines.append(f"    {member_name}: {kind if kind in classes or kind in _PLAIN_TYPES else 'Any'}")
    return lines


def _jvm_view(engine):
    """Stub classes of the context's ``_jvm`` view (data_structures/_jvm_view.py): one per
    package node, each attribute a subpackage or a bound class, so that an editor follows a
    dotted walk such as ``_jvm.com.qelmar.dovrane.time_series.core.utils.TRS`` to the class."""
    tree = {}
    for dotted, bound in engine.registry().items():
        if dotted.startswith(engine.ALIAS_ROOT + "."):
            continue
        *packages, leaf = dotted.split(".")
        node = tree
        for part in packages:
            node = node.setdefault(part, {})
        node[leaf] = bound.__name__
    alias_parent, _, alias = engine.ALIAS_ROOT.rpartition(".")
    canonical = engine.CANONICAL_ROOT.rpartition(".")[2]
    out = []

    def emit(node, path):
        name = "_JvmPackage_" + "_".join(path) if path else "JvmView"
        body = []
        for key in sorted(node):
            kind = emit(node[key], [*path, key]) if isinstance(node[key], dict) else f"type[{node[key]}]"
            body.append(f"    {key}: {kind}")
            if ".".join([*path, key]) == f"{alias_parent}.{canonical}":
                body.append(f"    {alias}: {kind}")
        if not path:
            body = [
                '    """The context\'s ``_jvm`` view: engine packages and classes by their dotted names."""',
                "    double: Any",
                *body,
            ]
        out.extend(["", f"class {name}:", *body])
        return name

    emit(tree, [])
    return out


def stub_text(engine):
    """The stub of the built gateway module ``engine``."""
    classes = {name: value for name, value in vars(engine).items() if inspect.isclass(value)}
    sites = engine.binding_sites()
    registered = {}
    for dotted, bound in sorted(engine.registry().items()):
        if not dotted.startswith(engine.ALIAS_ROOT + "."):
            registered.setdefault(bound.__name__, []).append(dotted)
    out = [
        f"# {STUB.relative_to(ROOT)}",
        "# Generated from the built gateway by scripts/engine_stub.py; run it again after changing a binding.",
        "from typing import Any",
        "",
    ]
    for name, value in sorted(vars(engine).items()):
        if name.startswith("__"):
            continue
        if name in classes:
            continue
        if callable(value):
            signatures, returns = _signatures(value, name)
            if returns not in _PLAIN_TYPES and returns not in classes:
                returns = "Any"
            doc = signatures + [line for line in (value.__doc__ or "").splitlines()[1:] if line.strip()]
            out += [f"def {name}(*args: Any, **kwargs: Any) -> {returns}:", _docstring(doc, "    ")]
        else:
            out.append(f"{name}: {type(value).__name__}")
    for name in sorted(classes):
        out += ["", *(_class(name, classes[name], classes, sites, registered))]
    out += _jvm_view(engine)
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when the stub is not current")
    args = parser.parse_args()
    sys.path.insert(0, str(ROOT))
    from tessan_ts_libs.deps.chronel import _engine

    text = stub_text(_engine)
    if args.check:
        if not STUB.exists() or STUB.read_text() != text:
            sys.exit(f"{STUB.relative_to(ROOT)} is not current: run scripts/python scripts/engine_stub.py")
        return
    STUB.write_text(text)


if __name__ == "__main__":
    main()
