import pytest

from tessan_ts_libs.ombrel.joint_optimizers.utils import graddow

MODULE_LISTS = {
    "tiny_reg_dag": "get_tiny_dag",
    "flat_reg_dag": "get_flat_dag",
    "multi_output_flat_dag": "get_multi_output_flat_dag",
    "multi_output_tiny_dag": "get_multi_output_tiny_dag",
    "regression_chain_flat_dag": "get_regression_chain_flat_dag",
    "regression_chain_tiny_dag": "get_regression_chain_tiny_dag",
    "mimo_flat_dag": "get_MIMO_flat_dag",
    "complete_mino_flat_dag": "get_MIMO_complete_flat_dag",
    "xgb_dag": "get_xgb_dag",
    "xgboost_multi_dag": "get_xgboost_multi_dag",
    "lgbm_multi_dag": "get_lgbm_multi_dag",
    "lgbm_dag": "get_lgbm_dag",
}
WITH_N_JOBS = {"get_multi_output_flat_dag", "get_multi_output_tiny_dag", "get_xgboost_multi_dag", "get_lgbm_multi_dag"}


@pytest.mark.parametrize("name, getter", sorted(MODULE_LISTS.items()))
def test_every_call_makes_a_new_empty_list(name, getter):
    first, second = getattr(graddow, getter)(), getattr(graddow, getter)()
    assert first == second == [] == getattr(graddow, name)
    first.append("candidate")
    assert second == [] and getattr(graddow, name) == [] and getattr(graddow, name) is not second


@pytest.mark.parametrize("getter", sorted(MODULE_LISTS.values()))
def test_only_four_getters_take_n_jobs(getter):
    function = getattr(graddow, getter)
    if getter in WITH_N_JOBS:
        assert function(4) == function(n_jobs=4) == []
        with pytest.raises(TypeError):
            function(4, 2)
    else:
        with pytest.raises(TypeError):
            function(4)
