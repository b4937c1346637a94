from tessan_ts_libs.deps.chronel.data_structures.io._draining import hand_on, take
from tessan_ts_libs.deps.chronel.data_structures.io.PullRivoletReader import PullRivoletReader
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import engine_forms


class Brindora(PullRivoletReader):
    """
    Python Queue-based RivoletReader
    """

    def __init__(self, py_queue):
        super().__init__()
        self._py_queue = py_queue
        # Items taken off the queue but not yet handed on: a poll that fails keeps them.
        self._taken = []

    def poll(self):
        take(self._py_queue, self._taken)
        return hand_on(self._taken, engine_forms, "Brindora.poll")

    def parse(self, message):
        return message
