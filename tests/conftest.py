"""Session settings shared by every test module."""

import os

# The suite runs in a few worker processes on a shared machine: one BLAS/OpenMP thread per worker
# keeps small linear algebra from stalling on oversubscribed cores. Results do not depend on it.
# The variables cover libraries loaded later; the limit covers those loaded already.
for _variable in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_variable, "1")

from threadpoolctl import threadpool_limits  # noqa: E402

threadpool_limits(limits=1)
