"""Matrix profiles of engine series (STAMP, STOMP, SCRIMP++), FLUSS segmentation, motifs and
discords; all of the work is the engine's."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.java_collections import ListConverter

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


def _profiles(tsc) -> "type[_engine.MatrixProfiles]":
    return tsc._jvm.com.qelmar.dovrane.time_series.ml.matrix_profile.MatrixProfiles


def _connector(tsc) -> "type[_engine.MatrixProfilePythonConnector]":
    return tsc._jvm.com.qelmar.dovrane.time_series.ml.matrix_profile.PythonConnector


def _converted(values, client, what):
    """``values`` as an engine list. The converter knows only the list: a refusal, unchanged,
    gets a note saying which call's list ``what`` it was."""
    try:
        return ListConverter().convert(values, client)
    except Exception as error:
        error.add_note(f"while converting {what}")
        raise


def stamp(ts, m, sampling=0.2, num_threads=None):
    """(profile, index) of ``ts`` for windows of ``m`` values, from a ``sampling`` share of the
    rows (1 or more: every row, the exact profile)."""
    tsc = ts._tsc
    if num_threads is None:
        j_pair = _profiles(tsc).stamp(ts._j_ts, m, sampling)
    else:
        j_pair = _profiles(tsc).stamp(ts._j_ts, m, None, sampling, num_threads)
    return __py_result(j_pair)


def stomp(ts, m):
    """The exact (profile, index) of ``ts`` for windows of ``m`` values."""
    tsc = ts._tsc
    j_pair = _profiles(tsc).stomp(ts._j_ts, m)
    return __py_result(j_pair)


def scrimp_plus_plus(ts, m, relative_step_size=0.25, runtime=-1):
    """(profile, index) by SCRIMP++; a ``runtime`` in seconds stops early, and a runtime of 0
    or less gives the exact profile."""
    tsc = ts._tsc
    j_pair = _profiles(tsc).scrimpPlusPlus(ts._j_ts, m, relative_step_size, runtime)
    return __py_result(j_pair)


def discords(ts, mp, exclusion_zone, k):
    """The ``k`` windows farthest from their nearest neighbours, as observations at the tick of
    each window's first observation with its profile value."""
    j_mp = _converted(mp, ts._tsc._gateway._gateway_client, "the matrix profile given to discords (drenova.discords)")
    method = _connector(ts._tsc).discords
    j_discords = method(ts._j_ts, j_mp, exclusion_zone, k)
    found = []
    for j_obs in j_discords:
        observation = ts._tsc.observation
        found.append(observation(j_obs.getTimeTick(), j_obs.getValue()))
    return found


def motifs(ts, mp_and_index, max_motifs=3, radius=2.0, n_neighbors=-1, exclusion_zone=-1.0):
    """([window starts of each motif], [each motif's distance])."""
    method = _connector(ts._tsc).motifs
    j_ts = ts._j_ts
    client = ts._tsc._gateway._gateway_client
    j_mp = _converted(mp_and_index[0], client, "the matrix profile given to motifs (drenova.motifs)")
    j_index = _converted(mp_and_index[1], client, "the profile index given to motifs (drenova.motifs)")
    j_pair = method(j_ts, j_mp, j_index, max_motifs, radius, n_neighbors, exclusion_zone)
    members = [list(group) for group in j_pair.left()]
    return members, list(j_pair.right())


def fluss(mp_index, m=-1):
    """The corrected arc curve of a profile index: low values mark regime changes."""
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    tsc = get_or_create()
    method = _connector(tsc).fluss
    j_index = _converted(mp_index, tsc._gateway._gateway_client, "the profile index given to FLUSS (drenova.fluss)")
    return list(method(j_index, m))


def __py_result(j_pair):
    left = list(j_pair.left())
    right = list(j_pair.right())
    return left, right
