"""Attention layers that collapse a sequence of recurrent hidden states into one vector.

Both hand back their weights over the time steps, so that a model can report where it
looked. Masked steps (padding) get the weight 0.
"""

import tensorflow as tf
from tensorflow.keras import backend as K
from tensorflow.keras import initializers
from tensorflow.keras.layers import InputSpec, Layer


@tf.keras.utils.register_keras_serializable(package="chronel")
class BiLSTMAttention(Layer):
    """Weighted-average attention with one learnt weight column.

    M = tanh(H), alpha = softmax over time of w^T M, h* = tanh(sum over time of alpha H).
    """

    def __init__(self, return_attention=False, **kwargs):
        self.init = initializers.get("uniform")
        self.supports_masking = True
        self.return_attention = return_attention
        super().__init__(**kwargs)

    def build(self, input_shape):
        self.input_spec = [InputSpec(ndim=3)]
        assert len(input_shape) == 3
        self.w = self.add_weight(shape=(input_shape[2], 1), name="{}_w".format(self.name), initializer=self.init)
        super().build(input_shape)

    def call(self, h, mask=None):
        """h: hidden states from the output of the last BiLSTM; mask: mask to ignore padded values."""
        h_shape = K.shape(h)
        batch_size, timesteps = h_shape[0], h_shape[1]
        m = K.tanh(h)
        logits = K.dot(m, self.w)
        logits = K.reshape(logits, (batch_size, timesteps))
        alpha = K.exp(logits - K.max(logits, axis=-1, keepdims=True))
        if mask is not None:
            mask = K.cast(mask, K.floatx())
            alpha = alpha * mask
        alpha = alpha / K.sum(alpha, axis=1, keepdims=True)
        r = K.sum(h * K.expand_dims(alpha), axis=1)
        h_star = K.tanh(r)
        if self.return_attention:
            return [h_star, alpha]
        return h_star

    def compute_mask(self, inputs, mask=None):
        # One vector per sequence comes out: no time-step mask applies to it.
        return None

    def get_config(self):
        # Without the flag a reloaded layer would return one tensor where the model unpacks two.
        config = super().get_config()
        config.update({"return_attention": self.return_attention})
        return config


@tf.keras.utils.register_keras_serializable(package="chronel")
class LSTMAttention(Layer):
    """Additive attention: score = V tanh(W h), weights = scores normalised over time."""

    def __init__(self, units=10, **kwargs):
        super().__init__(**kwargs)
        self.units = units
        self.W = tf.keras.layers.Dense(units)
        self.V = tf.keras.layers.Dense(1)

    def call(self, values, mask=None):
        shp = tf.shape(values)
        batch_size, timesteps = shp[0], shp[1]
        score = self.V(tf.nn.tanh(self.W(values)))
        exp = tf.exp(score)
        if mask is not None:
            mask = tf.cast(mask, tf.float32)
            exp = tf.reshape(exp, (batch_size, timesteps)) * mask
        attention_weights = exp / tf.reduce_sum(exp, axis=1, keepdims=True)
        context_vector = tf.reshape(attention_weights, (batch_size, timesteps, 1)) * values
        context_vector = tf.reduce_sum(context_vector, axis=1)
        return context_vector, attention_weights

    def compute_mask(self, inputs, mask=None):
        return None

    def get_config(self):
        config = super().get_config()
        config.update({"units": self.units})
        return config
