"""The worker count that an ``n_jobs`` argument asks for, one rule for every parallel caller."""


def worker_count(n_jobs, most=None, *, cpu_count=None):
    """At least one worker, and no more than ``most`` when it is given.

    None asks for one worker, as in joblib. Callers whose -1 means every processor but one pass
    the processor count function as ``cpu_count``, asked only then; without it -1 is below 1 like
    any other negative value. The value is not rounded: a float setting comes back as given.
    """
    if n_jobs is None:
        return 1
    if cpu_count is not None and n_jobs == -1:
        n_jobs = cpu_count() - 1
    if n_jobs < 1:
        n_jobs = 1
    return n_jobs if most is None or n_jobs < most else most
