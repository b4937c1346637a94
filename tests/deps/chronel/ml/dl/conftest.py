"""Seeds every random source before each test, so that trainings repeat exactly."""

import pytest


@pytest.fixture(autouse=True)
def seeded():
    import tensorflow as tf

    tf.keras.utils.set_random_seed(0)
