# tessan_ts_libs/deps/chronel/_engine.pyi
# Generated from the built module by scripts/native_stubs.py; run it again after changing a binding.
from typing import Any, overload

ALIAS_ROOT: str
CANONICAL_ROOT: str
def binding_sites() -> dict:
    """A new dict from bound class or method ("TimeSeries.map") to the file and line that bind it."""
def construct_directly(cls: Any) -> None:
    """Lets calls of `cls`, a subclass of ObservationFields that makes its instances as ObservationFields does, skip the generic class call.
    Bound at engine/gateway/python_observation.cc:240."""
def engine_observations(items: list, pythonClass: Any) -> list:
    """The engine observation of each item, those of exactly `pythonClass` read from their fields.
    Bound at engine/gateway/bind_collections.cc:269."""
def java_list(items: Any) -> JavaList:
    """A JavaList holding the elements of `items`, in order, converted to engine values.
    Bound at engine/gateway/values.cc:339."""
def java_map(items: dict) -> JavaMap:
    """A JavaMap holding the entries of `items`, in order, converted to engine values.
    Bound at engine/gateway/values.cc:352."""
def mined_parts(patterns: Any) -> Any:
    """For each mined pattern of the JavaList `patterns`, a tuple of what its Python view holds from the start: the pattern and its items as a list (for a sub-sequence a list of lists).
    Bound at engine/gateway/mined_parts.cc:118."""
def mined_statistics(patterns: Any) -> Any:
    """For each mined pattern of the JavaList `patterns`, a tuple of its statistics and their duration statistics.
    Bound at engine/gateway/mined_parts.cc:123."""
def registry() -> dict:
    """A new dict from dotted engine name to bound class."""
def set_process_context(context: Any) -> None:
    """Tells the observations the context that lives as long as the process, so that one holding it and plain values stays out of cycle collection.
    Bound at engine/gateway/python_observation.cc:256."""

class Algorithm(object):
    """Bound at engine/gateway/bind_forecasting.cc:87."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The algorithm, its kind and settings, as text.

        Bound at engine/gateway/bind_forecasting.cc:89."""
    def kind(self) -> str:
        """The kind of model the algorithm builds.

        Bound at engine/gateway/bind_forecasting.cc:88."""

class Algorithms(object):
    """Bound at engine/gateway/bind_forecasting.cc:109.
    Registered as com.qelmar.dovrane.time_series.forecasting.algorithms.Algorithms."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def arima(errorHorizonLength: Any, useFullErrorHistory: Any, forceModel: Any, minTrainingData: Any, pMin: Any, pMax: Any, d: Any, qMin: Any, qMax: Any) -> Algorithm:
        """The ARIMA algorithm.

        Bound at engine/gateway/bind_forecasting.cc:134."""
    @staticmethod
    def arma(minTrainingData: Any, pMin: Any, pMax: Any, qMin: Any, qMax: Any) -> Algorithm:
        """The ARMA algorithm.

        Bound at engine/gateway/bind_forecasting.cc:139."""
    @staticmethod
    def auto(minTrainingData: Any, errorHistoryLength: Any) -> Algorithm:
        """The algorithm that picks the best of the others on the data.

        Bound at engine/gateway/bind_forecasting.cc:142."""
    @staticmethod
    def bats(trainingSampleSize: Any, boxCoxTransform: Any) -> Algorithm:
        """The BATS algorithm.

        Bound at engine/gateway/bind_forecasting.cc:132."""
    @staticmethod
    def holtWinters(keywords: Any) -> Algorithm:
        """The Holt-Winters algorithm with the settings of a map of keywords.

        Bound at engine/gateway/bind_forecasting.cc:110."""

class BexmoraModel(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:363.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.BexmoraModel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def load(inputStream: FileInputStream) -> BexmoraModel:
        """The model read from an input stream.

        Bound at engine/gateway/bind_mining.cc:310."""
    def maxLength(self) -> int:
        """The longest sequence mined.

        Bound at engine/gateway/bind_mining.cc:365."""
    def minLift(self) -> float:
        """The smallest lift a pattern was mined at.

        Bound at engine/gateway/bind_mining.cc:367."""
    def minSupport(self) -> float:
        """The smallest support a pattern was mined at.

        Bound at engine/gateway/bind_mining.cc:293."""
    @overload
    def save(self, outputStream: FileOutputStream) -> None:
        """Writes the model to an output stream or a file path.

        Bound at engine/gateway/bind_mining.cc:295."""
    @overload
    def save(self, path: str) -> None:
        """Writes the model to an output stream or a file path.

        Bound at engine/gateway/bind_mining.cc:295."""
    def sequences(self) -> Any:
        """The patterns of the model.

        Bound at engine/gateway/bind_mining.cc:287."""
    def toString(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_mining.cc:317."""

