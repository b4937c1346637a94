"""Writes the type stubs of the native modules from the built modules themselves: the gateway's
(tessan_ts_libs/deps/chronel/_engine.pyi), each bound class with its registered names and the
file and line that bind it, each method with its signatures and its binding line; and the
toolkit kernels' (tessan_ts_libs/_kernels.pyi), each kernel with its signatures, what it does
and its binding line. An editor's "go to definition" and hover then lead from Python code to
the C++ binding.

    scripts/python scripts/native_stubs.py           writes the stubs
    scripts/python scripts/native_stubs.py --check   fails when a stub is not current
"""

import argparse
import importlib
import inspect
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Each native module and its stub, beside it in the package.
STUBS = {
    "tessan_ts_libs.deps.chronel._engine": ROOT / "tessan_ts_libs" / "deps" / "chronel" / "_engine.pyi",
    "tessan_ts_libs._kernels": ROOT / "tessan_ts_libs" / "_kernels.pyi",
}

# One overload of a pybind11 docstring: "2. map(self: TimeSeries, arg0: object) -> TimeSeries".
_OVERLOAD = re.compile(r"^(?:\d+\. )?(\w+\(.*\))(?: -> (.+))?$")
_PLAIN_TYPES = {"int", "float", "str", "bool", "None", "bytes", "dict", "list", "tuple"}


def _unqualified(signature):
    """``signature`` with the native modules' own names written as the stubs define them."""
    for module in STUBS:
        signature = signature.replace(module + ".", "")
    return signature


def _signatures(function, name):
    """The signatures pybind11 wrote for ``function``, the catch-all left out, and the lines of
    its own docstring that are no signature."""
    signatures, doc = [], []
    for line in (function.__doc__ or "").splitlines():
        found = _OVERLOAD.match(line.strip())
        if found and found.group(1).startswith(name + "("):
            if "*args, **kwargs" not in found.group(1):
                signatures.append(_unqualified(line.strip().split(". ", 1)[-1]))
        elif line.strip() and line.strip() != "Overloaded function.":
            doc.append(line.strip())
    return signatures, doc


def _split(text):
    """``text`` cut at its commas outside brackets."""
    parts, depth, start = [], 0, 0
    for i, char in enumerate(text):
        if char in "[(":
            depth += 1
        elif char in "])":
            depth -= 1
        elif char == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    tail = text[start:].strip()
    return parts + [tail] if tail else parts


def _annotation(kind, classes):
    kind = kind.strip()
    return kind if kind in _PLAIN_TYPES or kind in classes else "Any"


def _def(name, signature, classes, static):
    """The stub's ``def`` line of one pybind11 signature: its argument names and types."""
    head, _, returns = signature.partition(" -> ")
    params = []
    for param in _split(head[head.index("(") + 1 : head.rindex(")")]):
        param_name, _, rest = param.partition(":")
        kind, _, default = rest.partition("=")
        param_name = param_name.strip()
        if param_name == "self":
            params.append("self")
            continue
        text = f"{param_name}: {_annotation(kind, classes)}"
        params.append(text + " = ..." if default else text)
    if name == "__init__":
        returns = "None"
    if not static and (not params or params[0] != "self"):
        params.insert(0, "self")
    return f"    def {name}({', '.join(params)}) -> {_annotation(returns or 'None', classes)}:"


def _docstring(lines, indent):
    body = "\n".join(indent + line if line else "" for line in lines)
    return f'{indent}"""{body.lstrip()}"""'


def _method(cls_name, name, member, classes, sites, static):
    """A method's stub: one ``def`` with its argument names, or one ``@overload`` per signature,
    each with the method's one-line description and where it is bound."""
    function = member.__func__ if static else member
    signatures, doc = _signatures(function, name)
    lines = [line for line in doc if not line.startswith("Bound at")] if signatures else [f"{name}(...)"]
    site = sites.get(f"{cls_name}.{name}")
    if site:
        lines += ["", f"Bound at {site}."] if lines else [f"Bound at {site}."]
    docstring = _docstring(lines, "        ")
    decorators = ["    @staticmethod"] if static else []
    if not signatures:
        head = f"    def {name}(*args: Any, **kwargs: Any) -> Any:"
        if not static:
            head = f"    def {name}(self, *args: Any, **kwargs: Any) -> {'None' if name == '__init__' else 'Any'}:"
        return decorators + [head, docstring]
    overload = ["    @overload"] if len(signatures) > 1 else []
    out = []
    for signature in signatures:
        out += overload + decorators + [_def(name, signature, classes, static), docstring]
    return out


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
        # __new__ is the interpreter's own maker, which each bound class carries for itself.
        skipped = ("__doc__", "__module__", "__dict__", "__weakref__", "__new__")
        if member_name in skipped or member_name.startswith("_pybind11"):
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
    dotted walk such as ``_jvm.com.qelmar.dovrane.time_series.core.utils.TRS`` to the class, whose
    entry says where the class is bound."""
    tree = {}
    for dotted, bound in engine.registry().items():
        if dotted.startswith(engine.ALIAS_ROOT + "."):
            continue
        *packages, leaf = dotted.split(".")
        node = tree
        for part in packages:
            node = node.setdefault(part, {})
        node[leaf] = bound.__name__
    sites = engine.binding_sites()
    alias_parent, _, alias = engine.ALIAS_ROOT.rpartition(".")
    canonical = engine.CANONICAL_ROOT.rpartition(".")[2]
    out = []

    def emit(node, path):
        name = "_JvmPackage_" + "_".join(path) if path else "JvmView"
        body = []
        for key in sorted(node):
            kind = emit(node[key], [*path, key]) if isinstance(node[key], dict) else f"type[{node[key]}]"
            body.append(f"    {key}: {kind}")
            # A class's entry says where it is bound, so that the walk's last name leads there.
            if not isinstance(node[key], dict) and node[key] in sites:
                body.append(f'    """Bound at {sites[node[key]]}."""')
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


def stub_text(module):
    """The stub of the built native ``module``: the gateway's with its registered names and its
    ``_jvm`` view, the kernels' with their functions."""
    gateway = hasattr(module, "registry")
    classes = {name: value for name, value in vars(module).items() if inspect.isclass(value)}
    sites = module.binding_sites() if gateway else {}
    registered = {}
    for dotted, bound in sorted(module.registry().items() if gateway else ()):
        if not dotted.startswith(module.ALIAS_ROOT + "."):
            registered.setdefault(bound.__name__, []).append(dotted)
    out = [
        f"# {STUBS[module.__name__].relative_to(ROOT)}",
        "# Generated from the built module by scripts/native_stubs.py; run it again after changing a binding.",
        "from typing import Any, overload",
        "",
    ]
    for name, value in sorted(vars(module).items()):
        if name.startswith("__"):
            continue
        if name in classes:
            continue
        if callable(value):
            signatures, doc = _signatures(value, name)
            for signature in signatures:
                out += [_def(name, signature, classes, True)[4:], _docstring(doc, "    ")]
        else:
            out.append(f"{name}: {type(value).__name__}")
    for name in sorted(classes):
        out += ["", *(_class(name, classes[name], classes, sites, registered))]
    if gateway:
        out += _jvm_view(module)
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when a stub is not current")
    args = parser.parse_args()
    sys.path.insert(0, str(ROOT))
    for name, stub in STUBS.items():
        text = stub_text(importlib.import_module(name))
        if not args.check:
            stub.write_text(text)
        elif not stub.exists() or stub.read_text() != text:
            sys.exit(f"{stub.relative_to(ROOT)} is not current: run scripts/python scripts/native_stubs.py")


if __name__ == "__main__":
    main()
