"""The environment holds exactly the pinned releases, and each of them imports."""

import importlib
import pathlib
import re
from importlib.metadata import version

import pytest

REQUIREMENTS = pathlib.Path(__file__).resolve().parents[1] / "requirements.txt"
IMPORT_NAMES = {"scikit-learn": "sklearn", "PyWavelets": "pywt"}


def _pins():
    for line in REQUIREMENTS.read_text().splitlines():
        match = re.fullmatch(r"([A-Za-z0-9_.-]+)==([^\s#]+)", line.strip())
        if match:
            yield match.group(1), match.group(2)


@pytest.mark.parametrize("distribution, pinned", list(_pins()), ids=lambda v: str(v))
def test_pinned_release_is_installed_and_imports(distribution, pinned):
    assert version(distribution) == pinned
    importlib.import_module(IMPORT_NAMES.get(distribution, distribution))


def test_keras_is_the_keras_2_api_of_tensorflow():
    import keras
    import tensorflow as tf
    from scikeras.wrappers import KerasRegressor

    assert keras.__version__.startswith("2.")
    assert tf.keras.Sequential is keras.Sequential
    assert KerasRegressor(model=tf.keras.Sequential).model is tf.keras.Sequential
