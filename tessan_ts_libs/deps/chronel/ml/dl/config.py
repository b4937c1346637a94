"""The configuration of the deep-learning models, read from a JSON object.

Values are stored as given; the models that read them decide what they accept.
"""

import json


class Config:
    """Creates and stores a dictionary of model configuration.

    Example::

        {
            "layers": [
                {"type": "LSTM", "units": 100},
                {"type": "LSTM", "units": 80},
                {"type": "LSTM", "units": 70}
            ],
            "prediction_type": "distribution",
            "num_features": 6,
            "distribution_buckets": 10,
            "num_classes": 10
        }

    The layer type is LSTM or BidirectionalLSTM. The prediction type is one of
    "value", "distribution", "ad" and "classification"; ``distribution_buckets``
    is used by the "distribution" type and ``num_classes`` by the
    "classification" type.
    """

    def __init__(self):
        self.configs = {}
        self.layers = []
        self.prediction_type = "value"
        self.num_features = 1
        self.distribution_buckets = None
        self.num_classes = None
        self.prediction_length = 1

    def from_json_dict(self, json_dict):
        """Fills the configuration from a parsed JSON object; absent optional keys keep their value."""
        self.configs = json_dict
        # Built whole before it is stored, so a bad layer leaves the previous list in place.
        self.layers = [Layer(layer) for layer in self.configs["layers"]]
        self.prediction_type = self.configs["prediction_type"]
        if "num_features" in self.configs:
            self.num_features = self.configs["num_features"]
        if "distribution_buckets" in self.configs:
            self.distribution_buckets = self.configs["distribution_buckets"]
        elif self.prediction_type == "distribution":
            self.distribution_buckets = 10
        if "num_classes" in self.configs:
            self.num_classes = self.configs["num_classes"]
        if "prediction_length" in self.configs:
            self.prediction_length = self.configs["prediction_length"]

    def from_json(self, json_path):
        """Fills the configuration from the JSON file at ``json_path``."""
        with open(json_path) as handle:
            parsed = json.load(handle)
        self.configs = parsed
        self.from_json_dict(self.configs)


class Layer:
    """One recurrent layer of a configuration: its type, units and dropout rates."""

    def __init__(self, layer_dict):
        self.type = layer_dict["type"]
        self.units = layer_dict["units"]
        self.dropout = None
        self.recurrent_dropout = None
        if "dropout" in layer_dict:
            self.dropout = layer_dict["dropout"]
        if "recurrent_dropout" in layer_dict:
            self.recurrent_dropout = layer_dict["recurrent_dropout"]

    def __str__(self):
        return self.type + " " + str(self.units)