class BinaryReducer(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:49."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class ClusteringPythonConnector(object):
    """Bound at engine/gateway/bind_kshape.cc:200.
    Registered as com.qelmar.dovrane.time_series.ml.clustering.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def deserializeFormadel(text: Any) -> KShapeModel:
        """The model written by `serializeFormadel`.

        Bound at engine/gateway/bind_kshape.cc:209."""
    @staticmethod
    def serializeFormadel(model: Any) -> str:
        """The model, as text `deserializeFormadel` reads.

        Bound at engine/gateway/bind_kshape.cc:201."""

class CrebbolinModel(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:359.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.CrebbolinModel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def load(inputStream: FileInputStream) -> CrebbolinModel:
        """The model read from an input stream.

        Bound at engine/gateway/bind_mining.cc:310."""
    def maxLength(self) -> int:
        """The longest sequence mined.

        Bound at engine/gateway/bind_mining.cc:361."""
    def minSupport(self) -> float:
        """The smallest support a pattern was mined at.

        Bound at engine/gateway/bind_mining.cc:293."""
    @overload
    def save(self, outputStream: FileOutputStream) -> None:
        """Writes the model to an output stream or a file path.

        Bound at engine/gateway/bind_mining.cc:295."""
    @overload
    def save(self, path: str) -> None:
        """Writes the model to an output stream or a file path.

        Bound at engine/gateway/bind_mining.cc:295."""
    def sequences(self) -> Any:
        """The patterns of the model.

        Bound at engine/gateway/bind_mining.cc:287."""
    def toString(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_mining.cc:317."""

class CurationAnswer(str):
    """A curation answer: its JSON text, with its windows as numbers too."""

class CurationPythonConnector(object):
    """Bound at engine/gateway/bind_curation.cc:225.
    Registered as com.qelmar.dovrane.time_series.ml.data_curation.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def prepareComplexLabel(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, labelStart: Any, labelEnd: Any, featureStart: Any, featureEnd: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any) -> Any:
        """The JSON answer of labelled windows around each anchor, the label a range of values.

        Bound at engine/gateway/bind_curation.cc:255."""
    @overload
    @staticmethod
    def prepareComplexLabelWithReduce(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, labelStart: Any, labelEnd: Any, featureStart: Any, featureEnd: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any, featureReducer: Any) -> Any:
        """The JSON answer of labelled windows, the labels and the features reduced.

        Bound at engine/gateway/bind_curation.cc:265."""
    @overload
    @staticmethod
    def prepareComplexLabelWithReduce(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, labelStart: Any, labelEnd: Any, featureStart: Any, featureEnd: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any, labelReducer: Any, featureReducer: Any) -> Any:
        """The JSON answer of labelled windows, the labels and the features reduced.

        Bound at engine/gateway/bind_curation.cc:265."""
    @staticmethod
    def prepareComplexLabelWithReduceLabelOnly(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, labelStart: Any, labelEnd: Any, featureStart: Any, featureEnd: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any, labelReducer: Any) -> Any:
        """The JSON answer of labelled windows, the labels reduced by `labelReducer`.

        Bound at engine/gateway/bind_curation.cc:283."""
    @staticmethod
    def preparePredictions(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, labelStart: Any, labelEnd: Any, featureStart: Any, featureEnd: Any) -> Any:
        """The JSON answer of every anchor's window, for prediction.

        Bound at engine/gateway/bind_curation.cc:294."""
    @overload
    @staticmethod
    def prepareSimpleLabel(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any) -> Any:
        """The JSON answer of labelled windows around each anchor, the label a truth, sampled by the shares.

        Bound at engine/gateway/bind_curation.cc:226."""
    @overload
    @staticmethod
    def prepareSimpleLabel(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, featureStart: Any, featureEnd: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any) -> Any:
        """The JSON answer of labelled windows around each anchor, the label a truth, sampled by the shares.

        Bound at engine/gateway/bind_curation.cc:226."""
    @overload
    @staticmethod
    def prepareSimpleLabelWithReduce(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any, featureReducer: Any) -> Any:
        """The JSON answer of labelled windows, each window's features reduced by `featureReducer`.

        Bound at engine/gateway/bind_curation.cc:240."""
    @overload
    @staticmethod
    def prepareSimpleLabelWithReduce(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, featureStart: Any, featureEnd: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any, featureReducer: Any) -> Any:
        """The JSON answer of labelled windows, each window's features reduced by `featureReducer`.

        Bound at engine/gateway/bind_curation.cc:240."""

class DateTimeFormatter(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:224.
    Registered as java.time.format.DateTimeFormatter."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def ofPattern(pattern: Any) -> DateTimeFormatter:
        """A formatter of date-times written as `pattern`.

        Bound at engine/gateway/bind_collections.cc:225."""

class DescribeReducer(UnaryReducer):
    """Bound at engine/gateway/bind_series.cc:516.
    Registered as com.qelmar.dovrane.time_series.core.utils.DescribeReducer."""
    def __init__(self) -> None:
        """A reducer to the descriptive statistics of a segment.

        Bound at engine/gateway/bind_series.cc:517."""

class DiscriminatoryItemSet(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:257.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DiscriminatoryItemSet."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The pattern, as text.

        Bound at engine/gateway/bind_mining.cc:242."""
    def itemSet(self) -> Any:
        """The items of the set.

        Bound at engine/gateway/bind_mining.cc:258."""
    def itemSetID(self) -> int:
        """The identifier of the item set.

        Bound at engine/gateway/bind_mining.cc:259."""
    def statistics(self) -> DiscriminatoryStatistics:
        """The statistics of the pattern's matches.

        Bound at engine/gateway/bind_mining.cc:240."""
    def toString(self) -> str:
        """The pattern, as text.

        Bound at engine/gateway/bind_mining.cc:241."""

class DiscriminatoryItemSetModel(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:350.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DiscriminatoryItemSetModel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def itemSets(self) -> Any:
        """The patterns of the model.

        Bound at engine/gateway/bind_mining.cc:287."""
    @staticmethod
    def load(inputStream: FileInputStream) -> DiscriminatoryItemSetModel:
        """The model read from an input stream.

        Bound at engine/gateway/bind_mining.cc:310."""
    def matcher(self) -> ItemSetMatcher:
        """A matcher of item sets inside the model's duration.

        Bound at engine/gateway/bind_mining.cc:356."""
    def maxDuration(self) -> int:
        """The longest duration an item set may span.

        Bound at engine/gateway/bind_mining.cc:352."""
    def minLift(self) -> float:
        """The smallest lift a pattern was mined at.

        Bound at engine/gateway/bind_mining.cc:354."""
    def minSupport(self) -> float:
        """The smallest support a pattern was mined at.

        Bound at engine/gateway/bind_mining.cc:293."""
    @overload
    def save(self, outputStream: FileOutputStream) -> None:
        """Writes the model to an output stream or a file path.

        Bound at engine/gateway/bind_mining.cc:295."""
    @overload
    def save(self, path: str) -> None:
        """Writes the model to an output stream or a file path.

        Bound at engine/gateway/bind_mining.cc:295."""
    def toString(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_mining.cc:317."""

class DiscriminatoryStatistics(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:95.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DiscriminatoryStatistics."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The statistics, as text.

        Bound at engine/gateway/bind_mining.cc:111."""
    def binaryMatchNormFrequencyLeft(self) -> int:
        """How many left series match, each counted once.

        Bound at engine/gateway/bind_mining.cc:101."""
    def binaryMatchNormFrequencyRight(self) -> int:
        """How many right series match, each counted once.

        Bound at engine/gateway/bind_mining.cc:103."""
    def coverageLeft(self) -> float:
        """The share of the left series that match.

        Bound at engine/gateway/bind_mining.cc:106."""
    def coverageRight(self) -> float:
        """The share of the right series that match.

        Bound at engine/gateway/bind_mining.cc:107."""
    def durationStatistics(self) -> DurationStatistics:
        """The statistics of the durations of the matches.

        Bound at engine/gateway/bind_mining.cc:96."""
    def lift(self) -> float:
        """How much more often the pattern matches on the left than on the right.

        Bound at engine/gateway/bind_mining.cc:108."""
    def originalSizeLeft(self) -> int:
        """The number of series on the left.

        Bound at engine/gateway/bind_mining.cc:98."""
    def originalSizeRight(self) -> int:
        """The number of series on the right.

        Bound at engine/gateway/bind_mining.cc:99."""
    def toString(self) -> str:
        """The statistics, as text.

        Bound at engine/gateway/bind_mining.cc:110."""

class DiscriminatorySubSequence(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:266.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.DiscriminatorySubSequence."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The pattern, as text.

        Bound at engine/gateway/bind_mining.cc:242."""
    def sequence(self) -> ItemSetSequence:
        """The item sets of the sequence.

        Bound at engine/gateway/bind_mining.cc:267."""
    def sequenceID(self) -> int:
        """The identifier of the sequence.

        Bound at engine/gateway/bind_mining.cc:269."""
    def statistics(self) -> DiscriminatoryStatistics:
        """The statistics of the pattern's matches.

        Bound at engine/gateway/bind_mining.cc:240."""
    def toString(self) -> str:
        """The pattern, as text.

        Bound at engine/gateway/bind_mining.cc:241."""

class DistanceReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:398.
    Registered as com.qelmar.dovrane.time_series.transforms.reducers.distance.DistanceReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def dl(function: Any) -> BinaryReducer:
        """A distance reducer: Damerau-Levenshtein, elements compared by `function` or equality.

        Bound at engine/gateway/bind_transforms.cc:399."""
    @staticmethod
    def dtw(function: Any) -> BinaryReducer:
        """A distance reducer: dynamic time warping, elements compared by `function` or the absolute difference.

        Bound at engine/gateway/bind_transforms.cc:411."""
    @staticmethod
    def itakuraParallelogramDtw(function: Any, constraint: Any, centerOffset: Any) -> BinaryReducer:
        """A distance reducer: dynamic time warping inside an Itakura parallelogram.

        Bound at engine/gateway/bind_transforms.cc:425."""
    @staticmethod
    def jaroWinkler() -> BinaryReducer:
        """A distance reducer: Jaro-Winkler.

        Bound at engine/gateway/bind_transforms.cc:407."""
    @staticmethod
    def manhattan(function: Any) -> BinaryReducer:
        """A distance reducer: Manhattan, elements compared by `function` or the absolute difference.

        Bound at engine/gateway/bind_transforms.cc:434."""
    @staticmethod
    def sakoeChibaDtw(function: Any, constraint: Any) -> BinaryReducer:
        """A distance reducer: dynamic time warping inside a Sakoe-Chiba band.

        Bound at engine/gateway/bind_transforms.cc:417."""
    @staticmethod
    def sbd() -> BinaryReducer:
        """A distance reducer: shape-based distance.

        Bound at engine/gateway/bind_transforms.cc:409."""

class Double(object):
    """Bound at engine/gateway/bind_transforms.cc:504.
    Registered as java.lang.Double."""
    NaN: float
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class DoubleArray(EngineObject):
    """Bound at engine/gateway/values.cc:184."""
    def __getitem__(self, index: Any) -> float:
        """The element at `index`.

        Bound at engine/gateway/values.cc:196."""
    def __init__(self, size: Any) -> None:
        """A double array of `size` zeros.

        Bound at engine/gateway/values.cc:185."""
    def __iter__(self) -> Any:
        """An iterator over the elements.

        Bound at engine/gateway/values.cc:212."""
    def __len__(self) -> int:
        """The number of elements.

        Bound at engine/gateway/values.cc:194."""
    def __repr__(self) -> str:
        """The array, as text.

        Bound at engine/gateway/values.cc:213."""
    def __setitem__(self, index: Any, value: Any) -> None:
        """Sets the element at `index` to the number `value`.

        Bound at engine/gateway/values.cc:200."""

class DuplicateReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:301.
    Registered as com.qelmar.dovrane.time_series.core.core_transforms.duplicate.DuplicateReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def hasDuplicate(value: Any) -> UnaryReducer:
        """A reducer to whether `value` occurs more than once.

        Bound at engine/gateway/bind_transforms.cc:302."""

class DuplicateTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:307.
    Registered as com.qelmar.dovrane.time_series.core.core_transforms.duplicate.DuplicateTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def combineDuplicateTimeTicks(function: Any) -> Transform:
        """A transform combining the values at one tick with `function`.

        Bound at engine/gateway/bind_transforms.cc:311."""
    @staticmethod
    def removeConsecutiveDuplicateValues() -> Transform:
        """A transform dropping each value equal to the one before.

        Bound at engine/gateway/bind_transforms.cc:308."""

class Duration(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:213.
    Registered as java.time.Duration."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The duration, as text.

        Bound at engine/gateway/bind_collections.cc:220."""
    @staticmethod
    def ofMillis(millis: Any) -> Duration:
        """A duration of `millis` milliseconds.

        Bound at engine/gateway/bind_collections.cc:214."""
    def toMillis(self) -> int:
        """The duration in milliseconds.

        Bound at engine/gateway/bind_collections.cc:219."""

class DurationStatistics(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:72.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DurationStatistics."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The statistics, as text.

        Bound at engine/gateway/bind_mining.cc:79."""
    def count(self) -> int:
        """The number of durations.

        Bound at engine/gateway/bind_mining.cc:77."""
    def max(self) -> float:
        """The longest duration.

        Bound at engine/gateway/bind_mining.cc:74."""
    def mean(self) -> float:
        """The mean duration.

        Bound at engine/gateway/bind_mining.cc:75."""
    def min(self) -> float:
        """The shortest duration.

        Bound at engine/gateway/bind_mining.cc:73."""
    def toString(self) -> str:
        """The statistics, as text.

        Bound at engine/gateway/bind_mining.cc:78."""
    def variance(self) -> float:
        """The variance of the durations.

        Bound at engine/gateway/bind_mining.cc:76."""

class EngineObject(object):
    """Bound at engine/gateway/values.cc:334."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class Expression(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:451.
    Registered as com.qelmar.dovrane.time_series.transforms.utils.python.Expression."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The expression, as text.

        Bound at engine/gateway/bind_transforms.cc:464."""
    @staticmethod
    def and_(left: Any, right: Any) -> Expression:
        """The expression `left and right`.

        Bound at engine/gateway/bind_transforms.cc:476."""
    @staticmethod
    def constant(value: Any) -> Expression:
        """The expression of a constant.

        Bound at engine/gateway/bind_transforms.cc:454."""
    @staticmethod
    def eq(left: Any, right: Any) -> Expression:
        """The expression `left == right`.

        Bound at engine/gateway/bind_transforms.cc:474."""
    def evaluate(self, value: Any) -> Any:
        """The expression's value for `value`.

        Bound at engine/gateway/bind_transforms.cc:461."""
    @staticmethod
    def ge(left: Any, right: Any) -> Expression:
        """The expression `left >= right`.

        Bound at engine/gateway/bind_transforms.cc:473."""
    @staticmethod
    def gt(left: Any, right: Any) -> Expression:
        """The expression `left > right`.

        Bound at engine/gateway/bind_transforms.cc:471."""
    @staticmethod
    def isNull(expression: Any) -> Expression:
        """The expression testing whether an expression is null.

        Bound at engine/gateway/bind_transforms.cc:458."""
    @staticmethod
    def le(left: Any, right: Any) -> Expression:
        """The expression `left <= right`.

        Bound at engine/gateway/bind_transforms.cc:472."""
    @staticmethod
    def lt(left: Any, right: Any) -> Expression:
        """The expression `left < right`.

        Bound at engine/gateway/bind_transforms.cc:470."""
    @staticmethod
    def ne(left: Any, right: Any) -> Expression:
        """The expression `left != right`.

        Bound at engine/gateway/bind_transforms.cc:475."""
    @staticmethod
    def not_(expression: Any) -> Expression:
        """The negation of an expression.

        Bound at engine/gateway/bind_transforms.cc:456."""
    @staticmethod
    def or_(left: Any, right: Any) -> Expression:
        """The expression `left or right`.

        Bound at engine/gateway/bind_transforms.cc:478."""
    @staticmethod
    def value() -> Expression:
        """The expression of the value under test.

        Bound at engine/gateway/bind_transforms.cc:452."""

class Expressions(object):
    """Bound at engine/gateway/bind_transforms.cc:486.
    Registered as com.qelmar.dovrane.time_series.transforms.utils.python.Expressions."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def toFilterFunction(expression: Any) -> FilterFunction:
        """A filter function testing an expression.

        Bound at engine/gateway/bind_transforms.cc:487."""

class FileInputStream(EngineObject):
    """Bound at engine/gateway/java_io.cc:65.
    Registered as java.io.FileInputStream."""
    def __init__(self, path: Any) -> None:
        """An input stream reading the file at `path`.

        Bound at engine/gateway/java_io.cc:66."""
    def close(self) -> None:
        """Closes the stream.

        Bound at engine/gateway/java_io.cc:72."""

class FileOutputStream(EngineObject):
    """Bound at engine/gateway/java_io.cc:76.
    Registered as java.io.FileOutputStream."""
    def __init__(self, path: Any) -> None:
        """An output stream writing the file at `path`.

        Bound at engine/gateway/java_io.cc:77."""
    def close(self) -> None:
        """Writes what the stream holds and closes it.

        Bound at engine/gateway/java_io.cc:84."""
    def flush(self) -> None:
        """Writes what the stream holds to the file.

        Bound at engine/gateway/java_io.cc:83."""

class FilterFunction(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:482."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def test(self, value: Any) -> bool:
        """Whether the expression holds for `value`.

        Bound at engine/gateway/bind_transforms.cc:483."""

class FluvennaFactory(object):
    """Bound at engine/gateway/bind_streams.cc:346.
    Registered as com.qelmar.dovrane.time_series.streaming.timeseries.Fluvenna."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @overload
    @staticmethod
    def reader(reader: Any) -> Stream:
        """A keyed stream read through a keyed reader.

        Bound at engine/gateway/bind_streams.cc:347."""
    @overload
    @staticmethod
    def reader(reader: Any, trs: Any) -> Stream:
        """A keyed stream read through a keyed reader.

        Bound at engine/gateway/bind_streams.cc:347."""
    @overload
    @staticmethod
    def textFile(path: Any, parser: Any) -> Stream:
        """A keyed stream of the lines of a text file, each read by `parser`.

        Bound at engine/gateway/bind_streams.cc:350."""
    @overload
    @staticmethod
    def textFile(path: Any, parser: Any, trs: Any) -> Stream:
        """A keyed stream of the lines of a text file, each read by `parser`.

        Bound at engine/gateway/bind_streams.cc:350."""

class ForecastingPythonConnector(object):
    """Bound at engine/gateway/bind_forecasting.cc:246.
    Registered as com.qelmar.dovrane.time_series.transforms.forecastors.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def bulkTrain(model: Vosterin, ticks: Any, values: Any) -> None:
        """Trains `model` on comma-separated ticks and values.

        Bound at engine/gateway/bind_forecasting.cc:247."""
    @staticmethod
    def deserializeModel(text: Any) -> Vosterin:
        """The model written by `serializeModel`.

        Bound at engine/gateway/bind_forecasting.cc:261."""
    @staticmethod
    def loadVosterin(path: Any) -> Vosterin:
        """The model read from the file at `path`.

        Bound at engine/gateway/bind_forecasting.cc:274."""
    @staticmethod
    def saveVosterin(model: Vosterin, path: Any) -> None:
        """Writes the model to the file at `path`.

        Bound at engine/gateway/bind_forecasting.cc:268."""
    @staticmethod
    def serializeModel(model: Vosterin) -> str:
        """The model, as text `deserializeModel` reads.

        Bound at engine/gateway/bind_forecasting.cc:256."""

class FrequentItemSet(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:253.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.FrequentItemSet."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The pattern, as text.

        Bound at engine/gateway/bind_mining.cc:242."""
    def itemSet(self) -> Any:
        """The items of the set.

        Bound at engine/gateway/bind_mining.cc:254."""
    def itemSetID(self) -> int:
        """The identifier of the item set.

        Bound at engine/gateway/bind_mining.cc:255."""
    def statistics(self) -> FrequentStatistics:
        """The statistics of the pattern's matches.

        Bound at engine/gateway/bind_mining.cc:240."""
    def toString(self) -> str:
        """The pattern, as text.

        Bound at engine/gateway/bind_mining.cc:241."""

class FrequentItemSetModel(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:343.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.FrequentItemSetModel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def itemSets(self) -> Any:
        """The patterns of the model.

        Bound at engine/gateway/bind_mining.cc:287."""
    @staticmethod
    def load(inputStream: FileInputStream) -> FrequentItemSetModel:
        """The model read from an input stream.

        Bound at engine/gateway/bind_mining.cc:310."""
    def matcher(self) -> ItemSetMatcher:
        """A matcher of item sets inside the model's duration.

        Bound at engine/gateway/bind_mining.cc:347."""
    def maxDuration(self) -> int:
        """The longest duration an item set may span.

        Bound at engine/gateway/bind_mining.cc:345."""
    def minSupport(self) -> float:
        """The smallest support a pattern was mined at.

        Bound at engine/gateway/bind_mining.cc:293."""
    @overload
    def save(self, outputStream: FileOutputStream) -> None:
        """Writes the model to an output stream or a file path.

        Bound at engine/gateway/bind_mining.cc:295."""
    @overload
    def save(self, path: str) -> None:
        """Writes the model to an output stream or a file path.

        Bound at engine/gateway/bind_mining.cc:295."""
    def toString(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_mining.cc:317."""

class FrequentStatistics(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:83.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.FrequentStatistics."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The statistics, as text.

        Bound at engine/gateway/bind_mining.cc:91."""
    def binaryMatchNormFrequency(self) -> int:
        """How many series match, each counted once.

        Bound at engine/gateway/bind_mining.cc:87."""
    def coverage(self) -> float:
        """The share of the series that match.

        Bound at engine/gateway/bind_mining.cc:89."""
    def durationStatistics(self) -> DurationStatistics:
        """The statistics of the durations of the matches.

        Bound at engine/gateway/bind_mining.cc:84."""
    def originalSize(self) -> int:
        """The number of series mined.

        Bound at engine/gateway/bind_mining.cc:86."""
    def toString(self) -> str:
        """The statistics, as text.

        Bound at engine/gateway/bind_mining.cc:90."""

class FrequentSubSequence(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:261.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.FrequentSubSequence."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The pattern, as text.

        Bound at engine/gateway/bind_mining.cc:242."""
    def sequence(self) -> ItemSetSequence:
        """The item sets of the sequence.

        Bound at engine/gateway/bind_mining.cc:262."""
    def sequenceID(self) -> int:
        """The identifier of the sequence.

        Bound at engine/gateway/bind_mining.cc:264."""
    def statistics(self) -> FrequentStatistics:
        """The statistics of the pattern's matches.

        Bound at engine/gateway/bind_mining.cc:240."""
    def toString(self) -> str:
        """The pattern, as text.

        Bound at engine/gateway/bind_mining.cc:241."""

class GeneralReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:294.
    Registered as com.qelmar.dovrane.time_series.core.core_transforms.general.GeneralReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def count() -> UnaryReducer:
        """A reducer to the number of observations.

        Bound at engine/gateway/bind_transforms.cc:297."""
    @staticmethod
    def countByValue() -> UnaryReducer:
        """A reducer to how often each value occurs.

        Bound at engine/gateway/bind_transforms.cc:295."""

class InitializationStrategies(object):
    """Bound at engine/gateway/bind_kshape.cc:125.
    Registered as com.qelmar.dovrane.time_series.ml.clustering.k_shape.containers.InitializationStrategies."""
    PlusPlus: InitializationStrategies
    Random: InitializationStrategies
    Zero: InitializationStrategies
    def __eq__(self, other: Any) -> bool:
        """Whether `other` is the same strategy.

        Bound at engine/gateway/bind_kshape.cc:132."""
    def __hash__(self) -> int:
        """The hash of the strategy.

        Bound at engine/gateway/bind_kshape.cc:137."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The strategy, as text.

        Bound at engine/gateway/bind_kshape.cc:127."""

class Interpolator(EngineObject):
    """Bound at engine/gateway/bind_series.cc:453."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class Interpolators(object):
    """Bound at engine/gateway/bind_series.cc:455.
    Registered as com.qelmar.dovrane.time_series.transforms.utils.interpolators.Interpolators."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def cubic(fillValue: Any) -> Interpolator:
        """The cubic-spline interpolator, `fillValue` outside the known range.

        Bound at engine/gateway/bind_series.cc:460."""
    @staticmethod
    def fill(value: Any) -> Interpolator:
        """The interpolator that fills every gap with one value.

        Bound at engine/gateway/bind_series.cc:476."""
    @staticmethod
    def linear() -> Interpolator:
        """The interpolator that draws a line between the neighbours.

        Bound at engine/gateway/bind_series.cc:456."""
    @staticmethod
    def nearest() -> Interpolator:
        """The interpolator that takes the nearest neighbour's value.

        Bound at engine/gateway/bind_series.cc:458."""
    @staticmethod
    def next(defaultValue: Any) -> Interpolator:
        """The interpolator that takes the next value, `defaultValue` after the last.

        Bound at engine/gateway/bind_series.cc:466."""
    @staticmethod
    def prev(defaultValue: Any) -> Interpolator:
        """The interpolator that takes the previous value, `defaultValue` before the first.

        Bound at engine/gateway/bind_series.cc:471."""

class ItemSetMatcher(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:212.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.functions.ItemSetMatcher."""
    def __init__(self, maxDuration: Any) -> None:
        """A matcher of item sets inside `maxDuration` ticks.

        Bound at engine/gateway/bind_mining.cc:213."""
    def __repr__(self) -> str:
        """The matcher, as text.

        Bound at engine/gateway/bind_mining.cc:232."""
    def matches(self, itemSet: Any, observations: ObservationCollection) -> ObservationCollection:
        """Whether the item set `itemSet` occurs in the observations inside the duration.

        Bound at engine/gateway/bind_mining.cc:218."""
    def maxDuration(self) -> int:
        """The longest duration a match may span.

        Bound at engine/gateway/bind_mining.cc:229."""
    def toString(self) -> str:
        """The matcher, as text.

        Bound at engine/gateway/bind_mining.cc:231."""

class ItemSetMining(object):
    """Bound at engine/gateway/bind_mining.cc:374.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.ItemSetMining."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def discriminatory(left: MultiTimeSeries, right: MultiTimeSeries, minSupport: Any, maxDuration: Any, minLift: Any) -> DiscriminatoryItemSetModel:
        """The model of the item sets more frequent in `left` than in `right`.

        Bound at engine/gateway/bind_mining.cc:385."""
    @staticmethod
    def frequent(multiSeries: MultiTimeSeries, minSupport: Any, maxDuration: Any) -> FrequentItemSetModel:
        """The model of the item sets frequent in `multiSeries`.

        Bound at engine/gateway/bind_mining.cc:375."""
    @staticmethod
    def getThreads() -> int:
        """The threads of this thread's item-set mining calls (0: one per hardware thread).

        Bound at engine/gateway/bind_mining.cc:418."""
    @staticmethod
    def multiSeries(sequences: Any) -> MultiTimeSeries:
        """A multi-series of item sets, from a mapping of key to series.

        Bound at engine/gateway/bind_mining.cc:399."""
    @staticmethod
    def setThreads(threads: Any) -> None:
        """Sets the threads of this thread's item-set mining calls (None or 0: one per hardware thread).

        Bound at engine/gateway/bind_mining.cc:410."""

class ItemSetSequence(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:156.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.ItemSetSequence."""
    def __init__(self, itemsets: Any) -> None:
        """A sequence of the item sets in `itemsets`, a list of lists.

        Bound at engine/gateway/bind_mining.cc:157."""
    def __repr__(self) -> str:
        """The sequence, as text.

        Bound at engine/gateway/bind_mining.cc:179."""
    def itemsets(self) -> Any:
        """The item sets, in order.

        Bound at engine/gateway/bind_mining.cc:168."""
    def toString(self) -> str:
        """The sequence, as text.

        Bound at engine/gateway/bind_mining.cc:178."""

class JavaList(object):
    """Bound at engine/gateway/values.cc:222."""
    def __contains__(self, value: Any) -> bool:
        """Whether `value` is an element.

        Bound at engine/gateway/values.cc:248."""
    def __eq__(self, other: Any) -> bool:
        """Whether `other` is a JavaList or list of equal elements.

        Bound at engine/gateway/values.cc:250."""
    def __getitem__(self, index: Any) -> Any:
        """The element at `index`, or a Python list of a slice.

        Bound at engine/gateway/values.cc:225."""
    __hash__: Any
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __iter__(self) -> Any:
        """An iterator over the elements.

        Bound at engine/gateway/values.cc:239."""
    def __len__(self) -> int:
        """The number of elements.

        Bound at engine/gateway/values.cc:223."""
    def __repr__(self) -> str:
        """The list, as text.

        Bound at engine/gateway/values.cc:256."""
    def get(self, index: Any) -> Any:
        """The element at `index`.

        Bound at engine/gateway/values.cc:230."""
    def size(self) -> int:
        """The number of elements.

        Bound at engine/gateway/values.cc:224."""

class JavaMap(object):
    """Bound at engine/gateway/values.cc:271."""
    def __contains__(self, key: Any) -> bool:
        """Whether `key` has a value.

        Bound at engine/gateway/values.cc:290."""
    def __eq__(self, other: Any) -> bool:
        """Whether `other` is a JavaMap or dict of equal entries.

        Bound at engine/gateway/values.cc:320."""
    def __getitem__(self, key: Any) -> Any:
        """The value of `key`; KeyError when there is none.

        Bound at engine/gateway/values.cc:276."""
    __hash__: Any
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __iter__(self) -> Any:
        """An iterator over the keys.

        Bound at engine/gateway/values.cc:313."""
    def __len__(self) -> int:
        """The number of entries.

        Bound at engine/gateway/values.cc:272."""
    def __repr__(self) -> str:
        """The map, as text.

        Bound at engine/gateway/values.cc:326."""
    def containsKey(self, key: Any) -> bool:
        """Whether `key` has a value.

        Bound at engine/gateway/values.cc:288."""
    def get(self, key: Any, default: Any = ...) -> Any:
        """The value of `key`, or `default`.

        Bound at engine/gateway/values.cc:281."""
    def items(self) -> list:
        """The (key, value) pairs, in order.

        Bound at engine/gateway/values.cc:306."""
    def keys(self) -> list:
        """The keys, in order.

        Bound at engine/gateway/values.cc:292."""
    def size(self) -> int:
        """The number of entries.

        Bound at engine/gateway/values.cc:274."""
    def values(self) -> list:
        """The values, in the order of the keys.

        Bound at engine/gateway/values.cc:299."""

class KShapeModel(EngineObject):
    """Bound at engine/gateway/bind_kshape.cc:143.
    Registered as com.qelmar.dovrane.time_series.ml.clustering.k_shape.containers.Formadel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_kshape.cc:183."""
    def centroids(self) -> JavaList:
        """The centroid of each cluster, as observation collections.

        Bound at engine/gateway/bind_kshape.cc:145."""
    def interClusterDistances(self) -> JavaList:
        """The distances between the centroids, row by row.

        Bound at engine/gateway/bind_kshape.cc:162."""
    def intraClusterDistances(self) -> JavaList:
        """The mean distance inside each cluster.

        Bound at engine/gateway/bind_kshape.cc:160."""
    @staticmethod
    def load(inputStream: Any) -> KShapeModel:
        """The model read from an input stream.

        Bound at engine/gateway/bind_kshape.cc:144."""
    def save(self, outputStream: Any) -> None:
        """Writes the model to an output stream.

        Bound at engine/gateway/bind_kshape.cc:181."""
    def score(self, observations: Any) -> JavaList:
        """The distance of the observations to each centroid.

        Bound at engine/gateway/bind_kshape.cc:147."""
    def scoreWithSilhouette(self, observations: Any) -> Pair:
        """The distances of the observations to each centroid, and their silhouette.

        Bound at engine/gateway/bind_kshape.cc:151."""
    def silhouetteCoefficients(self) -> JavaList:
        """The silhouette coefficient of each training series.

        Bound at engine/gateway/bind_kshape.cc:170."""
    def sumSquares(self) -> float:
        """The sum of the squared distances to the centroids.

        Bound at engine/gateway/bind_kshape.cc:179."""
    def toString(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_kshape.cc:182."""

class KafkaTimeSeries(object):
    """Bound at engine/gateway/bind_series.cc:433.
    Registered as com.qelmar.dovrane.time_series.kafka.timeseries.KafkaTimeSeries."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @overload
    @staticmethod
    def kafka(host: Any, port: Any, topic: Any, cacheSize: Any) -> TimeSeries:
        """A series of the messages of a Kafka topic.

        Bound at engine/gateway/bind_series.cc:434."""
    @overload
    @staticmethod
    def kafka(host: Any, port: Any, topic: Any, cacheSize: Any, timestampFunction: Any) -> TimeSeries:
        """A series of the messages of a Kafka topic.

        Bound at engine/gateway/bind_series.cc:434."""

class Kovalint(object):
    """Bound at engine/gateway/bind_kshape.cc:186.
    Registered as com.qelmar.dovrane.time_series.ml.clustering.k_shape.Kovalint."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def explore(multiSeries: Any, numRuns: Any, minK: Any, maxK: Any, useEigen: Any, initializationStrategy: Any) -> KShapeModel:
        """The best k-shape model over `k` from `minK` to `maxK`, each the best of `numRuns` runs.

        Bound at engine/gateway/bind_kshape.cc:192."""
    @staticmethod
    def run(multiSeries: Any, k: Any, numRuns: Any, useEigen: Any, initializationStrategy: Any) -> KShapeModel:
        """The k-shape model of `k` clusters of the multi-series, the best of `numRuns` runs.

        Bound at engine/gateway/bind_kshape.cc:187."""

class MatcherThreshold(object):
    """Bound at engine/gateway/bind_mining.cc:147.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.MatcherThreshold."""
    MS: MatcherThreshold
    PM: MatcherThreshold
    PS: MatcherThreshold
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The threshold, as text.

        Bound at engine/gateway/bind_mining.cc:148."""

class MathReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:324.
    Registered as com.qelmar.dovrane.time_series.transforms.reducers.math.MathReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def absEnergy() -> UnaryReducer:
        """A reducer to the sum of the squared values.

        Bound at engine/gateway/bind_transforms.cc:353."""
    @staticmethod
    def absSumOfChanges() -> UnaryReducer:
        """A reducer to the sum of the absolute changes between consecutive values.

        Bound at engine/gateway/bind_transforms.cc:354."""
    @staticmethod
    def autoCorrelation() -> UnaryReducer:
        """A reducer to the autocorrelation of the values.

        Bound at engine/gateway/bind_transforms.cc:331."""
    @staticmethod
    def average() -> UnaryReducer:
        """A reducer to the mean of the values.

        Bound at engine/gateway/bind_transforms.cc:327."""
    @staticmethod
    def c3(lag: Any) -> UnaryReducer:
        """A reducer to the c3 non-linearity statistic at `lag`.

        Bound at engine/gateway/bind_transforms.cc:379."""
    @staticmethod
    def cdf(min: Any, max: Any, numBuckets: Any) -> UnaryReducer:
        """A reducer to the cumulative distribution over `numBuckets` buckets between `min` and `max`.

        Bound at engine/gateway/bind_transforms.cc:371."""
    @staticmethod
    def convolve() -> BinaryReducer:
        """A reducer to the convolution of two series.

        Bound at engine/gateway/bind_transforms.cc:333."""
    @staticmethod
    def correlation() -> BinaryReducer:
        """A reducer to the correlation of two series.

        Bound at engine/gateway/bind_transforms.cc:328."""
    @staticmethod
    def crossCorrelation() -> BinaryReducer:
        """A reducer to the cross-correlation of two series.

        Bound at engine/gateway/bind_transforms.cc:329."""
    @staticmethod
    def describe() -> DescribeReducer:
        """A reducer to the descriptive statistics.

        Bound at engine/gateway/bind_transforms.cc:357."""
    @staticmethod
    def distanceCorrelation() -> BinaryReducer:
        """A reducer to the distance correlation of two series.

        Bound at engine/gateway/bind_transforms.cc:346."""
    @staticmethod
    def distanceCovariance() -> BinaryReducer:
        """A reducer to the distance covariance of two series.

        Bound at engine/gateway/bind_transforms.cc:344."""
    @staticmethod
    def distanceVariance() -> UnaryReducer:
        """A reducer to the distance variance of the values.

        Bound at engine/gateway/bind_transforms.cc:342."""
    @staticmethod
    def energyRatio(sumOfSquares: Any) -> UnaryReducer:
        """A reducer to the energy ratio against `sumOfSquares`.

        Bound at engine/gateway/bind_transforms.cc:381."""
    @staticmethod
    def entropy() -> UnaryReducer:
        """A reducer to the entropy of the values.

        Bound at engine/gateway/bind_transforms.cc:341."""
    @staticmethod
    def fft() -> UnaryReducer:
        """A reducer to the discrete Fourier transform of the values.

        Bound at engine/gateway/bind_transforms.cc:334."""
    @staticmethod
    def histogram(min: Any, max: Any, numBuckets: Any, normalize: Any) -> UnaryReducer:
        """A reducer to the histogram of `numBuckets` buckets between `min` and `max`.

        Bound at engine/gateway/bind_transforms.cc:362."""
    @staticmethod
    def integral() -> UnaryReducer:
        """A reducer to the integral of the values over their ticks.

        Bound at engine/gateway/bind_transforms.cc:351."""
    @staticmethod
    def kurtosis() -> UnaryReducer:
        """A reducer to the kurtosis of the values.

        Bound at engine/gateway/bind_transforms.cc:338."""
    @staticmethod
    def max() -> UnaryReducer:
        """A reducer to the largest value.

        Bound at engine/gateway/bind_transforms.cc:340."""
    @staticmethod
    def median() -> UnaryReducer:
        """A reducer to the median of the values.

        Bound at engine/gateway/bind_transforms.cc:350."""
    @staticmethod
    def min() -> UnaryReducer:
        """A reducer to the smallest value.

        Bound at engine/gateway/bind_transforms.cc:339."""
    @staticmethod
    def mutualInformation() -> BinaryReducer:
        """A reducer to the mutual information of two series.

        Bound at engine/gateway/bind_transforms.cc:348."""
    @staticmethod
    def percentile(quantile: Any) -> UnaryReducer:
        """A reducer to the `quantile` percentile.

        Bound at engine/gateway/bind_transforms.cc:359."""
    @staticmethod
    def regression(intercept: Any) -> UnaryReducer:
        """A reducer to the linear regression of the values.

        Bound at engine/gateway/bind_transforms.cc:387."""
    @staticmethod
    def skewness() -> UnaryReducer:
        """A reducer to the skewness of the values.

        Bound at engine/gateway/bind_transforms.cc:337."""
    @staticmethod
    def standardDeviation() -> UnaryReducer:
        """A reducer to the standard deviation of the values.

        Bound at engine/gateway/bind_transforms.cc:335."""
    @staticmethod
    def sum() -> UnaryReducer:
        """A reducer to the sum of the values.

        Bound at engine/gateway/bind_transforms.cc:326."""

class MathTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:104.
    Registered as com.qelmar.dovrane.time_series.transforms.transformers.math.MathTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @overload
    @staticmethod
    def awgn() -> Transform:
        """A transform adding white Gaussian noise of the given mean and deviation.

        Bound at engine/gateway/bind_transforms.cc:139."""
    @overload
    @staticmethod
    def awgn(mean: Any, standardDeviation: Any) -> Transform:
        """A transform adding white Gaussian noise of the given mean and deviation.

        Bound at engine/gateway/bind_transforms.cc:139."""
    @staticmethod
    def detectAnomalies(model: Any, confidence: Any, updateModel: Any) -> Transform:
        """A transform keeping the observations outside the model's forecast interval.

        Bound at engine/gateway/bind_transforms.cc:115."""
    @staticmethod
    def detectAnomaliesWithInfo(model: Any, confidence: Any, updateModel: Any) -> Transform:
        """A transform marking each observation inside or outside the model's forecast interval.

        Bound at engine/gateway/bind_transforms.cc:126."""
    @staticmethod
    def difference() -> Transform:
        """A transform to the differences of consecutive values.

        Bound at engine/gateway/bind_transforms.cc:113."""
    @staticmethod
    def discreteCosine() -> Transform:
        """A transform to the discrete cosine transform.

        Bound at engine/gateway/bind_transforms.cc:173."""
    @staticmethod
    def ema(window: Any) -> Transform:
        """A transform to the exponential moving average over `window` values.

        Bound at engine/gateway/bind_transforms.cc:169."""
    @staticmethod
    def fitRegression(period: Any) -> Transform:
        """A transform to the fitted seasonal regression of period `period`.

        Bound at engine/gateway/bind_transforms.cc:175."""
    @overload
    @staticmethod
    def minMaxScaler() -> Transform:
        """A transform scaling the values into [min, max] (default [0, 1]).

        Bound at engine/gateway/bind_transforms.cc:180."""
    @overload
    @staticmethod
    def minMaxScaler(min: Any, max: Any) -> Transform:
        """A transform scaling the values into [min, max] (default [0, 1]).

        Bound at engine/gateway/bind_transforms.cc:180."""
    @overload
    @staticmethod
    def mwgn() -> Transform:
        """A transform multiplying by white Gaussian noise of the given deviation.

        Bound at engine/gateway/bind_transforms.cc:150."""
    @overload
    @staticmethod
    def mwgn(standardDeviation: Any) -> Transform:
        """A transform multiplying by white Gaussian noise of the given deviation.

        Bound at engine/gateway/bind_transforms.cc:150."""
    @staticmethod
    def paa(numBuckets: Any) -> Transform:
        """A transform to the piecewise aggregate approximation over `numBuckets` buckets.

        Bound at engine/gateway/bind_transforms.cc:156."""
    @staticmethod
    def sax(min: Any, max: Any, numBins: Any) -> Transform:
        """A transform to the symbolic aggregate approximation over `numBins` bins between `min` and `max`.

        Bound at engine/gateway/bind_transforms.cc:161."""
    @overload
    @staticmethod
    def zscore() -> Transform:
        """A transform to z-scores, by the given mean and deviation or the series' own.

        Bound at engine/gateway/bind_transforms.cc:105."""
    @overload
    @staticmethod
    def zscore(mean: Any, standardDeviation: Any) -> Transform:
        """A transform to z-scores, by the given mean and deviation or the series' own.

        Bound at engine/gateway/bind_transforms.cc:105."""

class MatrixProfilePythonConnector(object):
    """Bound at engine/gateway/bind_matrix_profile.cc:117.
    Registered as com.qelmar.dovrane.time_series.ml.matrix_profile.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def discords(timeSeries: Any, mp: Any, exclusionZone: Any, k: Any) -> JavaList:
        """The `k` observations of the largest profile distances, `exclusionZone` apart.

        Bound at engine/gateway/bind_matrix_profile.cc:159."""
    @staticmethod
    def fluss(index: Any, m: Any) -> JavaList:
        """The corrected arc curve of a profile index over windows of `m`.

        Bound at engine/gateway/bind_matrix_profile.cc:118."""
    @staticmethod
    def motifs(timeSeries: Any, mp: Any, index: Any, maxMotifs: Any, radius: Any, nNeighbors: Any, exclusionZone: Any) -> Pair:
        """The motifs of the series: the groups of each profile minimum's neighbours, and their distances.

        Bound at engine/gateway/bind_matrix_profile.cc:130."""

class MatrixProfiles(object):
    """Bound at engine/gateway/bind_matrix_profile.cc:85.
    Registered as com.qelmar.dovrane.time_series.ml.matrix_profile.MatrixProfiles."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def scrimpPlusPlus(timeSeries: Any, m: Any, relativeStep: Any, runtime: Any) -> Pair:
        """The matrix profile by SCRIMP++, refined for `runtime` seconds.

        Bound at engine/gateway/bind_matrix_profile.cc:103."""
    @overload
    @staticmethod
    def stamp(timeSeries: Any, m: Any, sampling: Any) -> Pair:
        """The matrix profile by STAMP over a random `sampling` share of the subsequences.

        Bound at engine/gateway/bind_matrix_profile.cc:86."""
    @overload
    @staticmethod
    def stamp(timeSeries: Any, m: Any, seed: Any, sampling: Any, threads: Any) -> Pair:
        """The matrix profile by STAMP over a random `sampling` share of the subsequences.

        Bound at engine/gateway/bind_matrix_profile.cc:86."""
    @staticmethod
    def stomp(timeSeries: Any, m: Any) -> Pair:
        """The matrix profile by STOMP, exact.

        Bound at engine/gateway/bind_matrix_profile.cc:96."""

class MultiTimeSeries(EngineObject):
    """Bound at engine/gateway/bind_multiseries.cc:115.
    Registered as com.qelmar.dovrane.time_series.core.timeseries.MultiTimeSeries."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def cache(self) -> None:
        """Reads every series once now, so later calls reuse their observations.

        Bound at engine/gateway/bind_multiseries.cc:139."""
    @staticmethod
    def fromMap(map: Any) -> MultiTimeSeries:
        """A multi-series of the series of a JavaMap, by key.

        Bound at engine/gateway/bind_multiseries.cc:116."""
    def get(self, key: Any) -> Any:
        """The series of `key`, or None.

        Bound at engine/gateway/bind_multiseries.cc:133."""
    def keys(self) -> JavaList:
        """The keys, in order.

        Bound at engine/gateway/bind_multiseries.cc:125."""
    @staticmethod
    def readObjectFile(path: Any) -> MultiTimeSeries:
        """The multi-series read from the object file at `path`.

        Bound at engine/gateway/bind_multiseries.cc:118."""
    def reduce(self, reducer: UnaryReducer) -> JavaMap:
        """A JavaMap of the value `reducer` makes of each series, by key.

        Bound at engine/gateway/bind_multiseries.cc:146."""
    def toStream(self) -> Any:
        """A keyed stream of the observations.

        Bound at engine/gateway/bind_multiseries.cc:159."""
    def writer(self) -> MultiTimeSeriesWriter:
        """A writer of the multi-series.

        Bound at engine/gateway/bind_multiseries.cc:144."""

class MultiTimeSeriesWriter(EngineObject):
    """Bound at engine/gateway/bind_multiseries.cc:85."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def encodeKey(self, function: Any) -> MultiTimeSeriesWriter:
        """This writer, its keys written as text by `function`.

        Bound at engine/gateway/bind_multiseries.cc:92."""
    def encodeValue(self, function: Any) -> MultiTimeSeriesWriter:
        """This writer, its values written as text by `function`.

        Bound at engine/gateway/bind_multiseries.cc:86."""
    def objectFile(self, path: Any) -> None:
        """Writes the multi-series to the object file at `path`.

        Bound at engine/gateway/bind_multiseries.cc:102."""
    def option(self, key: Any, value: Any) -> MultiTimeSeriesWriter:
        """This writer, with the option `key` set to `value`.

        Bound at engine/gateway/bind_multiseries.cc:97."""
    def save(self, format: Any) -> None:
        """Hands the series, the encoders and the options to a write format, once.

        Bound at engine/gateway/bind_multiseries.cc:109."""

class Observation(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:69.
    Registered as com.qelmar.dovrane.time_series.core.utils.Observation."""
    def __eq__(self, other: Any) -> bool:
        """Whether `other` is an equal value of this class.

        Bound at engine/gateway/bind_collections.cc:78."""
    def __hash__(self) -> int:
        """The hash of this value, equal for equal values.

        Bound at engine/gateway/bind_collections.cc:78."""
    def __init__(self, tick: Any, value: Any) -> None:
        """An observation of `value` at `tick`.

        Bound at engine/gateway/bind_collections.cc:70."""
    def __repr__(self) -> str:
        """The observation, as text.

        Bound at engine/gateway/bind_collections.cc:80."""
    def equals(self, other: Any) -> bool:
        """Whether `other` is an equal value of this class.

        Bound at engine/gateway/bind_collections.cc:78."""
    def getTimeTick(self) -> int:
        """The tick of the observation.

        Bound at engine/gateway/bind_collections.cc:75."""
    def getValue(self) -> Any:
        """The value of the observation.

        Bound at engine/gateway/bind_collections.cc:76."""
    def toString(self) -> str:
        """The observation, as text.

        Bound at engine/gateway/bind_collections.cc:79."""

class ObservationCollection(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:119.
    Registered as com.qelmar.dovrane.time_series.core.utils.Maravell."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __len__(self) -> int:
        """The number of observations.

        Bound at engine/gateway/bind_collections.cc:171."""
    def __repr__(self) -> str:
        """The observations, as text.

        Bound at engine/gateway/bind_collections.cc:173."""
    def __str__(self) -> str:
        """The observations, as text.

        Bound at engine/gateway/bind_collections.cc:172."""
    def ceiling(self, tick: Any) -> Any:
        """The observation at `tick` or the first after it, or None.

        Bound at engine/gateway/bind_collections.cc:131."""
    def contains(self, tick: Any) -> bool:
        """Whether an observation sits at `tick`.

        Bound at engine/gateway/bind_collections.cc:127."""
    def equals(self, other: Any) -> bool:
        """Whether `other` is a collection of equal observations.

        Bound at engine/gateway/bind_collections.cc:162."""
    def first(self) -> Any:
        """The first observation, or None.

        Bound at engine/gateway/bind_collections.cc:139."""
    def floor(self, tick: Any) -> Any:
        """The observation at `tick` or the last before it, or None.

        Bound at engine/gateway/bind_collections.cc:133."""
    def getTRS(self) -> Any:
        """The time reference of the collection, or None.

        Bound at engine/gateway/bind_collections.cc:146."""
    def heldBytes(self) -> int:
        """The bytes the collection holds.

        Bound at engine/gateway/bind_collections.cc:168."""
    def higher(self, tick: Any) -> Any:
        """The first observation after `tick`, or None.

        Bound at engine/gateway/bind_collections.cc:135."""
    def isEmpty(self) -> bool:
        """Whether the collection holds no observation.

        Bound at engine/gateway/bind_collections.cc:144."""
    def iterator(self) -> ObservationIterator:
        """An iterator over the observations, in tick order.

        Bound at engine/gateway/bind_collections.cc:160."""
    def last(self) -> Any:
        """The last observation, or None.

        Bound at engine/gateway/bind_collections.cc:141."""
    def lower(self, tick: Any) -> Any:
        """The last observation before `tick`, or None.

        Bound at engine/gateway/bind_collections.cc:137."""
    def size(self) -> int:
        """The number of observations.

        Bound at engine/gateway/bind_collections.cc:143."""
    def toArrays(self) -> tuple:
        """The ticks and the values, as a pair of arrays.

        Bound at engine/gateway/bind_collections.cc:170."""
    def toString(self) -> str:
        """The observations, as text.

        Bound at engine/gateway/bind_collections.cc:167."""
    @overload
    def toTimeSeriesStream(self) -> Any:
        """A series over this collection, read in `trs` when given.

        Bound at engine/gateway/bind_collections.cc:151."""
    @overload
    def toTimeSeriesStream(self, trs: Any) -> Any:
        """A series over this collection, read in `trs` when given.

        Bound at engine/gateway/bind_collections.cc:151."""

class ObservationCollectionBuilder(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:177.
    Registered as com.qelmar.dovrane.time_series.core.utils.ObservationCollectionBuilder."""
    def __init__(self) -> None:
        """An empty builder of an observation collection.

        Bound at engine/gateway/bind_collections.cc:178."""
    @overload
    def add(self, observation: Any) -> None:
        """Adds an observation, or `value` at `tick`.

        Bound at engine/gateway/bind_collections.cc:180."""
    @overload
    def add(self, tick: Any, value: Any) -> None:
        """Adds an observation, or `value` at `tick`.

        Bound at engine/gateway/bind_collections.cc:180."""
    def result(self) -> ObservationCollection:
        """The collection of the observations added, sorted by tick.

        Bound at engine/gateway/bind_collections.cc:190."""

class ObservationFields(object):
    """The fields of an Observation: _tsc, _time_tick, _value and _j_obs."""
    def __reduce__(self, *args: Any, **kwargs: Any) -> Any:
        """__reduce__(...)"""
    _j_obs: Any
    _time_tick: Any
    _tsc: Any
    _value: Any

class ObservationIterator(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:114."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def hasNext(self) -> bool:
        """Whether another observation follows.

        Bound at engine/gateway/bind_collections.cc:115."""
    def next(self) -> Observation:
        """The next observation.

        Bound at engine/gateway/bind_collections.cc:116."""

class Optional(EngineObject):
    """Bound at engine/gateway/bind_streams.cc:107."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def get(self) -> Any:
        """The value present.

        Bound at engine/gateway/bind_streams.cc:109."""
    def isPresent(self) -> bool:
        """Whether a value is present.

        Bound at engine/gateway/bind_streams.cc:108."""

class Orvanthes(object):
    """Bound at engine/gateway/bind_mining.cc:188.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.functions.Orvanthes."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def seq() -> SequenceMatcher:
        """A matcher of the pattern as a contiguous run.

        Bound at engine/gateway/bind_mining.cc:189."""
    @staticmethod
    def sublist(threshold: Any) -> SequenceMatcher:
        """A matcher of the pattern as a sublist, each item set matched at `threshold`.

        Bound at engine/gateway/bind_mining.cc:191."""
    @staticmethod
    def subseq(threshold: Any, thresholdKind: MatcherThreshold) -> SequenceMatcher:
        """A matcher of the pattern as a subsequence, each item set matched at `threshold` of kind `thresholdKind`.

        Bound at engine/gateway/bind_mining.cc:199."""

class Pair(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:199.
    Registered as com.qelmar.dovrane.time_series.core.utils.Pair."""
    def __eq__(self, other: Any) -> bool:
        """Whether `other` is an equal value of this class.

        Bound at engine/gateway/bind_collections.cc:206."""
    def __hash__(self) -> int:
        """The hash of this value, equal for equal values.

        Bound at engine/gateway/bind_collections.cc:206."""
    def __init__(self, left: Any, right: Any) -> None:
        """A pair of `left` and `right`.

        Bound at engine/gateway/bind_collections.cc:200."""
    def __repr__(self) -> str:
        """The pair, as text.

        Bound at engine/gateway/bind_collections.cc:208."""
    def equals(self, other: Any) -> bool:
        """Whether `other` is an equal value of this class.

        Bound at engine/gateway/bind_collections.cc:206."""
    def left(self) -> Any:
        """The left value.

        Bound at engine/gateway/bind_collections.cc:204."""
    def right(self) -> Any:
        """The right value.

        Bound at engine/gateway/bind_collections.cc:205."""
    def toString(self) -> str:
        """The pair, as text.

        Bound at engine/gateway/bind_collections.cc:207."""

class Pellamor(object):
    """Bound at engine/gateway/bind_curation.cc:312.
    Registered as com.qelmar.dovrane.time_series.ml.data_curation.Pellamor."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def getThreads() -> int:
        """The threads of this thread's curation calls (0: one per hardware thread).

        Bound at engine/gateway/bind_curation.cc:347."""
    @overload
    @staticmethod
    def preparePythonToString(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any) -> Any:
        """The JSON answer of labelled windows; both shares at -1.0 ask for the prediction windows.

        Bound at engine/gateway/bind_curation.cc:313."""
    @overload
    @staticmethod
    def preparePythonToString(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, featureStart: Any, featureEnd: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any) -> Any:
        """The JSON answer of labelled windows; both shares at -1.0 ask for the prediction windows.

        Bound at engine/gateway/bind_curation.cc:313."""
    @overload
    @staticmethod
    def preparePythonToString(data: MultiTimeSeries, labels: Any, anchor: Any, leftDelta: Any, rightDelta: Any, labelStart: Any, labelEnd: Any, featureStart: Any, featureEnd: Any, positivePercent: Any, negativePercent: Any, withReplacement: Any) -> Any:
        """The JSON answer of labelled windows; both shares at -1.0 ask for the prediction windows.

        Bound at engine/gateway/bind_curation.cc:313."""
    @staticmethod
    def setThreads(threads: Any) -> None:
        """Sets the threads of this thread's curation calls (None or 0: one per hardware thread).

        Bound at engine/gateway/bind_curation.cc:339."""

class PythonConnector(object):
    """Bound at engine/gateway/bind_series.cc:387.
    Registered as com.qelmar.dovrane.time_series.core.utils.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def readDataFrameColumns(json: Any, timeColumn: Any, valueColumns: Any, trs: Any, columns: Any) -> TimeSeries:
        """A series read from arrays of a data frame's columns, and JSON text for the others.

        Bound at engine/gateway/bind_series.cc:392."""
    @staticmethod
    def readDataFrameJsonString(json: Any, timeColumn: Any, valueColumns: Any, trs: Any) -> TimeSeries:
        """A series read from the JSON text of a data frame.

        Bound at engine/gateway/bind_series.cc:388."""

class PythonListMatcher(object):
    """Bound at engine/gateway/bind_mining.cc:209.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.functions.PythonListMatcher."""
    def __init__(self, matcher: SequenceMatcher, observations: ObservationCollection) -> None:
        """A matcher of `matcher` over the observations of `observations`.

        Bound at engine/gateway/bind_mining.cc:127."""
    def matches(self, pattern: ItemSetSequence) -> ObservationCollection:
        """Whether the item-set sequence `pattern` matches the observations.

        Bound at engine/gateway/bind_mining.cc:135."""

class PythonMathTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:192.
    Registered as com.qelmar.dovrane.time_series.transforms.transformers.math.PythonMathTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def decompose(samplesPerSeason: Any, multiplicative: Any) -> Transform:
        """A transform to the seasonal decomposition, `samplesPerSeason` long.

        Bound at engine/gateway/bind_transforms.cc:193."""

class PythonSingletonMatcher(object):
    """Bound at engine/gateway/bind_mining.cc:210.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.functions.PythonSingletonMatcher."""
    def __init__(self, matcher: SequenceMatcher, observations: ObservationCollection) -> None:
        """A matcher of `matcher` over the observations of `observations`.

        Bound at engine/gateway/bind_mining.cc:127."""
    def matches(self, pattern: ItemSetSequence) -> ObservationCollection:
        """Whether the item-set sequence `pattern` matches the observations.

        Bound at engine/gateway/bind_mining.cc:135."""

class QuevoTimeSeries(object):
    """Bound at engine/gateway/bind_series.cc:408.
    Registered as com.qelmar.dovrane.time_series.quevo.timeseries.QuevoTimeSeries."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @overload
    @staticmethod
    def quevo(host: Any, queue: Any, cacheSize: Any) -> TimeSeries:
        """A series of the messages of a Quevo queue.

        Bound at engine/gateway/bind_series.cc:409."""
    @overload
    @staticmethod
    def quevo(host: Any, queue: Any, cacheSize: Any, timestampFunction: Any) -> TimeSeries:
        """A series of the messages of a Quevo queue.

        Bound at engine/gateway/bind_series.cc:409."""

class RivoletFactory(object):
    """Bound at engine/gateway/bind_streams.cc:357.
    Registered as com.qelmar.dovrane.time_series.streaming.timeseries.Rivolet."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @overload
    @staticmethod
    def reader(reader: Any) -> Stream:
        """A stream of one series read through a pull reader.

        Bound at engine/gateway/bind_streams.cc:358."""
    @overload
    @staticmethod
    def reader(reader: Any, trs: Any) -> Stream:
        """A stream of one series read through a pull reader.

        Bound at engine/gateway/bind_streams.cc:358."""

class Runtime(object):
    """Bound at engine/gateway/bind_streams.cc:336.
    Registered as java.lang.Runtime."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def availableProcessors(self) -> int:
        """The number of hardware threads, at least 1.

        Bound at engine/gateway/bind_streams.cc:339."""
    @staticmethod
    def getRuntime() -> Runtime:
        """The runtime of the process.

        Bound at engine/gateway/bind_streams.cc:337."""

class SeasonSelector(object):
    """Bound at engine/gateway/bind_forecasting.cc:285.
    Registered as com.qelmar.dovrane.time_series.forecasting.season.SeasonSelector."""
    def __init__(self, subSeasonPercentDelta: Any, maxSeasonLength: Any) -> None:
        """A season selector, sub-seasons within `subSeasonPercentDelta`, seasons at most `maxSeasonLength` long (None: unbounded).

        Bound at engine/gateway/bind_forecasting.cc:286."""
    def getMultiSeasonLength(self, numSeasons: Any, values: DoubleArray) -> JavaList:
        """The `numSeasons` strongest season lengths of the values.

        Bound at engine/gateway/bind_forecasting.cc:302."""
    def getSeasonLength(self, values: DoubleArray) -> int:
        """The season length of the values.

        Bound at engine/gateway/bind_forecasting.cc:296."""

class SegmentationTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:206.
    Registered as com.qelmar.dovrane.time_series.transforms.transformers.segmentation.SegmentationTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def cusum(threshold: Any) -> Transform:
        """A segmentation where the cumulative sum passes `threshold`.

        Bound at engine/gateway/bind_transforms.cc:237."""
    @staticmethod
    def dynamicThreshold(alpha: Any, factor: Any, threshold: Any) -> Transform:
        """A segmentation where values leave a moving band of `factor` deviations.

        Bound at engine/gateway/bind_transforms.cc:212."""
    @staticmethod
    def regression(maxError: Any, skip: Any, useRelative: Any) -> Transform:
        """A segmentation into pieces a regression fits within `maxError`.

        Bound at engine/gateway/bind_transforms.cc:221."""
    @staticmethod
    def staticThreshold(threshold: Any) -> Transform:
        """A segmentation where values cross `threshold`.

        Bound at engine/gateway/bind_transforms.cc:207."""
    @staticmethod
    def statisticalChangePoint(minSegmentSize: Any, threshold: Any) -> Transform:
        """A segmentation at statistical change points.

        Bound at engine/gateway/bind_transforms.cc:229."""

class SequenceMatcher(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:183."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The matcher, as text.

        Bound at engine/gateway/bind_mining.cc:185."""
    def toString(self) -> str:
        """The matcher, as text.

        Bound at engine/gateway/bind_mining.cc:184."""

class SequenceMining(object):
    """Bound at engine/gateway/bind_mining.cc:425.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.SequenceMining."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def discriminatory(left: MultiTimeSeries, right: MultiTimeSeries, minSupport: Any, maxLength: Any, minLift: Any) -> BexmoraModel:
        """The model of the sequences more frequent in `left` than in `right`.

        Bound at engine/gateway/bind_mining.cc:437."""
    @staticmethod
    def frequent(multiSeries: MultiTimeSeries, minSupport: Any, maxLength: Any) -> CrebbolinModel:
        """The model of the sequences frequent in `multiSeries`.

        Bound at engine/gateway/bind_mining.cc:426."""
    @staticmethod
    def getThreads() -> int:
        """The threads of this thread's sequence mining calls (0: one per hardware thread).

        Bound at engine/gateway/bind_mining.cc:471."""
    @staticmethod
    def multiSeries(sequences: Any) -> MultiTimeSeries:
        """A multi-series of sequences, from a mapping of key to series.

        Bound at engine/gateway/bind_mining.cc:451."""
    @staticmethod
    def setThreads(threads: Any) -> None:
        """Sets the threads of this thread's sequence mining calls (None or 0: one per hardware thread).

        Bound at engine/gateway/bind_mining.cc:463."""

class StatReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:277.
    Registered as com.qelmar.dovrane.time_series.transforms.reducers.stats.StatReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @overload
    @staticmethod
    def adf(pValueThreshold: Any) -> UnaryReducer:
        """A reducer to the augmented Dickey-Fuller test.

        Bound at engine/gateway/bind_transforms.cc:278."""
    @overload
    @staticmethod
    def adf(lag: Any, pValueThreshold: Any) -> UnaryReducer:
        """A reducer to the augmented Dickey-Fuller test.

        Bound at engine/gateway/bind_transforms.cc:278."""
    @staticmethod
    def granger(lag: Any) -> BinaryReducer:
        """A binary reducer to the Granger-causality test.

        Bound at engine/gateway/bind_transforms.cc:285."""

class StatTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:246.
    Registered as com.qelmar.dovrane.time_series.transforms.transformers.stats.StatTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def augmentedDickeyFuller(window: Any, step: Any, lag: Any, pValueThreshold: Any) -> Transform:
        """A transform to the augmented Dickey-Fuller test over sliding windows.

        Bound at engine/gateway/bind_transforms.cc:247."""
    @staticmethod
    def grangerCausality(window: Any, step: Any, lag: Any) -> Transform:
        """A binary transform to the Granger-causality test over sliding windows.

        Bound at engine/gateway/bind_transforms.cc:257."""
    @staticmethod
    def ljungBox(window: Any, step: Any, lags: Any, period: Any) -> Transform:
        """A transform to the Ljung-Box test over sliding windows.

        Bound at engine/gateway/bind_transforms.cc:265."""

class Statistics(EngineObject):
    """Bound at engine/gateway/bind_series.cc:489.
    Registered as com.qelmar.dovrane.time_series.core.utils.Statistics."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The statistics, as text.

        Bound at engine/gateway/bind_series.cc:509."""
    def count(self) -> int:
        """The number of observations.

        Bound at engine/gateway/bind_series.cc:500."""
    def first(self) -> Any:
        """The first observation, or None.

        Bound at engine/gateway/bind_series.cc:496."""
    def frequency(self) -> int:
        """How often the most frequent value occurs.

        Bound at engine/gateway/bind_series.cc:494."""
    def last(self) -> Any:
        """The last observation, or None.

        Bound at engine/gateway/bind_series.cc:498."""
    def maxInterArrivalTime(self) -> int:
        """The longest gap between ticks, or -1 for none.

        Bound at engine/gateway/bind_series.cc:504."""
    def meanInterArrivalTime(self) -> float:
        """The mean gap between ticks.

        Bound at engine/gateway/bind_series.cc:506."""
    def minInterArrivalTime(self) -> int:
        """The shortest gap between ticks, or -1 for none.

        Bound at engine/gateway/bind_series.cc:502."""
    def toString(self) -> str:
        """The statistics, as text.

        Bound at engine/gateway/bind_series.cc:508."""
    def top(self) -> Any:
        """The most frequent value.

        Bound at engine/gateway/bind_series.cc:490."""
    def unique(self) -> int:
        """The number of distinct values.

        Bound at engine/gateway/bind_series.cc:492."""

class Stream(EngineObject):
    """Bound at engine/gateway/bind_streams.cc:122."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def addSink(self, sink: Any) -> Stream:
        """This stream, each element also sent to `sink`.

        Bound at engine/gateway/bind_streams.cc:141."""
    def fillna(self, interpolator: Any, nullValue: Any) -> Stream:
        """The stream with each missing value filled by `interpolator`.

        Bound at engine/gateway/bind_streams.cc:184."""
    def filter(self, predicate: Any) -> Stream:
        """The stream of the elements `predicate` keeps.

        Bound at engine/gateway/bind_streams.cc:172."""
    def flatMap(self, function: Any) -> Stream:
        """The stream of the elements `function` makes of each element, in order.

        Bound at engine/gateway/bind_streams.cc:177."""
    def fullJoin(self, rightStream: Any, joinFunction: Any, leftInterpolator: Any, rightInterpolator: Any) -> Stream:
        """The stream of `joinFunction` over the ticks either stream holds, each side filled.

        Bound at engine/gateway/bind_streams.cc:256."""
    def getTRS(self) -> Any:
        """The time reference of the stream, or None.

        Bound at engine/gateway/bind_streams.cc:295."""
    def innerJoin(self, rightStream: Any, joinFunction: Any) -> Stream:
        """The stream of `joinFunction` over the ticks both streams hold.

        Bound at engine/gateway/bind_streams.cc:224."""
    def intervalJoin(self, rightStream: Any, predicate: Any, leftDelta: Any, rightDelta: Any) -> Stream:
        """The stream joining each observation to the right ones within the deltas that `predicate` keeps.

        Bound at engine/gateway/bind_streams.cc:263."""
    def iterator(self) -> StreamIterator:
        """A blocking iterator over the elements.

        Bound at engine/gateway/bind_streams.cc:139."""
    def leftJoin(self, rightStream: Any, joinFunction: Any, rightInterpolator: Any) -> Stream:
        """The stream of `joinFunction` over this stream's ticks, the right filled by `rightInterpolator`.

        Bound at engine/gateway/bind_streams.cc:230."""
    def leftOuterJoin(self, rightStream: Any, joinFunction: Any, rightInterpolator: Any) -> Stream:
        """The stream of `joinFunction` over the ticks only this stream holds.

        Bound at engine/gateway/bind_streams.cc:244."""
    def map(self, function: Any) -> Stream:
        """The stream of `function` applied to each element.

        Bound at engine/gateway/bind_streams.cc:158."""
    def mapWithKey(self, function: Any) -> Stream:
        """The keyed stream of `function` applied to each key and element.

        Bound at engine/gateway/bind_streams.cc:163."""
    def partition(self, numPartitions: Any, pollingIntervalMs: Any) -> Stream:
        """The keyed stream split into `numPartitions` streams, polled every `pollingIntervalMs`.

        Bound at engine/gateway/bind_streams.cc:284."""
    def peek(self) -> Optional:
        """The element that `poll` would give next, left in place.

        Bound at engine/gateway/bind_streams.cc:134."""
    @overload
    def poll(self) -> Any:
        """The next element, waiting at most `intervalMs` milliseconds between checks.

        Bound at engine/gateway/bind_streams.cc:128."""
    @overload
    def poll(self, intervalMs: Any) -> Any:
        """The next element, waiting at most `intervalMs` milliseconds between checks.

        Bound at engine/gateway/bind_streams.cc:128."""
    def resample(self, period: Any, interpolator: Any) -> Stream:
        """The stream resampled every `period` ticks, gaps filled by `interpolator`.

        Bound at engine/gateway/bind_streams.cc:192."""
    def rightJoin(self, rightStream: Any, joinFunction: Any, leftInterpolator: Any) -> Stream:
        """The stream of `joinFunction` over the right stream's ticks, this one filled by `leftInterpolator`.

        Bound at engine/gateway/bind_streams.cc:237."""
    def rightOuterJoin(self, rightStream: Any, joinFunction: Any, leftInterpolator: Any) -> Stream:
        """The stream of `joinFunction` over the ticks only the right stream holds.

        Bound at engine/gateway/bind_streams.cc:250."""
    def run(self) -> None:
        """Runs the stream to its end.

        Bound at engine/gateway/bind_streams.cc:123."""
    def segment(self, window: Any, step: Any) -> Stream:
        """The stream of segments of `window` observations, `step` apart.

        Bound at engine/gateway/bind_streams.cc:200."""
    def segmentByAnchor(self, predicate: Any, leftDelta: Any, rightDelta: Any) -> Stream:
        """The stream of segments around each observation `predicate` keeps.

        Bound at engine/gateway/bind_streams.cc:216."""
    def segmentByTime(self, window: Any, step: Any) -> Stream:
        """The stream of segments `window` ticks long, `step` ticks apart.

        Bound at engine/gateway/bind_streams.cc:208."""
    def segmentSeriesByAnchor(self, predicate: Any, leftDelta: Any, rightDelta: Any) -> Stream:
        """The stream of segments around each observation `predicate` keeps.

        Bound at engine/gateway/bind_streams.cc:220."""
    def segmentSeriesByTime(self, window: Any, step: Any) -> Stream:
        """The stream of segments `window` ticks long, `step` ticks apart.

        Bound at engine/gateway/bind_streams.cc:212."""
    def toObservationStream(self) -> Stream:
        """The stream of the observations of a stream of one series.

        Bound at engine/gateway/bind_streams.cc:147."""
    def toSarrowin(self) -> Stream:
        """The keyed stream of observations of a keyed stream.

        Bound at engine/gateway/bind_streams.cc:153."""
    def withTRS(self, trs: Any) -> Stream:
        """This stream read in another time reference.

        Bound at engine/gateway/bind_streams.cc:279."""

class StreamEmitter(EngineObject):
    """Bound at engine/gateway/bind_streams.cc:112."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def emit(self, element: Any) -> None:
        """Sends `element` down the stream.

        Bound at engine/gateway/bind_streams.cc:113."""
    def end(self) -> None:
        """Ends the stream.

        Bound at engine/gateway/bind_streams.cc:115."""

class StreamIterator(object):
    """Bound at engine/gateway/bind_streams.cc:117."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def next(self) -> Any:
        """The next element, waiting for it.

        Bound at engine/gateway/bind_streams.cc:118."""

class TRS(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:249.
    Registered as com.qelmar.dovrane.time_series.core.utils.TRS."""
    def __eq__(self, other: Any) -> bool:
        """Whether `other` is an equal value of this class.

        Bound at engine/gateway/bind_collections.cc:259."""
    def __hash__(self) -> int:
        """The hash of this value, equal for equal values.

        Bound at engine/gateway/bind_collections.cc:259."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The time reference, as text.

        Bound at engine/gateway/bind_collections.cc:261."""
    def equals(self, other: Any) -> bool:
        """Whether `other` is an equal value of this class.

        Bound at engine/gateway/bind_collections.cc:259."""
    def getGranularityMillis(self) -> int:
        """The length of a tick, in milliseconds.

        Bound at engine/gateway/bind_collections.cc:255."""
    def getStartMicros(self) -> int:
        """The instant of tick 0, in microseconds since the epoch.

        Bound at engine/gateway/bind_collections.cc:257."""
    @staticmethod
    def of(granularity: Duration, startTime: ZonedDateTime) -> TRS:
        """A time reference of ticks `granularity` long from `startTime`.

        Bound at engine/gateway/bind_collections.cc:250."""
    def toString(self) -> str:
        """The time reference, as text.

        Bound at engine/gateway/bind_collections.cc:260."""

class TimeSeries(EngineObject):
    """Bound at engine/gateway/bind_series.cc:242.
    Registered as com.qelmar.dovrane.time_series.core.timeseries.TimeSeries."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __len__(self) -> int:
        """The number of observations.

        Bound at engine/gateway/bind_series.cc:382."""
    def cache(self) -> None:
        """Reads the series once now, so later calls reuse its observations.

        Bound at engine/gateway/bind_series.cc:278."""
    def collect(self) -> ObservationCollection:
        """The observations of the series, read once.

        Bound at engine/gateway/bind_series.cc:277."""
    def describe(self) -> Statistics:
        """The descriptive statistics of the values and their arrival times.

        Bound at engine/gateway/bind_series.cc:358."""
    def fillna(self, interpolator: Any, nullValue: Any) -> TimeSeries:
        """The series with each missing value filled by `interpolator`.

        Bound at engine/gateway/bind_series.cc:307."""
    def filter(self, predicate: Any) -> TimeSeries:
        """The series of the observations whose values `predicate` keeps.

        Bound at engine/gateway/bind_series.cc:299."""
    @staticmethod
    def fromNumbers(values: Any, trs: Any) -> Any:
        """A series of a list, tuple or one-dimensional array of numbers, at positions 0..n-1.

        Bound at engine/gateway/bind_series.cc:272."""
    @overload
    @staticmethod
    def fromObservations(observations: Any) -> TimeSeries:
        """A series over the observations of a collection (or an empty one for None).

        Bound at engine/gateway/bind_series.cc:243."""
    @overload
    @staticmethod
    def fromObservations(observations: Any, trs: Any) -> TimeSeries:
        """A series over the observations of a collection (or an empty one for None).

        Bound at engine/gateway/bind_series.cc:243."""
    def getTRS(self) -> Any:
        """The time reference of the series, or None.

        Bound at engine/gateway/bind_series.cc:282."""
    @overload
    @staticmethod
    def list(values: Any) -> TimeSeries:
        """A series of the values of a list, at positions or at the ticks a function gives.

        Bound at engine/gateway/bind_series.cc:261."""
    @overload
    @staticmethod
    def list(values: Any, tickFunctionOrTrs: Any) -> TimeSeries:
        """A series of the values of a list, at positions or at the ticks a function gives.

        Bound at engine/gateway/bind_series.cc:261."""
    @overload
    @staticmethod
    def list(values: Any, tickFunction: Any, trs: Any) -> TimeSeries:
        """A series of the values of a list, at positions or at the ticks a function gives.

        Bound at engine/gateway/bind_series.cc:261."""
    def map(self, function: Any) -> TimeSeries:
        """The series of `function` applied to each value.

        Bound at engine/gateway/bind_series.cc:293."""
    @overload
    @staticmethod
    def reader(reader: Any) -> TimeSeries:
        """A series read through a time-series reader.

        Bound at engine/gateway/bind_series.cc:254."""
    @overload
    @staticmethod
    def reader(reader: Any, trs: Any) -> TimeSeries:
        """A series read through a time-series reader.

        Bound at engine/gateway/bind_series.cc:254."""
    @overload
    def reduce(self, reducer: Any) -> Any:
        """The value a reducer makes of this series (and another one).

        Bound at engine/gateway/bind_series.cc:316."""
    @overload
    def reduce(self, other: Any, reducer: Any) -> Any:
        """The value a reducer makes of this series (and another one).

        Bound at engine/gateway/bind_series.cc:316."""
    def size(self) -> int:
        """The number of observations.

        Bound at engine/gateway/bind_series.cc:280."""
    def toArrays(self) -> tuple:
        """The ticks and the values, as a pair of arrays.

        Bound at engine/gateway/bind_series.cc:373."""
    def toColumns(self) -> Pair:
        """The ticks and the values, as a pair of lists.

        Bound at engine/gateway/bind_series.cc:363."""
    def toStream(self) -> Any:
        """A stream of the observations.

        Bound at engine/gateway/bind_series.cc:380."""
    def toString(self) -> str:
        """The observations, as text.

        Bound at engine/gateway/bind_series.cc:375."""
    def transform(self, transform: Any) -> TimeSeries:
        """The series a transform (or a unary reducer over each segment) makes of this one.

        Bound at engine/gateway/bind_series.cc:342."""
    def withTRS(self, trs: Any) -> TimeSeries:
        """This series read in another time reference.

        Bound at engine/gateway/bind_series.cc:287."""

class TimeUnits(object):
    """Bound at engine/gateway/bind_forecasting.cc:165.
    Registered as com.qelmar.dovrane.time_series.forecasting.timeseries.TimeUnits."""
    Undefined: TimeUnits
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The time unit, as text.

        Bound at engine/gateway/bind_forecasting.cc:166."""

class Transform(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:47."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class UnaryReducer(EngineObject):
    """Bound at engine/gateway/bind_series.cc:513."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class ValueCounts(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:51."""
    def __contains__(self, key: Any) -> bool:
        """Whether `key` occurs.

        Bound at engine/gateway/bind_transforms.cc:94."""
    def __getitem__(self, key: Any) -> int:
        """How often `key` occurs; KeyError when it does not.

        Bound at engine/gateway/bind_transforms.cc:88."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __iter__(self) -> Any:
        """An iterator over the distinct values.

        Bound at engine/gateway/bind_transforms.cc:96."""
    def __len__(self) -> int:
        """The number of distinct values.

        Bound at engine/gateway/bind_transforms.cc:86."""
    def __repr__(self) -> str:
        """The counts, as text.

        Bound at engine/gateway/bind_transforms.cc:98."""
    def get(self, key: Any) -> Any:
        """How often `key` occurs, or None.

        Bound at engine/gateway/bind_transforms.cc:66."""
    def items(self) -> list:
        """The (value, count) pairs, in the order of keys.

        Bound at engine/gateway/bind_transforms.cc:78."""
    def keys(self) -> list:
        """The distinct values, most frequent first.

        Bound at engine/gateway/bind_transforms.cc:71."""
    def size(self) -> int:
        """The number of distinct values.

        Bound at engine/gateway/bind_transforms.cc:64."""
    def toString(self) -> str:
        """The counts, as text.

        Bound at engine/gateway/bind_transforms.cc:85."""
    def values(self) -> list:
        """How often each value occurs, in the order of keys.

        Bound at engine/gateway/bind_transforms.cc:72."""

class Vosterin(EngineObject):
    """Bound at engine/gateway/bind_forecasting.cc:171.
    Registered as com.qelmar.dovrane.time_series.forecasting.models.Vosterin."""
    def __init__(self, algorithm: Algorithm) -> None:
        """A forecasting model built by `algorithm`.

        Bound at engine/gateway/bind_forecasting.cc:172."""
    def __repr__(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_forecasting.cc:240."""
    def __str__(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_forecasting.cc:236."""
    def boundsAt(self, time: Any, confidence: Any) -> DoubleArray:
        """The lower and upper bounds of the forecast at `time`, at `confidence`.

        Bound at engine/gateway/bind_forecasting.cc:194."""
    def errorAt(self, time: Any) -> float:
        """The forecast error expected at `time`.

        Bound at engine/gateway/bind_forecasting.cc:205."""
    def forecastAt(self, time: Any) -> float:
        """The forecast at `time`.

        Bound at engine/gateway/bind_forecasting.cc:189."""
    def getAverageInterval(self) -> float:
        """The mean gap between the ticks of the updates.

        Bound at engine/gateway/bind_forecasting.cc:216."""
    def getErrorHorizonLength(self) -> int:
        """The number of steps the forecast errors are kept for.

        Bound at engine/gateway/bind_forecasting.cc:220."""
    def getInitialTimeUpdated(self) -> int:
        """The tick of the first update.

        Bound at engine/gateway/bind_forecasting.cc:224."""
    def getLastTimeUpdated(self) -> int:
        """The tick of the last update.

        Bound at engine/gateway/bind_forecasting.cc:228."""
    def isInitialized(self) -> bool:
        """Whether the model has been fitted.

        Bound at engine/gateway/bind_forecasting.cc:210."""
    def resetModel(self) -> None:
        """Forgets every update.

        Bound at engine/gateway/bind_forecasting.cc:214."""
    def toString(self) -> str:
        """The model, as text.

        Bound at engine/gateway/bind_forecasting.cc:232."""
    def updateModel(self, timeUnits: Any, time: Any, value: Any) -> None:
        """Adds the observation `value` at `time`; the update that fills the first window fits the model.

        Bound at engine/gateway/bind_forecasting.cc:177."""

class ZonedDateTime(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:234.
    Registered as java.time.ZonedDateTime."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self) -> str:
        """The date-time, as text.

        Bound at engine/gateway/bind_collections.cc:246."""
    def getEpochMicros(self) -> int:
        """The instant, in microseconds since the epoch.

        Bound at engine/gateway/bind_collections.cc:242."""
    def getOffsetSeconds(self) -> int:
        """The offset from UTC, in seconds.

        Bound at engine/gateway/bind_collections.cc:244."""
    @staticmethod
    def parse(text: Any, formatter: DateTimeFormatter) -> ZonedDateTime:
        """The date-time `text` written as `formatter` reads it.

        Bound at engine/gateway/bind_collections.cc:235."""

class _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms_duplicate:
    DuplicateReducers: type[DuplicateReducers]
    """Bound at engine/gateway/bind_transforms.cc:301."""
    DuplicateTransformers: type[DuplicateTransformers]
    """Bound at engine/gateway/bind_transforms.cc:307."""

class _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms_general:
    GeneralReducers: type[GeneralReducers]
    """Bound at engine/gateway/bind_transforms.cc:294."""

class _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms:
    duplicate: _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms_duplicate
    general: _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms_general

class _JvmPackage_com_qelmar_dovrane_time_series_core_timeseries:
    MultiTimeSeries: type[MultiTimeSeries]
    """Bound at engine/gateway/bind_multiseries.cc:115."""
    TimeSeries: type[TimeSeries]
    """Bound at engine/gateway/bind_series.cc:242."""

class _JvmPackage_com_qelmar_dovrane_time_series_core_utils:
    DescribeReducer: type[DescribeReducer]
    """Bound at engine/gateway/bind_series.cc:516."""
    Maravell: type[ObservationCollection]
    """Bound at engine/gateway/bind_collections.cc:119."""
    Observation: type[Observation]
    """Bound at engine/gateway/bind_collections.cc:69."""
    ObservationCollectionBuilder: type[ObservationCollectionBuilder]
    """Bound at engine/gateway/bind_collections.cc:177."""
    Pair: type[Pair]
    """Bound at engine/gateway/bind_collections.cc:199."""
    PythonConnector: type[PythonConnector]
    """Bound at engine/gateway/bind_series.cc:387."""
    Statistics: type[Statistics]
    """Bound at engine/gateway/bind_series.cc:489."""
    TRS: type[TRS]
    """Bound at engine/gateway/bind_collections.cc:249."""

class _JvmPackage_com_qelmar_dovrane_time_series_core:
    core_transforms: _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_core_timeseries
    utils: _JvmPackage_com_qelmar_dovrane_time_series_core_utils

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting_algorithms:
    Algorithms: type[Algorithms]
    """Bound at engine/gateway/bind_forecasting.cc:109."""

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting_models:
    Vosterin: type[Vosterin]
    """Bound at engine/gateway/bind_forecasting.cc:171."""

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting_season:
    SeasonSelector: type[SeasonSelector]
    """Bound at engine/gateway/bind_forecasting.cc:285."""

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting_timeseries:
    TimeUnits: type[TimeUnits]
    """Bound at engine/gateway/bind_forecasting.cc:165."""

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting:
    algorithms: _JvmPackage_com_qelmar_dovrane_time_series_forecasting_algorithms
    models: _JvmPackage_com_qelmar_dovrane_time_series_forecasting_models
    season: _JvmPackage_com_qelmar_dovrane_time_series_forecasting_season
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_forecasting_timeseries

class _JvmPackage_com_qelmar_dovrane_time_series_kafka_timeseries:
    KafkaTimeSeries: type[KafkaTimeSeries]
    """Bound at engine/gateway/bind_series.cc:433."""

class _JvmPackage_com_qelmar_dovrane_time_series_kafka:
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_kafka_timeseries

class _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering_k_shape_containers:
    Formadel: type[KShapeModel]
    """Bound at engine/gateway/bind_kshape.cc:143."""
    InitializationStrategies: type[InitializationStrategies]
    """Bound at engine/gateway/bind_kshape.cc:125."""

class _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering_k_shape:
    Kovalint: type[Kovalint]
    """Bound at engine/gateway/bind_kshape.cc:186."""
    containers: _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering_k_shape_containers

class _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering:
    PythonConnector: type[ClusteringPythonConnector]
    """Bound at engine/gateway/bind_kshape.cc:200."""
    k_shape: _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering_k_shape

class _JvmPackage_com_qelmar_dovrane_time_series_ml_data_curation:
    Pellamor: type[Pellamor]
    """Bound at engine/gateway/bind_curation.cc:312."""
    PythonConnector: type[CurationPythonConnector]
    """Bound at engine/gateway/bind_curation.cc:225."""

class _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining_containers:
    DiscriminatoryItemSet: type[DiscriminatoryItemSet]
    """Bound at engine/gateway/bind_mining.cc:257."""
    DiscriminatoryItemSetModel: type[DiscriminatoryItemSetModel]
    """Bound at engine/gateway/bind_mining.cc:350."""
    DiscriminatoryStatistics: type[DiscriminatoryStatistics]
    """Bound at engine/gateway/bind_mining.cc:95."""
    DurationStatistics: type[DurationStatistics]
    """Bound at engine/gateway/bind_mining.cc:72."""
    FrequentItemSet: type[FrequentItemSet]
    """Bound at engine/gateway/bind_mining.cc:253."""
    FrequentItemSetModel: type[FrequentItemSetModel]
    """Bound at engine/gateway/bind_mining.cc:343."""
    FrequentStatistics: type[FrequentStatistics]
    """Bound at engine/gateway/bind_mining.cc:83."""

class _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining_functions:
    ItemSetMatcher: type[ItemSetMatcher]
    """Bound at engine/gateway/bind_mining.cc:212."""

class _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining:
    ItemSetMining: type[ItemSetMining]
    """Bound at engine/gateway/bind_mining.cc:374."""
    containers: _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining_containers
    functions: _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining_functions

class _JvmPackage_com_qelmar_dovrane_time_series_ml_matrix_profile:
    MatrixProfiles: type[MatrixProfiles]
    """Bound at engine/gateway/bind_matrix_profile.cc:85."""
    PythonConnector: type[MatrixProfilePythonConnector]
    """Bound at engine/gateway/bind_matrix_profile.cc:117."""

class _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining_containers:
    BexmoraModel: type[BexmoraModel]
    """Bound at engine/gateway/bind_mining.cc:363."""
    CrebbolinModel: type[CrebbolinModel]
    """Bound at engine/gateway/bind_mining.cc:359."""
    DiscriminatorySubSequence: type[DiscriminatorySubSequence]
    """Bound at engine/gateway/bind_mining.cc:266."""
    FrequentSubSequence: type[FrequentSubSequence]
    """Bound at engine/gateway/bind_mining.cc:261."""
    ItemSetSequence: type[ItemSetSequence]
    """Bound at engine/gateway/bind_mining.cc:156."""
    MatcherThreshold: type[MatcherThreshold]
    """Bound at engine/gateway/bind_mining.cc:147."""

class _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining_functions:
    Orvanthes: type[Orvanthes]
    """Bound at engine/gateway/bind_mining.cc:188."""
    PythonListMatcher: type[PythonListMatcher]
    """Bound at engine/gateway/bind_mining.cc:209."""
    PythonSingletonMatcher: type[PythonSingletonMatcher]
    """Bound at engine/gateway/bind_mining.cc:210."""

class _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining:
    SequenceMining: type[SequenceMining]
    """Bound at engine/gateway/bind_mining.cc:425."""
    containers: _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining_containers
    functions: _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining_functions

class _JvmPackage_com_qelmar_dovrane_time_series_ml:
    clustering: _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering
    data_curation: _JvmPackage_com_qelmar_dovrane_time_series_ml_data_curation
    itemset_mining: _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining
    matrix_profile: _JvmPackage_com_qelmar_dovrane_time_series_ml_matrix_profile
    sequence_mining: _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining

class _JvmPackage_com_qelmar_dovrane_time_series_quevo_timeseries:
    QuevoTimeSeries: type[QuevoTimeSeries]
    """Bound at engine/gateway/bind_series.cc:408."""

class _JvmPackage_com_qelmar_dovrane_time_series_quevo:
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_quevo_timeseries

class _JvmPackage_com_qelmar_dovrane_time_series_streaming_timeseries:
    Fluvenna: type[FluvennaFactory]
    """Bound at engine/gateway/bind_streams.cc:346."""
    Rivolet: type[RivoletFactory]
    """Bound at engine/gateway/bind_streams.cc:357."""

class _JvmPackage_com_qelmar_dovrane_time_series_streaming:
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_streaming_timeseries

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_forecastors:
    PythonConnector: type[ForecastingPythonConnector]
    """Bound at engine/gateway/bind_forecasting.cc:246."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_distance:
    DistanceReducers: type[DistanceReducers]
    """Bound at engine/gateway/bind_transforms.cc:398."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_math:
    MathReducers: type[MathReducers]
    """Bound at engine/gateway/bind_transforms.cc:324."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_stats:
    StatReducers: type[StatReducers]
    """Bound at engine/gateway/bind_transforms.cc:277."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers:
    distance: _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_distance
    math: _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_math
    stats: _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_stats

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_math:
    MathTransformers: type[MathTransformers]
    """Bound at engine/gateway/bind_transforms.cc:104."""
    PythonMathTransformers: type[PythonMathTransformers]
    """Bound at engine/gateway/bind_transforms.cc:192."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_segmentation:
    SegmentationTransformers: type[SegmentationTransformers]
    """Bound at engine/gateway/bind_transforms.cc:206."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_stats:
    StatTransformers: type[StatTransformers]
    """Bound at engine/gateway/bind_transforms.cc:246."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers:
    math: _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_math
    segmentation: _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_segmentation
    stats: _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_stats

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_utils_interpolators:
    Interpolators: type[Interpolators]
    """Bound at engine/gateway/bind_series.cc:455."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_utils_python:
    Expression: type[Expression]
    """Bound at engine/gateway/bind_transforms.cc:451."""
    Expressions: type[Expressions]
    """Bound at engine/gateway/bind_transforms.cc:486."""

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_utils:
    interpolators: _JvmPackage_com_qelmar_dovrane_time_series_transforms_utils_interpolators
    python: _JvmPackage_com_qelmar_dovrane_time_series_transforms_utils_python

class _JvmPackage_com_qelmar_dovrane_time_series_transforms:
    forecastors: _JvmPackage_com_qelmar_dovrane_time_series_transforms_forecastors
    reducers: _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers
    transformers: _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers
    utils: _JvmPackage_com_qelmar_dovrane_time_series_transforms_utils

class _JvmPackage_com_qelmar_dovrane_time_series:
    core: _JvmPackage_com_qelmar_dovrane_time_series_core
    forecasting: _JvmPackage_com_qelmar_dovrane_time_series_forecasting
    kafka: _JvmPackage_com_qelmar_dovrane_time_series_kafka
    ml: _JvmPackage_com_qelmar_dovrane_time_series_ml
    quevo: _JvmPackage_com_qelmar_dovrane_time_series_quevo
    streaming: _JvmPackage_com_qelmar_dovrane_time_series_streaming
    transforms: _JvmPackage_com_qelmar_dovrane_time_series_transforms

class _JvmPackage_com_qelmar_dovrane:
    time_series: _JvmPackage_com_qelmar_dovrane_time_series
    tidelane: _JvmPackage_com_qelmar_dovrane_time_series

class _JvmPackage_com_qelmar:
    dovrane: _JvmPackage_com_qelmar_dovrane

class _JvmPackage_com:
    qelmar: _JvmPackage_com_qelmar

class _JvmPackage_java_io:
    FileInputStream: type[FileInputStream]
    """Bound at engine/gateway/java_io.cc:65."""
    FileOutputStream: type[FileOutputStream]
    """Bound at engine/gateway/java_io.cc:76."""

class _JvmPackage_java_lang:
    Double: type[Double]
    """Bound at engine/gateway/bind_transforms.cc:504."""
    Runtime: type[Runtime]
    """Bound at engine/gateway/bind_streams.cc:336."""

class _JvmPackage_java_time_format:
    DateTimeFormatter: type[DateTimeFormatter]
    """Bound at engine/gateway/bind_collections.cc:224."""

class _JvmPackage_java_time:
    Duration: type[Duration]
    """Bound at engine/gateway/bind_collections.cc:213."""
    ZonedDateTime: type[ZonedDateTime]
    """Bound at engine/gateway/bind_collections.cc:234."""
    format: _JvmPackage_java_time_format

class _JvmPackage_java:
    io: _JvmPackage_java_io
    lang: _JvmPackage_java_lang
    time: _JvmPackage_java_time

class JvmView:
    """The context's ``_jvm`` view: engine packages and classes by their dotted names."""
    double: Any
    com: _JvmPackage_com
    java: _JvmPackage_java
