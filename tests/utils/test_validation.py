import re

import numpy as np
import pytest

from tessan_ts_libs.utils._validation import check_int, check_int_at_least, check_real_at_least


@pytest.mark.parametrize("value", [3, np.int64(3), np.uint8(3)], ids=["int", "int64", "uint8"])
def test_integers_of_any_kind_come_back_as_plain_ints(value):
    assert type(check_int(value, "k")) is int and check_int_at_least(value, "k", 3) == 3


@pytest.mark.parametrize("value, minimum, error, message", [
    pytest.param(True, 0, TypeError, "k must be an integer, got True", id="bool"),
    pytest.param(np.bool_(True), 0, TypeError, "k must be an integer, got True", id="numpy-bool"),
    pytest.param(2.0, 0, TypeError, "k must be an integer, got 2.0", id="whole-float"),
    pytest.param("3", 0, TypeError, "k must be an integer, got '3'", id="text"),
    pytest.param(None, 0, TypeError, "k must be an integer, got None", id="none"),
    pytest.param(0, 1, ValueError, "k=0 must be >= 1", id="below-minimum"),
    pytest.param(np.int32(-5), 0, ValueError, "k=-5 must be >= 0", id="numpy-below-minimum"),
])
def test_refusals_name_the_argument_and_its_value(value, minimum, error, message):
    with pytest.raises(error, match=re.escape(message)):
        check_int_at_least(value, "k", minimum)


@pytest.mark.parametrize("value, error, message", [
    pytest.param(-0.5, ValueError, "x=-0.5 must be >= 0", id="below-minimum"),
    pytest.param(np.nan, ValueError, "x=nan must be >= 0", id="nan"),
    pytest.param(True, TypeError, "x must be a real number, got True", id="bool"),
    pytest.param(None, TypeError, "x must be a real number, got None", id="none"),
])
def test_real_refusals_name_the_argument_and_its_value(value, error, message):
    with pytest.raises(error, match=re.escape(message)):
        check_real_at_least(value, "x", 0)


@pytest.mark.parametrize("value", [0, 2, 0.25, np.float32(0.5), np.inf], ids=["zero", "int", "float", "f32", "inf"])
def test_reals_of_any_kind_come_back_as_floats(value):
    assert type(check_real_at_least(value, "x", 0)) is float
