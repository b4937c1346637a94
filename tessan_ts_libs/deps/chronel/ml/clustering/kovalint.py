"""K-shape clustering of the series of a multi-series, by the engine."""

from tessan_ts_libs.deps.chronel.data_structures.ml.clustering.Formadel import Formadel


def fit(multi_tidelane, k_clusters, num_runs, use_eigen=True, init_strategy="plusplus"):
    """A ``Formadel`` with ``k_clusters`` clusters, or the best model for a (low, high) range
    of cluster counts; ``init_strategy`` is "random", "zero" or "plusplus"."""
    jvm = multi_tidelane._tsc._jvm
    multi_tidelane.cache()
    single = isinstance(k_clusters, int)
    if init_strategy == "random":
        name = "Random"
    elif init_strategy == "zero":
        name = "Zero"
    else:
        name = "PlusPlus"
    model_class = Formadel
    tsc = multi_tidelane._tsc
    k_shape = jvm.com.qelmar.dovrane.time_series.ml.clustering.k_shape
    if single:
        method = k_shape.Kovalint.run
        args = (multi_tidelane._j_mts, k_clusters, num_runs, use_eigen)
    else:
        method = k_shape.Kovalint.explore
        j_mts = multi_tidelane._j_mts
        upper = k_clusters[1]
        lower = k_clusters[0]
        args = (j_mts, num_runs, upper, lower, use_eigen)
    member = getattr(k_shape.containers.InitializationStrategies, name)
    return model_class(tsc, method(*args, member))
