"""The modules of the engine client import one another without a cycle, counting the imports
made inside functions too: a deferred import must not be what keeps two modules apart."""

import ast
import importlib.machinery
from pathlib import Path

import tessan_ts_libs.deps.chronel as chronel

PACKAGE = chronel.__name__
ROOT = Path(chronel.__file__).parent


def _module_name(path):
    parts = list(path.relative_to(ROOT).parts)
    parts[-1] = parts[-1].split(".")[0]
    if parts[-1] == "__init__":
        parts.pop()
    return ".".join([PACKAGE, *parts])


def _imports(path, modules):
    """The package's modules that `path` imports, anywhere in its body."""
    name = _module_name(path)
    package = name if path.name == "__init__.py" else name.rpartition(".")[0]
    found = set()
    for node in ast.walk(ast.parse(path.read_text())):
        if isinstance(node, ast.Import):
            targets = [alias.name for alias in node.names]
        elif isinstance(node, ast.ImportFrom):
            base = node.module or ""
            if node.level:
                anchor = package.rsplit(".", node.level - 1)[0] if node.level > 1 else package
                base = f"{anchor}.{base}" if base else anchor
            # `from a import b` imports the module a.b when there is one, else a.
            targets = [f"{base}.{alias.name}" if f"{base}.{alias.name}" in modules else base for alias in node.names]
        else:
            continue
        found.update(t for t in targets if t in modules and t != name)
    return found


def _cycle(graph):
    """One import cycle as a list of modules, or None."""
    state, stack = {}, []

    def visit(module):
        state[module] = "open"
        stack.append(module)
        for target in sorted(graph[module]):
            if state.get(target) == "open":
                return stack[stack.index(target) :] + [target]
            if target not in state and (found := visit(target)):
                return found
        stack.pop()
        state[module] = "done"
        return None

    for module in sorted(graph):
        if module not in state and (found := visit(module)):
            return found
    return None


def _graph():
    paths = sorted(ROOT.rglob("*.py"))
    # The native gateway is a module too; it imports nothing of the package at load time.
    native = [p for suffix in importlib.machinery.EXTENSION_SUFFIXES for p in ROOT.rglob("*" + suffix)]
    graph = {_module_name(p): set() for p in native}
    modules = set(graph) | {_module_name(p) for p in paths}
    graph.update({_module_name(p): _imports(p, modules) for p in paths})
    return graph


def test_the_engine_client_has_no_import_cycle():
    assert _cycle(_graph()) is None


def test_the_cycle_check_finds_a_cycle_through_deferred_imports():
    graph = _graph()
    context = f"{PACKAGE}.data_structures.context"
    factory = f"{PACKAGE}.data_structures._forecasting_factory"
    # Where the wrappers reach the context (to restore pickles), a context that imported its
    # factories would close a loop.
    assert context in graph[f"{PACKAGE}.data_structures.forecasting.Vosterin"]
    graph[context] = graph[context] | {factory}
    cycle = _cycle(graph)
    assert cycle is not None and cycle[0] == cycle[-1] and context in cycle
