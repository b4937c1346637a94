"""TensorFlow costs seconds to import: only the deep-learning models may load it."""

from tests._isolated import run_python

SCRIPT = """
import pkgutil, sys
import tessan_ts_libs.deps.chronel as chronel
import tessan_ts_libs.deps.chronel.data_structures.context
import tessan_ts_libs.deps.chronel.ml.dl.config
for module in pkgutil.walk_packages(chronel.__path__, chronel.__name__ + ".", onerror=lambda name: None):
    if not module.name.startswith(chronel.__name__ + ".ml.dl."):
        try:
            __import__(module.name)
        except ImportError:
            pass  # a module whose dependencies are not built yet; other tests own its imports
loaded = sorted(name for name in sys.modules if name.split(".")[0] in ("tensorflow", "keras"))
print(loaded[:5])
print(len([name for name in sys.modules if name.startswith(chronel.__name__ + ".")]))
"""


def test_the_engine_client_loads_without_tensorflow():
    run = run_python(SCRIPT, 300)
    assert run.returncode == 0, run.stderr
    loaded, count = run.stdout.split("\n")[:2]
    assert loaded == "[]"
    assert int(count) > 20  # the walk did reach the client's modules
