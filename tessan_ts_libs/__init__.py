# Before any C++ module: pins the C++ runtime's thread-locals into every thread's static storage,
# so that a thread's first exception never needs memory the loader can only abort for. Refused
# when another library used that storage first; the package then works as before.
try:
    from tessan_ts_libs import _runtime_tls  # noqa: F401
except ImportError:
    pass
