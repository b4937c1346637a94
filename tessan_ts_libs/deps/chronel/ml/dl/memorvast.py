"""A recurrent forecaster assembled from a model configuration."""

from tensorflow.keras import layers, models

from tessan_ts_libs.deps.chronel.ml.dl._ints import plain_int


class LSTMForecasting:
    """A stack of (bidirectional) LSTM layers with the output head of the prediction type.

    The heads: "ad" (two independent scores in [0, 1]), "classification" (one of
    ``num_classes``), "value" (``prediction_length`` x ``num_features`` values) and
    "distribution" (a softmax over ``distribution_buckets`` for each of those values).
    """

    def __init__(self, config):
        self.model = self.__build_model__(config)

    @staticmethod
    def __build_model__(config):
        model = models.Sequential()
        for layer in config.layers[:-1]:
            model.add(LSTMForecasting.__get_layer__(layer, False))
        model.add(LSTMForecasting.__get_layer__(config.layers[-1], True))

        if config.prediction_type == "ad":
            model.add(layers.Dense(2, activation="sigmoid"))
            model.compile(optimizer="adam", loss="binary_crossentropy", metrics=["accuracy"])
        elif config.prediction_type == "classification":
            model.add(layers.Dense(plain_int(config.num_classes), activation="softmax"))
            model.compile(optimizer="adam", loss="categorical_crossentropy", metrics=["accuracy"])
        elif config.prediction_type == "value":
            length, features = plain_int(config.prediction_length), plain_int(config.num_features)
            model.add(layers.Dense(features * length, activation="linear"))
            model.add(layers.Reshape((length, features)))
            model.compile(optimizer="adam", loss="mse")
        elif config.prediction_type == "distribution":
            length, features = plain_int(config.prediction_length), plain_int(config.num_features)
            buckets = plain_int(config.distribution_buckets)
            model.add(layers.Dense(features * buckets * length))
            model.add(layers.Reshape((length, features, buckets)))
            model.add(layers.Activation("softmax"))
            model.compile(optimizer="adam", loss="categorical_crossentropy")
        else:
            raise ValueError("Please specify a valid prediction type (one of : {ad, value, distribution}")
        return model

    def train(self, x, y, batch_size, epochs, shuffle=True):
        """Trains on ``x`` (normalised input feature vectors) and ``y`` (normalised label vectors,
        shaped by the prediction type) for ``epochs`` epochs of ``batch_size`` samples,
        shuffling the data when ``shuffle`` is true."""
        self.model.fit(x, y, batch_size=plain_int(batch_size), epochs=plain_int(epochs), shuffle=shuffle)

    def predict(self, x):
        """The prediction for the normalised input feature vectors ``x``."""
        return self.model.predict(x)

    def eval(self, x, y, batch_size):
        """The loss (and accuracy, for the "ad" and "classification" heads) on ``x`` and ``y``."""
        return self.model.evaluate(x, y, batch_size=plain_int(batch_size))

    def save(self, path):
        self.model.save(path)

    @staticmethod
    def load(path):
        """The model saved at ``path``; assign it to an object's ``model`` to use it there."""
        return models.load_model(path)

    def get_model(self):
        return self.model

    @staticmethod
    def __get_layer__(layer, last=False):
        """The framework layer of one configured recurrent layer, or None for an unknown type."""
        if layer.type not in ("LSTM", "BidirectionalLSTM"):
            return None
        lstm = layers.LSTM(
            plain_int(layer.units),
            return_sequences=not last,
            dropout=0.0 if layer.dropout is None else layer.dropout,
            recurrent_dropout=0.0 if layer.recurrent_dropout is None else layer.recurrent_dropout,
        )
        return lstm if layer.type == "LSTM" else layers.Bidirectional(lstm)
