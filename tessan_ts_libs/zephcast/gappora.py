"""The engine interpolator: fills each column of a table through the engine's interpolators."""

import inspect
import logging
import numbers

import numpy as np
import pandas as pd
from sklearn.base import TransformerMixin
from sklearn.utils.validation import check_array

from tessan_ts_libs.utils.messages.messages import catalogue_error

logger = logging.getLogger(__name__)
logger.setLevel("WARNING")

try:
    import tessan_ts_libs.deps.chronel as chronel
    from tessan_ts_libs.deps.chronel.functions import interpolators as chronel_interpolators
except Exception as err:  # the module still loads; building an interpolator then fails
    logger.warning("Exception importing chronel")
    logger.warning(err)

_BAD_FILL_TYPE = "TESSANTSLIBS0062E"
_BAD_TIME_COLUMN = "TESSANTS0029E"
_FILL_TYPES = ("mean", "median", "value")
_TYPES = ("linear", "cubic", "prev", "next", "nearest", "fill")
_DROPPED_FROM_STATE = ("_timeseries", "model", "chronel_interpolators")


def _location(loc):
    """The column index of a location given as -1 (none), an integer or a sequence (element 0); None for none."""
    if isinstance(loc, numbers.Integral):
        return None if loc == -1 else int(loc)
    return loc[0]


