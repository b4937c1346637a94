"""The leading regressors of a new voting or stacked ensemble."""

from sklearn.ensemble import ExtraTreesRegressor, RandomForestRegressor
from sklearn.linear_model import LinearRegression, Ridge
from sklearn.neighbors import KNeighborsRegressor
from sklearn.tree import DecisionTreeRegressor

from tessan_ts_libs.utils._validation import check_int

# Lightest first; each predicts several outputs natively and fits a few hundred rows in well
# under a second, so that an ensemble of bagged copies of them stays quick. The neighbours
# come from a k-d tree (exact, like brute force): brute force answers a single row through
# OpenMP threads, which cost hundreds of times more on a busy machine.
_LEADER_FACTORIES = (
    lambda: Ridge(alpha=1.0),
    LinearRegression,
    lambda: DecisionTreeRegressor(max_depth=8, random_state=0),
    lambda: KNeighborsRegressor(n_neighbors=5, algorithm="kd_tree"),
    lambda: ExtraTreesRegressor(n_estimators=20, max_depth=10, random_state=0),
    lambda: RandomForestRegressor(n_estimators=20, max_depth=10, random_state=0),
)


def leaders(num_leader):
    """``num_leader`` new, unfitted regressors, the lightest first."""
    num_leader = check_int(num_leader, "num_leader")
    if not 1 <= num_leader <= len(_LEADER_FACTORIES):
        raise ValueError(f"num_leader={num_leader!r} must be an integer from 1 to {len(_LEADER_FACTORIES)}")
    return [make() for make in _LEADER_FACTORIES[:num_leader]]
