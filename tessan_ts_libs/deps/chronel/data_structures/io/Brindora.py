from tessan_ts_libs.deps.chronel.data_structures.io._draining import take
from tessan_ts_libs.deps.chronel.data_structures.io.PullRivoletReader import PullRivoletReader
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import engine_forms


class Brindora(PullRivoletReader):
    """
    Python Queue-based RivoletReader
    """

    def __init__(self, py_queue):
        super().__init__()
        self._py_queue = py_queue
        # Items taken off the queue but not yet handed on: a failed poll keeps them.
        self._taken = []

    def poll(self):
        taken = self._taken
        take(self._py_queue, taken)
        result = engine_forms(taken)
        taken.clear()
        return result

    def parse(self, message):
        return message