class ZephcastInterpolator(TransformerMixin):
    """Fills the missing cells of a table column by column with an engine interpolator.

    Filling goes by row position: the engine gets each value column alone, its rows at the
    ticks 0, 1, 2, ..., so "nearest", "next" and "prev" mean the nearest, next and previous rows
    that hold a value, and the lines and cubics run over row numbers. A timestamp column is
    never handed to the engine: it is only left out of the filling and carried to the output.

    Parameters:
    interpolator_type (str): "linear", "cubic", "nearest", "next", "prev" or "fill".
        linear draws the line between the known rows around a gap (before the first known row,
        the first known value repeated; past the last known row, the line through the last two,
        or the one known value repeated), cubic the cubic through the two known rows before and the
        two after (default_value without them), nearest takes the value of the nearest known
        row (the earlier on a tie), next that of the next known row and prev that of the
        previous one (default_value where there is none); fill puts imputer_fill_value (or the
        column's mean or median, by imputer_fill_type) in the missing places.
    append_tranform (bool): return the input's value columns followed by the filled columns.
    ts_icol_loc (-1, int or sequence): input timestamp column (element 0), -1 for none; it is
        not filled and does not steer the filling.
    ts_ocol_loc (-1, int or sequence): output position of a timestamp column, -1 for none.
    debug (bool): print the input before the work starts.
    missing_val_identifier (obj): marker of the missing cells.
    default_value (float): value of prev, next and cubic where they have no neighbour.

    transform returns the filled value columns, named "tran_" and the column index, in input order
    (after the input's value columns when appending), with the timestamps inserted at the output
    position when one is given.
    """

    def __init__(
        self,
        interpolator_type="nearest",
        append_tranform=False,
        ts_icol_loc=-1,
        ts_ocol_loc=-1,
        debug=False,
        missing_val_identifier=np.nan,
        default_value=0.0,
        **kwargs,
    ):
        self.interpolator_type = interpolator_type
        self.append_tranform = append_tranform
        self.ts_icol_loc = ts_icol_loc
        self.ts_ocol_loc = ts_ocol_loc
        self.missing_val_identifier = np.nan
        self.input_missing_val_identifier = missing_val_identifier
        self.chronel_interpolators = chronel_interpolators
        self.debug = debug
        if "imputer_fill_type" in kwargs and interpolator_type == "fill":
            self.imputer_fill_type = kwargs["imputer_fill_type"]
            if self.imputer_fill_type not in _FILL_TYPES:
                raise catalogue_error(AssertionError, _BAD_FILL_TYPE)
            self.imputer_fill_value = kwargs["imputer_fill_value"]
        else:
            self.imputer_fill_type = "value"
            self.imputer_fill_value = 0.0
        self.default_value = default_value
        if default_value is None or default_value == missing_val_identifier:
            self.default_value = 0.0
        self.all_args = kwargs
        self.all_args["interpolator_type"] = interpolator_type
        self.all_args["append_transform"] = append_tranform
        self._timeseries = None
        self._timestamps = None
        if debug:
            logger.debug("Interpolator called with " + str(self.all_args))

    @classmethod
    def get_param_dist(cls, size=None):
        return {"interpolator_type": list(_TYPES)}

    @classmethod
    def get_param_ranges(cls):
        return {"transform_name": list(_TYPES)}, {"transform_name": (0, 5, 0)}

    def get_model_params(self):
        return self.all_args

    def get_params(self, deep=True):
        """The constructor arguments, so that scikit-learn's ``clone`` can rebuild the object."""
        params = {}
        for name, parameter in inspect.signature(type(self).__init__).parameters.items():
            if name == "self":
                continue
            if parameter.kind is parameter.VAR_KEYWORD:
                params.update(
                    (key, value)
                    for key, value in self.all_args.items()
                    if key not in ("interpolator_type", "append_transform")
                )
            elif name == "missing_val_identifier":
                params[name] = self.input_missing_val_identifier
            else:
                params[name] = getattr(self, name)
        return params

    def _getTransform(self, kwargs):
        kind = kwargs["interpolator_type"].lower()
        module = self.chronel_interpolators
        if kind == "linear":
            return module.linear()
        if kind == "cubic":
            return module.cubic(fill_value=float(self.default_value))
        if kind == "nearest":
            return module.nearest()
        if kind == "next":
            return module.next(default_value=self.default_value)
        if kind == "prev":
            return module.prev(default_value=self.default_value)
        if kind == "fill":
            return module.fill(value=self.imputer_fill_value)
        return None

    def fit(self, X, y=None):
        """Nothing to learn: the interpolators work on the table that transform is given."""
        return self

    def __getstate__(self):
        state = dict(self.__dict__)
        for name in _DROPPED_FROM_STATE:
            state[name] = None
        return state

    def __setstate__(self, state):
        self.__dict__.update(state)
        self.chronel_interpolators = chronel_interpolators

    def transform(self, X):
        if X is None:
            return None
        X = check_array(X, accept_sparse=True, force_all_finite=False)
        if self.debug:
            text = str(self.__class__) + " transform \n X==" + str(X)
            print(text)
            logger.debug(text)
        X = np.where(X == self.input_missing_val_identifier, self.missing_val_identifier, X)
        n_rows, self.n_features_ = X.shape
        ts_col = _location(self.ts_icol_loc)
        if ts_col is None:
            self._timestamps = list(range(n_rows))
        elif ts_col < 0 or ts_col >= self.n_features_:
            raise catalogue_error(AssertionError, _BAD_TIME_COLUMN, ts_col)
        else:
            self._timestamps = X[:, ts_col].tolist()  # kept as given: ticks are not truncated
        value_columns = [index for index in range(self.n_features_) if index != ts_col]
        if not value_columns:
            raise ValueError("X holds only the timestamp column: there is no value column to fill")
        filled = pd.DataFrame({f"tran_{index}": self._filled_column(X[:, index]) for index in value_columns})
        if self.append_tranform:
            filled = pd.concat([pd.DataFrame(X[:, value_columns], columns=value_columns), filled], axis=1)
        if _location(self.ts_ocol_loc) is not None:
            self._insert_timestamps(filled)
        return filled.to_numpy()

    def _filled_column(self, values):
        """The column with its gaps filled by the engine; a column without gaps as it is."""
        if not np.isnan(values).any():
            return values
        if self.all_args["interpolator_type"] == "fill":
            if self.imputer_fill_type == "mean":
                self.imputer_fill_value = np.nanmean(values)
            elif self.imputer_fill_type == "median":
                self.imputer_fill_value = np.nanmedian(values)
        self.model = self._getTransform(self.all_args)
        if self.model is None:
            raise ValueError(f"interpolator_type {self.all_args['interpolator_type']!r} is not one of {_TYPES}")
        self._timeseries = chronel.tidelane(values.tolist())  # Python floats, as float() gives them
        frame = self._timeseries.fillna(self.model, self.missing_val_identifier).to_df()
        # The engine leaves None where it has nothing to fill from; as float64 those cells stay NaN.
        return frame["value"].to_numpy(dtype=np.float64, na_value=np.nan)

    def _insert_timestamps(self, frame):
        position = _location(self.ts_ocol_loc)
        if position < 0 or position > frame.shape[1]:
            print("Timestamp output location is outside range ts_ocol_loc=" + str(position))
            position = 0
        frame.insert(position, "timestamp", self._timestamps)

    def set_params(self, **params):
        """Changes interpolation settings; the settings not named stay as they were."""
        self.all_args = {**self.all_args, **params}
        named = set(inspect.signature(ZephcastInterpolator.__init__).parameters) - {"self", "kwargs"}
        for name, value in params.items():
            if name == "missing_val_identifier":  # the marker lives apart: missing_val_identifier stays NaN
                self.input_missing_val_identifier = value
            elif name in named or name in ("imputer_fill_type", "imputer_fill_value"):
                setattr(self, name, value)
        if "append_tranform" in params:
            self.all_args["append_transform"] = params["append_tranform"]
        return self
