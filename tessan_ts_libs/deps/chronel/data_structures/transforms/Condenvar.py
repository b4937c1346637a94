"""General reducers of the engine: counts and duplicates."""


# The engine classes it calls are bound by bind_general in engine/gateway/bind_transforms.cc.
class Factory(object):
    """Makes the engine's count, count-by-value and duplicate reducers."""

    def __init__(self, tsc):
        self._tsc = tsc

    def count_by_value(self):
        """Unary: each distinct value with its count, in first-seen order."""
        return self._tsc._jvm.com.qelmar.dovrane.time_series.core.core_transforms.general.GeneralReducers.countByValue()

    def has_duplicate(self, duplicate_value=None):
        """Unary: whether ``duplicate_value`` occurs at least twice (any value, when None)."""
        return (
            self._tsc._jvm.com.qelmar.dovrane.time_series.core.core_transforms.duplicate.DuplicateReducers.hasDuplicate(
                duplicate_value
            )
        )

    def count(self):
        """Unary: the number of observations."""
        return self._tsc._jvm.com.qelmar.dovrane.time_series.core.core_transforms.general.GeneralReducers.count()
