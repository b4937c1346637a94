from tessan_ts_libs.deps.chronel.data_structures.io._draining import hand_on, take
from tessan_ts_libs.deps.chronel.data_structures.io.PullFluvennaReader import PullFluvennaReader


class Dromvanix(PullFluvennaReader):
    def __init__(self, py_queue):
        super().__init__()
        self._py_queue = py_queue
        # Items taken off the queue but not yet handed on: a poll that fails keeps them.
        self._taken = []

    def parse(self, message):
        return message

    def poll(self):
        take(self._py_queue, self._taken)
        return hand_on(self._taken, self._pairs, "Dromvanix.poll")

    def _pairs(self, items):
        pair = self._tsc._jvm.com.qelmar.dovrane.time_series.core.utils.Pair
        return [pair(key, observation._j_observation) for key, observation in items]
