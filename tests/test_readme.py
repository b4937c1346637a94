"""The README's first examples run as written, and print what their comments say."""

import ast
import pathlib
import re

import pytest

from tests._isolated import run_python

ROOT = pathlib.Path(__file__).resolve().parents[1]
BLOCKS = re.findall(r"```python\n(.*?)```", (ROOT / "README.md").read_text(), flags=re.S)


def _promised_lines(block):
    """The literal a `print(...)  # literal` line promises, for each such line in order."""
    promised = []
    for line in block.splitlines():
        code, _, comment = line.partition("  # ")
        if code.startswith("print("):
            try:
                promised.append(repr(ast.literal_eval(comment.strip())))
            except (ValueError, SyntaxError):
                promised.append(None)
    return promised


def test_the_readme_has_its_two_first_examples():
    assert len(BLOCKS) == 2


@pytest.mark.parametrize("block", BLOCKS, ids=["toolkit-forecast", "engine-series-and-stream"])
def test_a_readme_example_runs_as_written(block):
    run = run_python(block, 600, cwd=ROOT, env={"TF_CPP_MIN_LOG_LEVEL": "3"})
    assert run.returncode == 0, run.stderr
    promised = _promised_lines(block)
    if None in promised:  # comments in words: the example must at least print
        assert run.stdout.strip()
    else:
        assert run.stdout.splitlines() == promised
