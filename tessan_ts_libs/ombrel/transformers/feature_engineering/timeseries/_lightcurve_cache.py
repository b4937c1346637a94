"""Input pairing and the content-keyed result cache of the light-curve features."""

import collections
import hashlib
import threading

import numpy as np

from tessan_ts_libs.ombrel.transformers.utils.artisel import check_single_dimensional_array
from tessan_ts_libs.utils.messages.messages import catalogue_error


def checked_curve(x, y):
    """Checks the magnitudes ``x``, then the times ``y``, and that they pair up one to one;
    returns them as one-dimensional arrays (a single number becomes an array of one)."""
    x = check_single_dimensional_array(x).reshape(-1)
    y = check_single_dimensional_array(y).reshape(-1)
    if x.size != y.size:
        raise catalogue_error(ValueError, "TESSANTSLIBS0024E")
    return x, y


def content_key(*parts):
    """A digest of the arrays' element types, shapes and bytes and of any other parts, so that
    an array changed in place gets a new key."""
    digest = hashlib.blake2b(digest_size=20)
    for part in parts:
        if isinstance(part, np.ndarray):
            part = np.ascontiguousarray(part)
            digest.update(f"{part.dtype.str}{part.shape}".encode())
            digest.update(part.data)
        else:
            digest.update(repr(part).encode())
    return digest.digest()


class RecentResults:
    """The results of the last few inputs, so that the features of one light curve, called one
    after another, compute their shared periodogram or fit once."""

    def __init__(self, size):
        self._size = size
        self._items = collections.OrderedDict()
        self._lock = threading.Lock()

    def get(self, key, compute):
        with self._lock:
            if key in self._items:
                self._items.move_to_end(key)
                return self._items[key]
        value = compute()
        with self._lock:
            self._items[key] = value
            while len(self._items) > self._size:
                self._items.popitem(last=False)
        return value
