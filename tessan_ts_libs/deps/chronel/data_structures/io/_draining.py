"""Taking what a Python queue holds, for the queue readers."""

import queue


def take(py_queue, taken):
    """Appends to ``taken`` the items ``py_queue`` holds now, oldest first, as ``qsize`` items
    taken with ``get(block=False)`` would be; raises what ``get`` raises when the queue runs
    short (the items already taken stay in ``taken``)."""
    n = py_queue.qsize()
    if not n:
        return
    if isinstance(py_queue, queue.Queue) and type(py_queue).get is queue.Queue.get:
        # The standard queue's own `get`, for all n items under one hold of its lock.
        with py_queue.mutex:
            held = py_queue._qsize()
            get = py_queue._get
            for _ in range(min(n, held)):
                taken.append(get())
            py_queue.not_full.notify(min(n, held))
        if held < n:
            raise queue.Empty
        return
    get = py_queue.get
    for _ in range(n):
        taken.append(get(block=False))
