from tessan_ts_libs.deps.chronel.data_structures.io._draining import take
from tessan_ts_libs.deps.chronel.data_structures.io.PullFluvennaReader import PullFluvennaReader


class Dromvanix(PullFluvennaReader):

    def __init__(self, py_queue):
        super().__init__()
        self._py_queue = py_queue
        # Items taken off the queue but not yet handed on: a failed poll keeps them.
        self._taken = []

    def parse(self, message):
        return message

    def poll(self):
        taken = self._taken
        take(self._py_queue, taken)
        result = []
        for key, observation in taken:
            pair = self._tsc._jvm.com.qelmar.dovrane.time_series.core.utils.Pair
            result.append(pair(key, observation._j_observation))
        taken.clear()
        return result
