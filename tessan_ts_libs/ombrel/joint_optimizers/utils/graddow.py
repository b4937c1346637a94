"""Candidate lists of the automatic regression search, one per granularity.

Every getter builds a new list at each call; the module-level lists are built once,
here, by calling the getters without arguments.
"""


def get_tiny_dag():
    return []


def get_flat_dag():
    return []


def get_multi_output_flat_dag(n_jobs=-1):
    return []


def get_multi_output_tiny_dag(n_jobs=-1):
    return []


def get_regression_chain_flat_dag():
    return []


def get_regression_chain_tiny_dag():
    return []


def get_MIMO_flat_dag():
    return []


def get_MIMO_complete_flat_dag():
    return []


def get_xgboost_multi_dag(n_jobs=-1):
    return []


def get_lgbm_multi_dag(n_jobs=-1):
    return []


def get_xgb_dag():
    return []


def get_lgbm_dag():
    return []


tiny_reg_dag = get_tiny_dag()
flat_reg_dag = get_flat_dag()
multi_output_flat_dag = get_multi_output_flat_dag()
multi_output_tiny_dag = get_multi_output_tiny_dag()
regression_chain_flat_dag = get_regression_chain_flat_dag()
regression_chain_tiny_dag = get_regression_chain_tiny_dag()
mimo_flat_dag = get_MIMO_flat_dag()
complete_mino_flat_dag = get_MIMO_complete_flat_dag()
xgb_dag = get_xgb_dag()
xgboost_multi_dag = get_xgboost_multi_dag()

# The lgbm candidates depend on an optional library: without it the list is None.
try:
    lgbm_multi_dag = get_lgbm_multi_dag()
except Exception:
    lgbm_multi_dag = None

try:
    lgbm_dag = get_lgbm_dag()
except Exception:
    lgbm_dag = None
