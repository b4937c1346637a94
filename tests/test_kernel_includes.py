"""The kernel headers include one another only downward: no header reaches itself again."""

import pathlib
import re

import pytest

KERNEL_SOURCES = pathlib.Path(__file__).resolve().parents[1] / "kernels" / "src"
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def include_graph(directory):
    """Each file of ``directory`` with the files of the same directory it includes."""
    files = {path.name: path for path in directory.iterdir() if path.suffix in (".h", ".cc")}
    return {
        name: [included for included in LOCAL_INCLUDE.findall(path.read_text()) if included in files]
        for name, path in files.items()
    }


def include_cycle(graph):
    """One cycle of ``graph`` as the list of its files (the first repeated last), or None."""
    done, path = set(), []

    def visit(name):
        if name in path:
            return path[path.index(name) :] + [name]
        if name in done:
            return None
        path.append(name)
        for included in graph[name]:
            cycle = visit(included)
            if cycle:
                return cycle
        path.pop()
        done.add(name)
        return None

    for name in sorted(graph):
        cycle = visit(name)
        if cycle:
            return cycle
    return None


@pytest.mark.parametrize(
    "graph, cycle",
    [
        pytest.param({"a.h": ["b.h"], "b.h": ["c.h"], "c.h": []}, None, id="chain"),
        pytest.param({"a.h": ["b.h", "c.h"], "b.h": ["c.h"], "c.h": []}, None, id="diamond"),
        pytest.param({"a.h": ["b.h"], "b.h": ["a.h"]}, ["a.h", "b.h", "a.h"], id="pair"),
        pytest.param({"a.h": ["a.h"]}, ["a.h", "a.h"], id="self"),
        pytest.param({"a.h": ["b.h"], "b.h": ["c.h"], "c.h": ["b.h"]}, ["b.h", "c.h", "b.h"], id="below-the-root"),
    ],
)
def test_include_cycle_finds_exactly_the_cycles(graph, cycle):
    assert include_cycle(graph) == cycle


def test_kernel_sources_include_without_cycles():
    graph = include_graph(KERNEL_SOURCES)
    assert "window_features.h" in graph["window_batch.h"]  # the graph is read, not empty
    cycle = include_cycle(graph)
    assert cycle is None, "kernel headers include one another in a cycle: " + " -> ".join(cycle)
