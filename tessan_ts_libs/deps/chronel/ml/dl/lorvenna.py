"""A classifier of item sequences that reports the items its attention layer looked at.

Items are encoded as the indexes 1..n in order of first occurrence; 0 pads the index rows,
is masked by the embedding and so gets the attention weight 0.
"""

import numpy as np
import tensorflow as tf
from tensorflow import keras
from tensorflow.keras import layers

from tessan_ts_libs.deps.chronel.ml.dl._ints import plain_int
from tessan_ts_libs.deps.chronel.ml.dl.attention import BiLSTMAttention, LSTMAttention
from tessan_ts_libs.utils._validation import check_int_at_least


class LSTMSequenceAttention:
    """Embedding, recurrent layers and one attention layer, classifying sequences into 0 and 1."""

    def __init__(self):
        self.model = None
        self.max_sequence_len = None

    def fit(self, config, dataset, max_input_sequence_len, embedding_input_dim, epochs=None):
        """Trains a new network on ``dataset``: (index rows padded with 0, labels 0 or 1) batches.

        ``max_input_sequence_len`` is the padded length and ``embedding_input_dim`` the
        vocabulary size (greatest index + 1). Returns the trained network, kept in ``model``.
        """
        self.max_sequence_len = max_input_sequence_len
        self.model = LSTMSequenceAttention.__build_model__(config, embedding_input_dim, self.max_sequence_len)
        self.model.compile(optimizer=tf.keras.optimizers.Adam(), loss="sparse_categorical_crossentropy")
        if epochs is not None:
            self.model.fit(dataset, epochs=plain_int(epochs))
        else:
            self.model.fit(dataset)
        return self.model

    def get_prediction_with_highest_attention_states(self, seqs, max_attn_len):
        """Class probabilities of the index rows ``seqs`` (padded with 0) and, per row, the
        indexes of at most ``max_attn_len`` positions of highest attention."""
        limit = check_int_at_least(max_attn_len, "max_attn_len", 0)
        prediction = self.model.predict(seqs)
        attentions = self.get_attention_map(seqs)
        return prediction, _highest_attention(np.asarray(seqs), attentions, limit, lambda index: index)

    def get_predictions_with_highest_attention_states(
        self, config, sequences, labels, max_len, batch_size=None, epochs=None
    ):
        """Trains a new network on the item ``sequences`` and their ``labels`` (0 or 1), then
        returns its class probabilities for them and, per sequence, at most ``max_len`` of
        its items of highest attention."""
        limit = check_int_at_least(max_len, "max_len", 0)
        idx, rev_idx = LSTMSequenceAttention.__get_sequence_index__(sequences)
        seq_len = LSTMSequenceAttention.__get_max_seq_len__(sequences)
        seqs = LSTMSequenceAttention.__get_sequence_array__(sequences, idx)
        padded_seqs = tf.keras.utils.pad_sequences(seqs, padding="post")
        model = LSTMSequenceAttention.__build_model__(config, len(idx) + 1, seq_len)
        model.compile(optimizer=tf.keras.optimizers.Adam(), loss="sparse_categorical_crossentropy")
        self.model = model
        if batch_size is None:
            # fewer than a hundred sequences give 0, which the training call reads as its own default batch
            batch_size = int(len(padded_seqs) / 100)
        if epochs is None:
            epochs = 100
        self.model.fit(
            padded_seqs, np.array(labels), batch_size=plain_int(batch_size), epochs=plain_int(epochs), shuffle=True
        )
        predictions = self.model.predict(padded_seqs)
        attentions = self.get_attention_map(padded_seqs)
        return predictions, _highest_attention(padded_seqs, attentions, limit, rev_idx.__getitem__)

    @staticmethod
    def __build_model__(config, emb_dim, seq_len):
        """The uncompiled network: Input, Embedding (0 masked), SpatialDropout1D, the recurrent
        layers, the attention layer, Dropout and a two-class softmax."""
        inputs = keras.Input(shape=(None,))
        output_dim = 128
        if "embedding_output_dim" in config.configs:
            output_dim = config.configs["embedding_output_dim"]
        x = layers.Embedding(
            input_dim=plain_int(emb_dim),
            output_dim=plain_int(output_dim),
            input_length=plain_int(seq_len),
            mask_zero=True,
        )(inputs)
        x = layers.SpatialDropout1D(0.5)(x)
        for i in range(len(config.layers)):
            x = LSTMSequenceAttention.__get_layer__(config.layers[i])(x)
        if "attention_units" in config.configs:
            attention = LSTMAttention(units=plain_int(config.configs["attention_units"]))
        else:
            attention = BiLSTMAttention(return_attention=True)
        x, _weights = attention(x)
        x = layers.Dropout(0.5)(x)
        outputs = layers.Dense(units=2, activation="softmax")(x)
        return keras.Model(inputs, outputs)

    @staticmethod
    def __get_layer__(layer, /):
        """A recurrent layer returning whole sequences, or None for an unknown type."""
        if layer.type == "LSTM":
            return layers.LSTM(plain_int(layer.units), return_sequences=True)
        if layer.type == "BidirectionalLSTM":
            return layers.Bidirectional(layers.LSTM(plain_int(layer.units), return_sequences=True))
        return None

    @staticmethod
    def __get_sequence_index__(sequence_list):
        """(item -> index, index -> item), indexes 1..n in order of first occurrence."""
        idx, rev_idx = {}, {}
        i = 1
        for sequence in sequence_list:
            for item in sequence:
                if item not in idx:
                    idx[item] = i
                    rev_idx[i] = item
                    i += 1
        return idx, rev_idx

    @staticmethod
    def __get_max_seq_len__(sequence):
        """The length of the longest sequence, 0 when there is none."""
        seq_len = 0
        for s in sequence:
            if len(s) > seq_len:
                seq_len = len(s)
        return seq_len

    @staticmethod
    def __get_sequence_array__(seqs, idx):
        """The index rows of ``seqs``, shorter ones filled up with 0 at their end."""
        rows = [[idx[item] for item in sequence] for sequence in seqs]
        width = max((len(row) for row in rows), default=0)
        padded = np.zeros((len(rows), width), dtype=np.int64)
        for i, row in enumerate(rows):
            padded[i, : len(row)] = row
        return padded

    def get_attention_map(self, input):
        """The attention weights of the trained network for each index row of ``input``."""
        trained = self.model.layers[:-2]
        sub_model = keras.Model(trained[0].input, trained[-1].output)
        sub_model.compile(
            optimizer=tf.keras.optimizers.Adam(), loss="sparse_categorical_crossentropy", metrics=["accuracy"]
        )
        return sub_model.predict(input)[1]


def _highest_attention(rows, attentions, k, report):
    """Per row, the reported entries of at most ``k`` unpadded positions of greatest weight.

    Entries and weights are both taken at the unpadded positions of the row, so each weight
    stays with its own entry even when an unpadded weight underflows to 0.
    """
    res = []
    for i in range(len(attentions)):
        x = rows[i]
        kept = x != 0
        x = x[kept]
        att = np.ravel(attentions[i])[kept]
        if len(att) < k or len(att) == 0:
            seq = [report(entry) for entry in x]
        else:
            max_ind = np.argpartition(att, -k)[-k:]
            seq = [report(x[j]) for j in max_ind]
        res.append(seq)
    return res
