"""The leading regressors of a new voting or stacked ensemble."""

from sklearn.ensemble import ExtraTreesRegressor, RandomForestRegressor
from sklearn.linear_model import LinearRegression, Ridge
from sklearn.neighbors import KNeighborsRegressor
from sklearn.tree import DecisionTreeRegressor

from tessan_ts_libs.utils._validation import check_int


class _NeighboursWithinTheRows(KNeighborsRegressor):
    """k-nearest neighbours that asks for no more neighbours than the rows it was fitted on.

    A bagged member of a short history (or of a small ``max_samples``) may see fewer rows than
    ``n_neighbors``; it then averages all of them instead of failing at every prediction.
    """

    def kneighbors(self, X=None, n_neighbors=None, return_distance=True):
        if n_neighbors is None:
            # a query on the training rows themselves leaves each row out of its own neighbours
            available = self.n_samples_fit_ if X is not None else self.n_samples_fit_ - 1
            n_neighbors = min(self.n_neighbors, available)
        return super().kneighbors(X, n_neighbors, return_distance)


# Lightest first; each predicts several outputs natively and fits a few hundred rows in well
# under a second, so that an ensemble of bagged copies of them stays quick. The neighbours
# come from a k-d tree (exact, like brute force): brute force answers a single row through
# OpenMP threads, which cost hundreds of times more on a busy machine.
_LEADER_FACTORIES = (
    lambda: Ridge(alpha=1.0),
    LinearRegression,
    lambda: DecisionTreeRegressor(max_depth=8, random_state=0),
    lambda: _NeighboursWithinTheRows(n_neighbors=5, algorithm="kd_tree"),
    lambda: ExtraTreesRegressor(n_estimators=20, max_depth=10, random_state=0),
    lambda: RandomForestRegressor(n_estimators=20, max_depth=10, random_state=0),
)


MAX_LEADERS = len(_LEADER_FACTORIES)


def check_leader_count(value, name):
    """``value`` as an int from 1 to ``MAX_LEADERS``; a clear error naming ``name`` otherwise."""
    value = check_int(value, name)
    if not 1 <= value <= MAX_LEADERS:
        raise ValueError(f"{name}={value!r} must be an integer from 1 to {MAX_LEADERS}, the number of leaders")
    return value


def leaders(num_leader):
    """``num_leader`` new, unfitted regressors, the lightest first."""
    check_leader_count(num_leader, "num_leader")
    return [make() for make in _LEADER_FACTORIES[:num_leader]]
