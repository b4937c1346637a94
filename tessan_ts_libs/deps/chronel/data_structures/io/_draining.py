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


def hand_on(taken, convert, what):
    """``convert(taken)``, after which ``taken`` is empty. When an item cannot be converted,
    the items before it are handed on alone; once it comes first, it is dropped and reported
    by a ``ValueError`` naming it, and the items after it wait in ``taken`` for the next poll."""
    try:
        result = convert(taken)
    except Exception as error:
        bad = _first_bad(taken, convert)
        if bad is None:
            raise
        if bad:
            result = convert(taken[:bad])
            del taken[:bad]
            return result
        item = taken.pop(0)
        raise ValueError(f"{what}: dropped the queue item {item!r}: {error}") from error
    taken.clear()
    return result


def _first_bad(items, convert):
    for i, item in enumerate(items):
        try:
            convert([item])
        except Exception:
            return i
    return None
