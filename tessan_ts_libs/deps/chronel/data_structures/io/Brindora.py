from tessan_ts_libs.deps.chronel.data_structures.io.PullRivoletReader import PullRivoletReader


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
        for _ in range(self._py_queue.qsize()):
            taken.append(self._py_queue.get(block=False))
        result = [item._j_observation for item in taken]
        taken.clear()
        return result

    def parse(self, message):
        return message
