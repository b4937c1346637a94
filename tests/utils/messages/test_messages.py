import json
import os
import re
import string

import pytest

from tessan_ts_libs.utils.messages import messages as catalogue
from tessan_ts_libs.utils.messages.linguarel import GlobalizationUtil
from tessan_ts_libs.utils.messages.messages import (
    Messages,
    catalogue_error,
    catalogue_message,
    get_message_dict,
    replace_args_in_message,
)

# Every identifier of the system and how many values its raisers pass.
EXPECTED_VALUE_COUNTS = {
    **{f"TESSANTSLIBS{n:04d}E": 0 for n in range(1, 64) if n != 26},
    "TESSANTSLIBS0001E": 1,
    "TESSANTSLIBS0002E": 1,
    "TESSANTSLIBS0003E": 1,
    "TESSANTSLIBS0005E": 1,
    "TESSANTSLIBS0006E": 2,
    "TESSANTSLIBS0011E": 1,
    "TESSANTSLIBS0018E": 2,
    "TESSANTSLIBS0029E": 3,
    "TESSANTSLIBS0030E": 1,
    "TESSANTSLIBS0031E": 1,
    "TESSANTSLIBS0033E": 1,
    "TESSANTSLIBS0034E": 1,
    "TESSANTSLIBS0036E": 1,
    "TESSANTSLIBS0046E": 1,
    "TESSANTSLIBS0047E": 2,
    "TESSANTSLIBS0048E": 2,
    "TESSANTSLIBS0054E": 1,
    "TESSANTSLIBS0055E": 1,
    "TESSANTSLIBS0060E": 1,
    "TESSANTSLIBS0001W": 0,
    "TESSANTS0029E": 1,
    "TESSANTS0072E": 0,
}


def _data_file():
    folder = os.path.dirname(catalogue.__file__)
    with open(os.path.join(folder, "messages_en.json"), encoding="utf-8") as handle:
        return json.load(handle)


def _placeholder_count(text):
    if "{0}" in text:
        fields = {name for _, name, _, _ in string.Formatter().parse(text) if name is not None}
        return len(fields)
    # printf style: positional conversions only; "%(name)s" is filled by a mapping
    return len(re.findall(r"%(?!\()[-#0 +]*\d*(?:\.\d+)?[sdifr]", text))


def test_data_file_holds_exactly_the_identifiers_with_their_placeholder_counts():
    entries = _data_file()
    codes = [entry["code"] for entry in entries]
    assert len(codes) == len(set(codes)) == 65
    assert set(codes) == set(EXPECTED_VALUE_COUNTS)
    for entry in entries:
        assert _placeholder_count(entry["message"]) == EXPECTED_VALUE_COUNTS[entry["code"]], entry


def test_texts_with_no_values_hold_no_positional_placeholder():
    for entry in _data_file():
        if EXPECTED_VALUE_COUNTS[entry["code"]] == 0 and entry["code"] != "TESSANTSLIBS0055E":
            assert "{" not in entry["message"] and not re.search(r"%[^(]", entry["message"]), entry


@pytest.mark.parametrize(
    "message_id, args, expected",
    [
        pytest.param(
            "TESSANTSLIBS0029E",
            (24, 12, 30),
            "lookback_win (24) plus pred_win (12) is greater than the number of rows (30).",
            id="three-in-order",
        ),
        pytest.param(
            "TESSANTSLIBS0011E",
            ({"forecast"},),
            "The regressor has no prediction method for the prediction type {'forecast'}.",
            id="set-rendered",
        ),
        pytest.param("TESSANTSLIBS0038E", (), "trend must be one of 'Linear', 'Poly' or 'Mean'.", id="no-values"),
        pytest.param(
            "TESSANTSLIBS0055E",
            (),
            "An error occurred while the prediction input was used: {0}",
            id="0055-without-value",
        ),
        pytest.param(
            "TESSANTSLIBS0055E",
            ("boom",),
            "An error occurred while the prediction input was used: boom",
            id="0055-with-value",
        ),
        pytest.param("TESSANTSLIBS9999E", (1,), None, id="unknown"),
    ],
)
def test_get_message(message_id, args, expected):
    assert Messages.get_message(*args, message_id=message_id) == expected


