"""Attention of recurrent networks that predict a multi-series one sampling step ahead."""

import json

import numpy as np
import tensorflow as tf
from sklearn.preprocessing import StandardScaler
from tensorflow import keras
from tensorflow.keras import layers

from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation import Pellamor
from tessan_ts_libs.deps.chronel.ml.dl._ints import plain_int
from tessan_ts_libs.deps.chronel.ml.dl.attention import BiLSTMAttention, LSTMAttention
from tessan_ts_libs.deps.chronel.ml.dl.config import Config

_DEFAULT_CONFIG = """{
    "layers": [
        {"type": "LSTM", "units": 128},
        {"type": "LSTM", "units": 240},
        {"type": "LSTM", "units": 128}
    ],
    "attention_units": 20,
    "prediction_type": "attention"
}"""


class MTSAttention:
    """Attention maps of a multi-series, each series one feature:

    - the attention over the time steps of each series taken alone,
    - the attention over the time steps of all series together,
    - the attention over the series (the features) across all time steps.

    The windows hold ``num_timesteps`` values ``mts_sampling_rate`` ticks apart; the label of a
    window is the value one sampling step after its last one. The engine cuts them once, here.
    """

    def __init__(self, mts, num_timesteps, mts_sampling_rate, config=None):
        self.mts = mts
        self.timesteps = plain_int(num_timesteps)
        self.sampling_rate = plain_int(mts_sampling_rate)
        self.prepared_features = Pellamor.prepare_predictions(
            data_tidelane=mts,
            left_delta=self.sampling_rate * (self.timesteps - 1),
            right_delta=self.sampling_rate,
            label_range=(self.sampling_rate * (self.timesteps - 1) + 1, self.sampling_rate * self.timesteps),
            feature_range=(0, self.sampling_rate * (self.timesteps - 1)),
        )
        if config is None:
            self.config = MTSAttention.__get_default_config__()
        else:
            self.config = config

    def get_univariate_attention(self, batch_size=None, epochs=None):
        """One network per series on that series' windows alone: a list of maps, one per key."""
        attentions = []
        for key in _keys(self.mts):
            selected = [
                item
                for item in self.prepared_features
                if item[0] == key and len(item[2]) == self.timesteps and len(item[1]) == 1
            ]
            feat = np.asarray([item[2] for item in selected]).astype(np.float32)
            label = np.asarray([item[1] for item in selected]).astype(np.float32)
            # The first key's default batch size serves every later key.
            batch_size, epochs = _training_defaults(len(feat), batch_size, epochs)
            scaler = StandardScaler()
            x = scaler.fit_transform(feat.reshape(-1, 1)).reshape(len(feat), self.timesteps, 1)
            y = scaler.transform(label.reshape(-1, 1)).reshape(len(label), 1, 1)
            attentions.append(self._train_and_read((self.timesteps, 1), 1, x, y, batch_size, epochs))
        return attentions

    def get_mts_temporal_attention(self, batch_size=None, epochs=None):
        """One network over all series; the map weights the time steps of each window."""
        x, y, batch_size, epochs = self._scaled_windows(batch_size, epochs)
        n_series = x.shape[2]
        return self._train_and_read((self.timesteps, n_series), n_series, x, y, batch_size, epochs)

    def get_mts_spatial_attention(self, batch_size=None, epochs=None):
        """One network stepping over the series; the map weights the series of each window."""
        x, y, batch_size, epochs = self._scaled_windows(batch_size, epochs)
        n_series = x.shape[2]
        x = np.transpose(x, (0, 2, 1))
        return self._train_and_read((n_series, self.timesteps), n_series, x, y, batch_size, epochs)

    @staticmethod
    def __build_model_layers__(config, input, pred_len, num_features):
        """The recurrent layers, the attention layer, Dropout, Dense and Reshape applied to ``input``;
        the attention layer is always the fourth layer from the end."""
        x = input
        for i in range(len(config.layers)):
            x = MTSAttention.__get_layer__(config.layers[i])(x)
        if "attention_units" in config.configs:
            attention = LSTMAttention(units=plain_int(config.configs["attention_units"]))
        else:
            attention = BiLSTMAttention(return_attention=True)
        x, _weights = attention(x)
        x = layers.Dropout(0.5)(x)
        pred_len, num_features = plain_int(pred_len), plain_int(num_features)
        x = layers.Dense(units=pred_len * num_features, activation="linear")(x)
        return layers.Reshape((pred_len, num_features))(x)

    @staticmethod
    def __get_layer__(layer):
        """An LSTM returning whole sequences, possibly bidirectional, or None for an unknown type."""
        if layer.type == "LSTM":
            return layers.LSTM(plain_int(layer.units), return_sequences=True)
        if layer.type == "BidirectionalLSTM":
            return layers.Bidirectional(layers.LSTM(plain_int(layer.units), return_sequences=True))
        return None

    @staticmethod
    def __get_default_config__():
        config = Config()
        config.from_json_dict(json.loads(_DEFAULT_CONFIG))
        return config

    def __flatten_mts__(self):
        """Complete windows grouped by series key: features (K, n, T) and labels (K, n, 1)."""
        feats_by_key = {}
        for item in self.prepared_features:
            feats_by_key.setdefault(item[0], []).append((item[1], item[2]))
        all_f, all_l = [], []
        for pairs in feats_by_key.values():
            complete = [
                (label, feature) for label, feature in pairs if len(feature) == self.timesteps and len(label) == 1
            ]
            all_f.append(np.asarray([feature for _, feature in complete]).astype(np.float32))
            all_l.append(np.asarray([label for label, _ in complete]).astype(np.float32))
        counts = {key: len(f) for key, f in zip(feats_by_key, all_f)}
        if len(set(counts.values())) > 1:
            raise ValueError(f"the series keep different numbers of complete windows: {counts}")
        return np.array(all_f), np.array(all_l)

    def get_attention_map(self, model, input):
        """The attention weights that ``model`` (built around ``__build_model_layers__``) gives
        each sample of ``input``."""
        kept = model.layers[:-3]
        sub_model = keras.Model(inputs=kept[0].input, outputs=kept[-1].output)
        sub_model.compile(optimizer=tf.keras.optimizers.Adam(), loss="mse")
        return sub_model.predict(input)[1]

    def _scaled_windows(self, batch_size, epochs):
        """Windows (n, T, K) and targets (n, 1, K), standardised per series with the inputs' statistics."""
        n_series = len(_keys(self.mts))
        features, labels = self.__flatten_mts__()
        features = np.transpose(features, (1, 2, 0))
        labels = np.transpose(labels, (1, 2, 0))
        n = features.shape[0]
        batch_size, epochs = _training_defaults(n, batch_size, epochs)
        scaler = StandardScaler()
        x = scaler.fit_transform(features.reshape(n * self.timesteps, n_series)).reshape(n, self.timesteps, n_series)
        y = scaler.transform(labels.reshape(n, n_series)).reshape(n, 1, n_series)
        return x, y, batch_size, epochs

    def _train_and_read(self, shape, num_features, x, y, batch_size, epochs):
        input = keras.Input(shape=shape)
        out = MTSAttention.__build_model_layers__(self.config, input, 1, num_features)
        model = keras.Model(input, out)
        model.compile(optimizer="adam", loss="mse")
        model.fit(x, y, batch_size=batch_size, epochs=epochs, shuffle=True)
        return self.get_attention_map(model, x)


def _keys(mts):
    keys = mts.keys
    return keys() if callable(keys) else keys


def _training_defaults(n_windows, batch_size, epochs):
    # fewer than ten windows give 0, which the training call reads as its own default batch
    if batch_size is None:
        batch_size = int(n_windows / 10)
    if epochs is None:
        epochs = 5
    return plain_int(batch_size), plain_int(epochs)
