import json

import pytest

from tessan_ts_libs.deps.chronel.ml.dl.config import Config, Layer

DEFAULTS = {
    "prediction_type": "value",
    "num_features": 1,
    "distribution_buckets": None,
    "num_classes": None,
    "prediction_length": 1,
}


def _attributes(config):
    return {name: getattr(config, name) for name in DEFAULTS}


def _filled(mapping):
    config = Config()
    config.from_json_dict(mapping)
    return config


def test_fresh_configs_hold_the_defaults_and_share_nothing():
    first, second = Config(), Config()
    assert _attributes(first) == DEFAULTS
    assert first.configs == {} and first.layers == []
    assert first.configs is not second.configs and first.layers is not second.layers


@pytest.mark.parametrize(
    "mapping, expected",
    [
        pytest.param({"layers": [], "prediction_type": "value"}, {}, id="only-required-keys"),
        pytest.param(
            {"layers": [], "prediction_type": "distribution"},
            {"prediction_type": "distribution", "distribution_buckets": 10},
            id="distribution-default-buckets",
        ),
        pytest.param(
            {"layers": [], "prediction_type": "distribution", "distribution_buckets": 5},
            {"prediction_type": "distribution", "distribution_buckets": 5},
            id="distribution-buckets",
        ),
        pytest.param(
            {"layers": [], "prediction_type": "Distribution"},
            {"prediction_type": "Distribution"},
            id="buckets-default-is-case-sensitive",
        ),
        pytest.param(
            {"layers": [], "prediction_type": "value", "num_classes": 4, "num_features": 3, "prediction_length": 2},
            {"num_classes": 4, "num_features": 3, "prediction_length": 2},
            id="optional-keys-copied-whatever-the-type",
        ),
    ],
)
def test_from_json_dict_copies_present_keys_and_keeps_the_rest(mapping, expected):
    assert _attributes(_filled(mapping)) == {**DEFAULTS, **expected}


def test_configs_is_the_mapping_itself_and_extra_keys_stay_there():
    mapping = {"layers": [{"type": "LSTM", "units": 8}], "prediction_type": "value", "attention_units": 20}
    config = _filled(mapping)
    mapping["num_features"] = 7
    assert config.configs is mapping and config.configs["attention_units"] == 20
    assert not hasattr(config, "attention_units") and config.num_features == 1


def test_a_second_fill_keeps_attributes_whose_keys_are_absent():
    config = _filled({"layers": [{"type": "LSTM", "units": 8}], "prediction_type": "distribution"})
    config.from_json_dict({"layers": [], "prediction_type": "value"})
    assert (config.prediction_type, config.distribution_buckets, config.layers) == ("value", 10, [])


@pytest.mark.parametrize(
    "layer, expected, text",
    [
        ({"type": "LSTM", "units": 100}, ("LSTM", 100, None, None), "LSTM 100"),
        (
            {"type": "BidirectionalLSTM", "units": 64, "dropout": 0.2},
            ("BidirectionalLSTM", 64, 0.2, None),
            "BidirectionalLSTM 64",
        ),
        (
            {"type": "LSTM", "units": 3, "dropout": None, "recurrent_dropout": 0.1, "other": 1},
            ("LSTM", 3, None, 0.1),
            "LSTM 3",
        ),
    ],
)
def test_layer_reads_its_four_keys(layer, expected, text):
    built = Layer(layer_dict=layer)
    assert (built.type, built.units, built.dropout, built.recurrent_dropout) == expected
    assert str(built) == text


def test_failed_fills_keep_what_was_set_before_the_failure():
    config = _filled({"layers": [{"type": "LSTM", "units": 8}], "prediction_type": "ad"})
    old_layers = config.layers
    with pytest.raises(KeyError, match="units"):
        config.from_json_dict({"layers": [{"type": "LSTM"}], "prediction_type": "value"})
    assert config.layers is old_layers and config.configs["layers"] == [{"type": "LSTM"}]
    with pytest.raises(KeyError, match="prediction_type"):
        config.from_json_dict({"layers": []})
    assert config.layers == [] and config.prediction_type == "ad"


def test_from_json_reads_a_file_and_a_bad_file_leaves_the_object_alone(tmp_path):
    path = tmp_path / "model.json"
    path.write_text(
        json.dumps({"layers": [{"type": "LSTM", "units": 5}], "prediction_type": "classification", "num_classes": 3})
    )
    config = Config()
    config.from_json(json_path=str(path))
    assert [str(layer) for layer in config.layers] == ["LSTM 5"] and config.num_classes == 3

    broken = tmp_path / "broken.json"
    broken.write_text("{not json")
    for bad, error in [(broken, json.JSONDecodeError), (tmp_path / "missing.json", FileNotFoundError)]:
        with pytest.raises(error):
            config.from_json(str(bad))
        assert config.num_classes == 3 and config.configs["num_classes"] == 3