def test_not_fitted_text_formats_against_the_class_name_mapping():
    from sklearn.exceptions import NotFittedError
    from sklearn.linear_model import LinearRegression
    from sklearn.utils.validation import check_is_fitted

    with pytest.raises(NotFittedError, match="This LinearRegression instance is not fitted"):
        check_is_fitted(LinearRegression(), msg=Messages.get_message(message_id="TESSANTSLIBS0056E"))


@pytest.mark.parametrize(
    "message, args, expected",
    [
        pytest.param("a {0} b {1}", (1, 2), "a 1 b 2", id="brace"),
        pytest.param("a %s b %s", (1, 2), "a 1 b 2", id="printf"),
        pytest.param("x {0}", (None, "v"), "x v", id="none-dropped"),
        pytest.param("x {0}", (Exception("plain"), ValueError("kept")), "x kept", id="plain-exception-dropped"),
        pytest.param("no placeholder", (), "no placeholder", id="no-values"),
        pytest.param("no placeholder", (None,), "no placeholder", id="all-dropped-printf"),
    ],
)
def test_replace_args_in_message(message, args, expected):
    assert replace_args_in_message(message, *args) == expected


@pytest.mark.parametrize(
    "message, args, error",
    [
        pytest.param("{0} {1}", (1,), IndexError, id="too-few-brace"),
        pytest.param("%s", (1, 2), TypeError, id="left-over-printf"),
    ],
)
def test_replace_args_formatting_errors_propagate(message, args, error):
    with pytest.raises(error):
        replace_args_in_message(message, *args)


def test_get_message_requires_keyword_message_id():
    with pytest.raises(TypeError):
        Messages.get_message("TESSANTSLIBS0001E")
    with pytest.raises(TypeError):
        Messages.get_message(message_id="TESSANTSLIBS0001E", other=1)


def test_language_is_english():
    assert GlobalizationUtil.get_language() == "en"


def test_unknown_locale_falls_back_to_english():
    assert get_message_dict("xx") == get_message_dict("en") == catalogue.MESSAGE_DICT


def test_locale_that_is_not_text_raises_type_error():
    with pytest.raises(TypeError):
        get_message_dict(5)


def test_missing_english_file_raises_plain_exception_naming_the_asked_locale(monkeypatch, tmp_path):
    monkeypatch.setattr(catalogue._package, "__file__", str(tmp_path / "__init__.py"))
    with pytest.raises(Exception, match="for the xx locale") as info:
        get_message_dict("xx")
    assert type(info.value) is Exception


@pytest.mark.parametrize(
    "content, error",
    [
        pytest.param('[{"message": "no code"}]', KeyError, id="missing-code"),
        pytest.param("[1, 2]", TypeError, id="not-objects"),
    ],
)
def test_malformed_entries_raise_without_fallback(monkeypatch, tmp_path, content, error):
    (tmp_path / "messages_zz.json").write_text(content, encoding="utf-8")
    monkeypatch.setattr(catalogue._package, "__file__", str(tmp_path / "__init__.py"))
    with pytest.raises(error):
        get_message_dict("zz")


def test_later_duplicate_wins_and_extra_members_are_ignored(monkeypatch, tmp_path):
    content = '[{"code": "A", "message": "first", "x": 1}, {"code": "A", "message": "second"}]'
    (tmp_path / "messages_zz.json").write_text(content, encoding="utf-8")
    monkeypatch.setattr(catalogue._package, "__file__", str(tmp_path / "__init__.py"))
    assert get_message_dict("zz") == {"A": "second"}


@pytest.mark.parametrize(
    "kind, message_id, values, expected",
    [
        pytest.param(
            ValueError,
            "TESSANTSLIBS0018E",
            (7, 5),
            "The test size 7 is greater than the number of samples 5.",
            id="values",
        ),
        pytest.param(
            Exception,
            "TESSANTSLIBS0046E",
            (None,),
            Messages.get_message("None", message_id="TESSANTSLIBS0046E"),
            id="none-kept",
        ),
        pytest.param(RuntimeError, "TESSANTSLIBS0014E", (), "No stacked ensemble has been fitted yet.", id="no-values"),
    ],
)
def test_catalogue_error_is_of_the_given_class_with_the_filled_in_text(kind, message_id, values, expected):
    error = catalogue_error(kind, message_id, *values)
    assert type(error) is kind and str(error) == expected == catalogue_message(message_id, *values)
