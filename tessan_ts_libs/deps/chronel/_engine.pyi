# tessan_ts_libs/deps/chronel/_engine.pyi
# Generated from the built gateway by scripts/engine_stub.py; run it again after changing a binding.
from typing import Any

ALIAS_ROOT: str
CANONICAL_ROOT: str
def binding_sites(*args: Any, **kwargs: Any) -> dict:
    """binding_sites() -> dict
    A new dict from bound class or method ("TimeSeries.map") to the file and line that bind it."""
def construct_directly(*args: Any, **kwargs: Any) -> None:
    """construct_directly(arg0: handle) -> None
    Lets calls of `cls`, a subclass of ObservationFields that makes its instances as ObservationFields does, skip the generic class call."""
def engine_observations(*args: Any, **kwargs: Any) -> list:
    """engine_observations(arg0: list, arg1: handle) -> list"""
def java_list(*args: Any, **kwargs: Any) -> JavaList:
    """java_list(arg0: Iterable) -> JavaList
    A JavaList holding the elements of `items`, in order, converted to engine values."""
def java_map(*args: Any, **kwargs: Any) -> JavaMap:
    """java_map(arg0: dict) -> JavaMap
    A JavaMap holding the entries of `items`, in order, converted to engine values."""
def registry(*args: Any, **kwargs: Any) -> dict:
    """registry() -> dict
    A new dict from dotted engine name to bound class."""
def set_process_context(*args: Any, **kwargs: Any) -> None:
    """set_process_context(arg0: handle) -> None
    Tells the observations the context that lives as long as the process, so that one holding it and plain values stays out of cycle collection."""

class Algorithm(object):
    """Bound at engine/gateway/bind_forecasting.cc:87."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: Algorithm) -> str

        Bound at engine/gateway/bind_forecasting.cc:89."""
    def kind(self, *args: Any, **kwargs: Any) -> str:
        """kind(self: Algorithm) -> str

        Bound at engine/gateway/bind_forecasting.cc:88."""

class Algorithms(object):
    """Bound at engine/gateway/bind_forecasting.cc:108.
    Registered as com.qelmar.dovrane.time_series.forecasting.algorithms.Algorithms."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def arima(*args: Any, **kwargs: Any) -> Algorithm:
        """arima(arg0: object, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object) -> Algorithm

        Bound at engine/gateway/bind_forecasting.cc:130."""
    @staticmethod
    def arma(*args: Any, **kwargs: Any) -> Algorithm:
        """arma(arg0: object, arg1: object, arg2: object, arg3: object, arg4: object) -> Algorithm

        Bound at engine/gateway/bind_forecasting.cc:131."""
    @staticmethod
    def auto(*args: Any, **kwargs: Any) -> Algorithm:
        """auto(arg0: object, arg1: object) -> Algorithm

        Bound at engine/gateway/bind_forecasting.cc:132."""
    @staticmethod
    def bats(*args: Any, **kwargs: Any) -> Algorithm:
        """bats(arg0: object, arg1: object) -> Algorithm

        Bound at engine/gateway/bind_forecasting.cc:129."""
    @staticmethod
    def holtWinters(*args: Any, **kwargs: Any) -> Algorithm:
        """holtWinters(arg0: object) -> Algorithm

        Bound at engine/gateway/bind_forecasting.cc:109."""

class BexmoraModel(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:302.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.BexmoraModel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def load(*args: Any, **kwargs: Any) -> BexmoraModel:
        """load(arg0: FileInputStream) -> BexmoraModel

        Bound at engine/gateway/bind_mining.cc:255."""
    def maxLength(self, *args: Any, **kwargs: Any) -> int:
        """maxLength(self: BexmoraModel) -> int

        Bound at engine/gateway/bind_mining.cc:304."""
    def minLift(self, *args: Any, **kwargs: Any) -> float:
        """minLift(self: BexmoraModel) -> float

        Bound at engine/gateway/bind_mining.cc:305."""
    def minSupport(self, *args: Any, **kwargs: Any) -> float:
        """minSupport(self: BexmoraModel) -> float

        Bound at engine/gateway/bind_mining.cc:240."""
    def save(self, *args: Any, **kwargs: Any) -> None:
        """save(self: BexmoraModel, arg0: FileOutputStream) -> None
        save(self: BexmoraModel, arg0: str) -> None

        Bound at engine/gateway/bind_mining.cc:241."""
    def sequences(self, *args: Any, **kwargs: Any) -> Any:
        """sequences(self: BexmoraModel) -> object

        Bound at engine/gateway/bind_mining.cc:239."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: BexmoraModel) -> str

        Bound at engine/gateway/bind_mining.cc:261."""

class BinaryReducer(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:49."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class ClusteringPythonConnector(object):
    """Bound at engine/gateway/bind_kshape.cc:186.
    Registered as com.qelmar.dovrane.time_series.ml.clustering.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def deserializeFormadel(*args: Any, **kwargs: Any) -> KShapeModel:
        """deserializeFormadel(arg0: object) -> KShapeModel

        Bound at engine/gateway/bind_kshape.cc:194."""
    @staticmethod
    def serializeFormadel(*args: Any, **kwargs: Any) -> str:
        """serializeFormadel(arg0: object) -> str

        Bound at engine/gateway/bind_kshape.cc:187."""

class CrebbolinModel(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:298.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.CrebbolinModel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def load(*args: Any, **kwargs: Any) -> CrebbolinModel:
        """load(arg0: FileInputStream) -> CrebbolinModel

        Bound at engine/gateway/bind_mining.cc:255."""
    def maxLength(self, *args: Any, **kwargs: Any) -> int:
        """maxLength(self: CrebbolinModel) -> int

        Bound at engine/gateway/bind_mining.cc:300."""
    def minSupport(self, *args: Any, **kwargs: Any) -> float:
        """minSupport(self: CrebbolinModel) -> float

        Bound at engine/gateway/bind_mining.cc:240."""
    def save(self, *args: Any, **kwargs: Any) -> None:
        """save(self: CrebbolinModel, arg0: FileOutputStream) -> None
        save(self: CrebbolinModel, arg0: str) -> None

        Bound at engine/gateway/bind_mining.cc:241."""
    def sequences(self, *args: Any, **kwargs: Any) -> Any:
        """sequences(self: CrebbolinModel) -> object

        Bound at engine/gateway/bind_mining.cc:239."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: CrebbolinModel) -> str

        Bound at engine/gateway/bind_mining.cc:261."""

class CurationAnswer(str):
    """A curation answer: its JSON text, with its windows as numbers too."""

class CurationPythonConnector(object):
    """Bound at engine/gateway/bind_curation.cc:221.
    Registered as com.qelmar.dovrane.time_series.ml.data_curation.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def prepareComplexLabel(*args: Any, **kwargs: Any) -> Any:
        """prepareComplexLabel(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object, arg9: object, arg10: object, arg11: object) -> object

        Bound at engine/gateway/bind_curation.cc:240."""
    @staticmethod
    def prepareComplexLabelWithReduce(*args: Any, **kwargs: Any) -> Any:
        """prepareComplexLabelWithReduce(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object, arg9: object, arg10: object, arg11: object, arg12: object) -> object
        prepareComplexLabelWithReduce(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object, arg9: object, arg10: object, arg11: object, arg12: object, arg13: object) -> object

        Bound at engine/gateway/bind_curation.cc:246."""
    @staticmethod
    def prepareComplexLabelWithReduceLabelOnly(*args: Any, **kwargs: Any) -> Any:
        """prepareComplexLabelWithReduceLabelOnly(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object, arg9: object, arg10: object, arg11: object, arg12: object) -> object

        Bound at engine/gateway/bind_curation.cc:258."""
    @staticmethod
    def preparePredictions(*args: Any, **kwargs: Any) -> Any:
        """preparePredictions(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object) -> object

        Bound at engine/gateway/bind_curation.cc:264."""
    @staticmethod
    def prepareSimpleLabel(*args: Any, **kwargs: Any) -> Any:
        """prepareSimpleLabel(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object) -> object
        prepareSimpleLabel(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object, arg9: object) -> object

        Bound at engine/gateway/bind_curation.cc:222."""
    @staticmethod
    def prepareSimpleLabelWithReduce(*args: Any, **kwargs: Any) -> Any:
        """prepareSimpleLabelWithReduce(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object) -> object
        prepareSimpleLabelWithReduce(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object, arg9: object, arg10: object) -> object

        Bound at engine/gateway/bind_curation.cc:231."""

class DateTimeFormatter(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:209.
    Registered as java.time.format.DateTimeFormatter."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def ofPattern(*args: Any, **kwargs: Any) -> DateTimeFormatter:
        """ofPattern(arg0: object) -> DateTimeFormatter

        Bound at engine/gateway/bind_collections.cc:210."""

class DescribeReducer(UnaryReducer):
    """Bound at engine/gateway/bind_series.cc:461.
    Registered as com.qelmar.dovrane.time_series.core.utils.DescribeReducer."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: DescribeReducer) -> None"""

class DiscriminatoryItemSet(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:217.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DiscriminatoryItemSet."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: DiscriminatoryItemSet) -> str

        Bound at engine/gateway/bind_mining.cc:203."""
    def itemSet(self, *args: Any, **kwargs: Any) -> Any:
        """itemSet(self: DiscriminatoryItemSet) -> object

        Bound at engine/gateway/bind_mining.cc:218."""
    def itemSetID(self, *args: Any, **kwargs: Any) -> int:
        """itemSetID(self: DiscriminatoryItemSet) -> int

        Bound at engine/gateway/bind_mining.cc:219."""
    def statistics(self, *args: Any, **kwargs: Any) -> DiscriminatoryStatistics:
        """statistics(self: DiscriminatoryItemSet) -> DiscriminatoryStatistics

        Bound at engine/gateway/bind_mining.cc:201."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: DiscriminatoryItemSet) -> str

        Bound at engine/gateway/bind_mining.cc:202."""

class DiscriminatoryItemSetModel(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:292.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DiscriminatoryItemSetModel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def itemSets(self, *args: Any, **kwargs: Any) -> Any:
        """itemSets(self: DiscriminatoryItemSetModel) -> object

        Bound at engine/gateway/bind_mining.cc:239."""
    @staticmethod
    def load(*args: Any, **kwargs: Any) -> DiscriminatoryItemSetModel:
        """load(arg0: FileInputStream) -> DiscriminatoryItemSetModel

        Bound at engine/gateway/bind_mining.cc:255."""
    def matcher(self, *args: Any, **kwargs: Any) -> ItemSetMatcher:
        """matcher(self: DiscriminatoryItemSetModel) -> ItemSetMatcher

        Bound at engine/gateway/bind_mining.cc:296."""
    def maxDuration(self, *args: Any, **kwargs: Any) -> int:
        """maxDuration(self: DiscriminatoryItemSetModel) -> int

        Bound at engine/gateway/bind_mining.cc:294."""
    def minLift(self, *args: Any, **kwargs: Any) -> float:
        """minLift(self: DiscriminatoryItemSetModel) -> float

        Bound at engine/gateway/bind_mining.cc:295."""
    def minSupport(self, *args: Any, **kwargs: Any) -> float:
        """minSupport(self: DiscriminatoryItemSetModel) -> float

        Bound at engine/gateway/bind_mining.cc:240."""
    def save(self, *args: Any, **kwargs: Any) -> None:
        """save(self: DiscriminatoryItemSetModel, arg0: FileOutputStream) -> None
        save(self: DiscriminatoryItemSetModel, arg0: str) -> None

        Bound at engine/gateway/bind_mining.cc:241."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: DiscriminatoryItemSetModel) -> str

        Bound at engine/gateway/bind_mining.cc:261."""

class DiscriminatoryStatistics(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:84.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DiscriminatoryStatistics."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: DiscriminatoryStatistics) -> str

        Bound at engine/gateway/bind_mining.cc:94."""
    def binaryMatchNormFrequencyLeft(self, *args: Any, **kwargs: Any) -> int:
        """binaryMatchNormFrequencyLeft(self: DiscriminatoryStatistics) -> int

        Bound at engine/gateway/bind_mining.cc:88."""
    def binaryMatchNormFrequencyRight(self, *args: Any, **kwargs: Any) -> int:
        """binaryMatchNormFrequencyRight(self: DiscriminatoryStatistics) -> int

        Bound at engine/gateway/bind_mining.cc:89."""
    def coverageLeft(self, *args: Any, **kwargs: Any) -> float:
        """coverageLeft(self: DiscriminatoryStatistics) -> float

        Bound at engine/gateway/bind_mining.cc:90."""
    def coverageRight(self, *args: Any, **kwargs: Any) -> float:
        """coverageRight(self: DiscriminatoryStatistics) -> float

        Bound at engine/gateway/bind_mining.cc:91."""
    def durationStatistics(self, *args: Any, **kwargs: Any) -> DurationStatistics:
        """durationStatistics(self: DiscriminatoryStatistics) -> DurationStatistics

        Bound at engine/gateway/bind_mining.cc:85."""
    def lift(self, *args: Any, **kwargs: Any) -> float:
        """lift(self: DiscriminatoryStatistics) -> float

        Bound at engine/gateway/bind_mining.cc:92."""
    def originalSizeLeft(self, *args: Any, **kwargs: Any) -> int:
        """originalSizeLeft(self: DiscriminatoryStatistics) -> int

        Bound at engine/gateway/bind_mining.cc:86."""
    def originalSizeRight(self, *args: Any, **kwargs: Any) -> int:
        """originalSizeRight(self: DiscriminatoryStatistics) -> int

        Bound at engine/gateway/bind_mining.cc:87."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: DiscriminatoryStatistics) -> str

        Bound at engine/gateway/bind_mining.cc:93."""

class DiscriminatorySubSequence(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:225.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.DiscriminatorySubSequence."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: DiscriminatorySubSequence) -> str

        Bound at engine/gateway/bind_mining.cc:203."""
    def sequence(self, *args: Any, **kwargs: Any) -> ItemSetSequence:
        """sequence(self: DiscriminatorySubSequence) -> ItemSetSequence

        Bound at engine/gateway/bind_mining.cc:226."""
    def sequenceID(self, *args: Any, **kwargs: Any) -> int:
        """sequenceID(self: DiscriminatorySubSequence) -> int

        Bound at engine/gateway/bind_mining.cc:227."""
    def statistics(self, *args: Any, **kwargs: Any) -> DiscriminatoryStatistics:
        """statistics(self: DiscriminatorySubSequence) -> DiscriminatoryStatistics

        Bound at engine/gateway/bind_mining.cc:201."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: DiscriminatorySubSequence) -> str

        Bound at engine/gateway/bind_mining.cc:202."""

class DistanceReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:315.
    Registered as com.qelmar.dovrane.time_series.transforms.reducers.distance.DistanceReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def dl(*args: Any, **kwargs: Any) -> BinaryReducer:
        """dl(arg0: object) -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:316."""
    @staticmethod
    def dtw(*args: Any, **kwargs: Any) -> BinaryReducer:
        """dtw(arg0: object) -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:323."""
    @staticmethod
    def itakuraParallelogramDtw(*args: Any, **kwargs: Any) -> BinaryReducer:
        """itakuraParallelogramDtw(arg0: object, arg1: object, arg2: object) -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:332."""
    @staticmethod
    def jaroWinkler(*args: Any, **kwargs: Any) -> BinaryReducer:
        """jaroWinkler() -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:321."""
    @staticmethod
    def manhattan(*args: Any, **kwargs: Any) -> BinaryReducer:
        """manhattan(arg0: object) -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:339."""
    @staticmethod
    def sakoeChibaDtw(*args: Any, **kwargs: Any) -> BinaryReducer:
        """sakoeChibaDtw(arg0: object, arg1: object) -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:326."""
    @staticmethod
    def sbd(*args: Any, **kwargs: Any) -> BinaryReducer:
        """sbd() -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:322."""

class Double(object):
    """Bound at engine/gateway/bind_transforms.cc:397.
    Registered as java.lang.Double."""
    NaN: float
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class DoubleArray(EngineObject):
    """Bound at engine/gateway/values.cc:174."""
    def __getitem__(self, *args: Any, **kwargs: Any) -> float:
        """__getitem__(self: DoubleArray, arg0: object) -> float

        Bound at engine/gateway/values.cc:183."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: DoubleArray, arg0: object) -> None"""
    def __iter__(self, *args: Any, **kwargs: Any) -> Any:
        """__iter__(self: DoubleArray) -> Iterator

        Bound at engine/gateway/values.cc:197."""
    def __len__(self, *args: Any, **kwargs: Any) -> int:
        """__len__(self: DoubleArray) -> int

        Bound at engine/gateway/values.cc:182."""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: DoubleArray) -> str

        Bound at engine/gateway/values.cc:203."""
    def __setitem__(self, *args: Any, **kwargs: Any) -> None:
        """__setitem__(self: DoubleArray, arg0: object, arg1: object) -> None

        Bound at engine/gateway/values.cc:187."""

class DuplicateReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:242.
    Registered as com.qelmar.dovrane.time_series.core.core_transforms.duplicate.DuplicateReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def hasDuplicate(*args: Any, **kwargs: Any) -> UnaryReducer:
        """hasDuplicate(arg0: object) -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:243."""

class DuplicateTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:247.
    Registered as com.qelmar.dovrane.time_series.core.core_transforms.duplicate.DuplicateTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def combineDuplicateTimeTicks(*args: Any, **kwargs: Any) -> Transform:
        """combineDuplicateTimeTicks(arg0: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:250."""
    @staticmethod
    def removeConsecutiveDuplicateValues(*args: Any, **kwargs: Any) -> Transform:
        """removeConsecutiveDuplicateValues() -> Transform

        Bound at engine/gateway/bind_transforms.cc:248."""

class Duration(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:198.
    Registered as java.time.Duration."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: Duration) -> str

        Bound at engine/gateway/bind_collections.cc:205."""
    @staticmethod
    def ofMillis(*args: Any, **kwargs: Any) -> Duration:
        """ofMillis(arg0: object) -> Duration

        Bound at engine/gateway/bind_collections.cc:199."""
    def toMillis(self, *args: Any, **kwargs: Any) -> int:
        """toMillis(self: Duration) -> int

        Bound at engine/gateway/bind_collections.cc:204."""

class DurationStatistics(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:63.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.DurationStatistics."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: DurationStatistics) -> str

        Bound at engine/gateway/bind_mining.cc:70."""
    def count(self, *args: Any, **kwargs: Any) -> int:
        """count(self: DurationStatistics) -> int

        Bound at engine/gateway/bind_mining.cc:68."""
    def max(self, *args: Any, **kwargs: Any) -> float:
        """max(self: DurationStatistics) -> float

        Bound at engine/gateway/bind_mining.cc:65."""
    def mean(self, *args: Any, **kwargs: Any) -> float:
        """mean(self: DurationStatistics) -> float

        Bound at engine/gateway/bind_mining.cc:66."""
    def min(self, *args: Any, **kwargs: Any) -> float:
        """min(self: DurationStatistics) -> float

        Bound at engine/gateway/bind_mining.cc:64."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: DurationStatistics) -> str

        Bound at engine/gateway/bind_mining.cc:69."""
    def variance(self, *args: Any, **kwargs: Any) -> float:
        """variance(self: DurationStatistics) -> float

        Bound at engine/gateway/bind_mining.cc:67."""

class EngineObject(object):
    """Bound at engine/gateway/values.cc:322."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class Expression(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:353.
    Registered as com.qelmar.dovrane.time_series.transforms.utils.python.Expression."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: Expression) -> str

        Bound at engine/gateway/bind_transforms.cc:360."""
    @staticmethod
    def and_(*args: Any, **kwargs: Any) -> Expression:
        """and_(arg0: object, arg1: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:372."""
    @staticmethod
    def constant(*args: Any, **kwargs: Any) -> Expression:
        """constant(arg0: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:355."""
    @staticmethod
    def eq(*args: Any, **kwargs: Any) -> Expression:
        """eq(arg0: object, arg1: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:370."""
    def evaluate(self, *args: Any, **kwargs: Any) -> Any:
        """evaluate(self: Expression, arg0: object) -> object

        Bound at engine/gateway/bind_transforms.cc:358."""
    @staticmethod
    def ge(*args: Any, **kwargs: Any) -> Expression:
        """ge(arg0: object, arg1: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:369."""
    @staticmethod
    def gt(*args: Any, **kwargs: Any) -> Expression:
        """gt(arg0: object, arg1: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:367."""
    @staticmethod
    def isNull(*args: Any, **kwargs: Any) -> Expression:
        """isNull(arg0: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:357."""
    @staticmethod
    def le(*args: Any, **kwargs: Any) -> Expression:
        """le(arg0: object, arg1: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:368."""
    @staticmethod
    def lt(*args: Any, **kwargs: Any) -> Expression:
        """lt(arg0: object, arg1: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:366."""
    @staticmethod
    def ne(*args: Any, **kwargs: Any) -> Expression:
        """ne(arg0: object, arg1: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:371."""
    @staticmethod
    def not_(*args: Any, **kwargs: Any) -> Expression:
        """not_(arg0: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:356."""
    @staticmethod
    def or_(*args: Any, **kwargs: Any) -> Expression:
        """or_(arg0: object, arg1: object) -> Expression

        Bound at engine/gateway/bind_transforms.cc:373."""
    @staticmethod
    def value(*args: Any, **kwargs: Any) -> Expression:
        """value() -> Expression

        Bound at engine/gateway/bind_transforms.cc:354."""

class Expressions(object):
    """Bound at engine/gateway/bind_transforms.cc:379.
    Registered as com.qelmar.dovrane.time_series.transforms.utils.python.Expressions."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def toFilterFunction(*args: Any, **kwargs: Any) -> FilterFunction:
        """toFilterFunction(arg0: object) -> FilterFunction

        Bound at engine/gateway/bind_transforms.cc:380."""

class FileInputStream(EngineObject):
    """Bound at engine/gateway/java_io.cc:65.
    Registered as java.io.FileInputStream."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: FileInputStream, arg0: object) -> None"""
    def close(self, *args: Any, **kwargs: Any) -> None:
        """close(self: FileInputStream) -> None

        Bound at engine/gateway/java_io.cc:71."""

class FileOutputStream(EngineObject):
    """Bound at engine/gateway/java_io.cc:75.
    Registered as java.io.FileOutputStream."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: FileOutputStream, arg0: object) -> None"""
    def close(self, *args: Any, **kwargs: Any) -> None:
        """close(self: FileOutputStream) -> None

        Bound at engine/gateway/java_io.cc:82."""
    def flush(self, *args: Any, **kwargs: Any) -> None:
        """flush(self: FileOutputStream) -> None

        Bound at engine/gateway/java_io.cc:81."""

class FilterFunction(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:376."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def test(self, *args: Any, **kwargs: Any) -> bool:
        """test(self: FilterFunction, arg0: object) -> bool

        Bound at engine/gateway/bind_transforms.cc:377."""

class FluvennaFactory(object):
    """Bound at engine/gateway/bind_streams.cc:295.
    Registered as com.qelmar.dovrane.time_series.streaming.timeseries.Fluvenna."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def reader(*args: Any, **kwargs: Any) -> Stream:
        """reader(arg0: object) -> Stream
        reader(arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:296."""
    @staticmethod
    def textFile(*args: Any, **kwargs: Any) -> Stream:
        """textFile(arg0: object, arg1: object) -> Stream
        textFile(arg0: object, arg1: object, arg2: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:298."""

class ForecastingPythonConnector(object):
    """Bound at engine/gateway/bind_forecasting.cc:223.
    Registered as com.qelmar.dovrane.time_series.transforms.forecastors.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def bulkTrain(*args: Any, **kwargs: Any) -> None:
        """bulkTrain(arg0: Vosterin, arg1: object, arg2: object) -> None

        Bound at engine/gateway/bind_forecasting.cc:224."""
    @staticmethod
    def deserializeModel(*args: Any, **kwargs: Any) -> Vosterin:
        """deserializeModel(arg0: object) -> Vosterin

        Bound at engine/gateway/bind_forecasting.cc:235."""
    @staticmethod
    def loadVosterin(*args: Any, **kwargs: Any) -> Vosterin:
        """loadVosterin(arg0: object) -> Vosterin

        Bound at engine/gateway/bind_forecasting.cc:247."""
    @staticmethod
    def saveVosterin(*args: Any, **kwargs: Any) -> None:
        """saveVosterin(arg0: Vosterin, arg1: object) -> None

        Bound at engine/gateway/bind_forecasting.cc:242."""
    @staticmethod
    def serializeModel(*args: Any, **kwargs: Any) -> str:
        """serializeModel(arg0: Vosterin) -> str

        Bound at engine/gateway/bind_forecasting.cc:231."""

class FrequentItemSet(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:213.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.FrequentItemSet."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: FrequentItemSet) -> str

        Bound at engine/gateway/bind_mining.cc:203."""
    def itemSet(self, *args: Any, **kwargs: Any) -> Any:
        """itemSet(self: FrequentItemSet) -> object

        Bound at engine/gateway/bind_mining.cc:214."""
    def itemSetID(self, *args: Any, **kwargs: Any) -> int:
        """itemSetID(self: FrequentItemSet) -> int

        Bound at engine/gateway/bind_mining.cc:215."""
    def statistics(self, *args: Any, **kwargs: Any) -> FrequentStatistics:
        """statistics(self: FrequentItemSet) -> FrequentStatistics

        Bound at engine/gateway/bind_mining.cc:201."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: FrequentItemSet) -> str

        Bound at engine/gateway/bind_mining.cc:202."""

class FrequentItemSetModel(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:287.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.FrequentItemSetModel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def itemSets(self, *args: Any, **kwargs: Any) -> Any:
        """itemSets(self: FrequentItemSetModel) -> object

        Bound at engine/gateway/bind_mining.cc:239."""
    @staticmethod
    def load(*args: Any, **kwargs: Any) -> FrequentItemSetModel:
        """load(arg0: FileInputStream) -> FrequentItemSetModel

        Bound at engine/gateway/bind_mining.cc:255."""
    def matcher(self, *args: Any, **kwargs: Any) -> ItemSetMatcher:
        """matcher(self: FrequentItemSetModel) -> ItemSetMatcher

        Bound at engine/gateway/bind_mining.cc:290."""
    def maxDuration(self, *args: Any, **kwargs: Any) -> int:
        """maxDuration(self: FrequentItemSetModel) -> int

        Bound at engine/gateway/bind_mining.cc:289."""
    def minSupport(self, *args: Any, **kwargs: Any) -> float:
        """minSupport(self: FrequentItemSetModel) -> float

        Bound at engine/gateway/bind_mining.cc:240."""
    def save(self, *args: Any, **kwargs: Any) -> None:
        """save(self: FrequentItemSetModel, arg0: FileOutputStream) -> None
        save(self: FrequentItemSetModel, arg0: str) -> None

        Bound at engine/gateway/bind_mining.cc:241."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: FrequentItemSetModel) -> str

        Bound at engine/gateway/bind_mining.cc:261."""

class FrequentStatistics(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:74.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.containers.FrequentStatistics."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: FrequentStatistics) -> str

        Bound at engine/gateway/bind_mining.cc:80."""
    def binaryMatchNormFrequency(self, *args: Any, **kwargs: Any) -> int:
        """binaryMatchNormFrequency(self: FrequentStatistics) -> int

        Bound at engine/gateway/bind_mining.cc:77."""
    def coverage(self, *args: Any, **kwargs: Any) -> float:
        """coverage(self: FrequentStatistics) -> float

        Bound at engine/gateway/bind_mining.cc:78."""
    def durationStatistics(self, *args: Any, **kwargs: Any) -> DurationStatistics:
        """durationStatistics(self: FrequentStatistics) -> DurationStatistics

        Bound at engine/gateway/bind_mining.cc:75."""
    def originalSize(self, *args: Any, **kwargs: Any) -> int:
        """originalSize(self: FrequentStatistics) -> int

        Bound at engine/gateway/bind_mining.cc:76."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: FrequentStatistics) -> str

        Bound at engine/gateway/bind_mining.cc:79."""

class FrequentSubSequence(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:221.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.FrequentSubSequence."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: FrequentSubSequence) -> str

        Bound at engine/gateway/bind_mining.cc:203."""
    def sequence(self, *args: Any, **kwargs: Any) -> ItemSetSequence:
        """sequence(self: FrequentSubSequence) -> ItemSetSequence

        Bound at engine/gateway/bind_mining.cc:222."""
    def sequenceID(self, *args: Any, **kwargs: Any) -> int:
        """sequenceID(self: FrequentSubSequence) -> int

        Bound at engine/gateway/bind_mining.cc:223."""
    def statistics(self, *args: Any, **kwargs: Any) -> FrequentStatistics:
        """statistics(self: FrequentSubSequence) -> FrequentStatistics

        Bound at engine/gateway/bind_mining.cc:201."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: FrequentSubSequence) -> str

        Bound at engine/gateway/bind_mining.cc:202."""

class GeneralReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:237.
    Registered as com.qelmar.dovrane.time_series.core.core_transforms.general.GeneralReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def count(*args: Any, **kwargs: Any) -> UnaryReducer:
        """count() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:239."""
    @staticmethod
    def countByValue(*args: Any, **kwargs: Any) -> UnaryReducer:
        """countByValue() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:238."""

class InitializationStrategies(object):
    """Bound at engine/gateway/bind_kshape.cc:125.
    Registered as com.qelmar.dovrane.time_series.ml.clustering.k_shape.containers.InitializationStrategies."""
    PlusPlus: InitializationStrategies
    Random: InitializationStrategies
    Zero: InitializationStrategies
    def __eq__(self, *args: Any, **kwargs: Any) -> bool:
        """__eq__(self: InitializationStrategies, arg0: object) -> bool

        Bound at engine/gateway/bind_kshape.cc:132."""
    def __hash__(self, *args: Any, **kwargs: Any) -> int:
        """__hash__(self: InitializationStrategies) -> int

        Bound at engine/gateway/bind_kshape.cc:137."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: InitializationStrategies) -> str

        Bound at engine/gateway/bind_kshape.cc:127."""

class Interpolator(EngineObject):
    """Bound at engine/gateway/bind_series.cc:418."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class Interpolators(object):
    """Bound at engine/gateway/bind_series.cc:420.
    Registered as com.qelmar.dovrane.time_series.transforms.utils.interpolators.Interpolators."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def cubic(*args: Any, **kwargs: Any) -> Interpolator:
        """cubic(arg0: object) -> Interpolator

        Bound at engine/gateway/bind_series.cc:423."""
    @staticmethod
    def fill(*args: Any, **kwargs: Any) -> Interpolator:
        """fill(arg0: object) -> Interpolator

        Bound at engine/gateway/bind_series.cc:429."""
    @staticmethod
    def linear(*args: Any, **kwargs: Any) -> Interpolator:
        """linear() -> Interpolator

        Bound at engine/gateway/bind_series.cc:421."""
    @staticmethod
    def nearest(*args: Any, **kwargs: Any) -> Interpolator:
        """nearest() -> Interpolator

        Bound at engine/gateway/bind_series.cc:422."""
    @staticmethod
    def next(*args: Any, **kwargs: Any) -> Interpolator:
        """next(arg0: object) -> Interpolator

        Bound at engine/gateway/bind_series.cc:427."""
    @staticmethod
    def prev(*args: Any, **kwargs: Any) -> Interpolator:
        """prev(arg0: object) -> Interpolator

        Bound at engine/gateway/bind_series.cc:428."""

class ItemSetMatcher(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:177.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.functions.ItemSetMatcher."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: ItemSetMatcher, arg0: object) -> None"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: ItemSetMatcher) -> str

        Bound at engine/gateway/bind_mining.cc:193."""
    def matches(self, *args: Any, **kwargs: Any) -> ObservationCollection:
        """matches(self: ItemSetMatcher, arg0: object, arg1: ObservationCollection) -> ObservationCollection

        Bound at engine/gateway/bind_mining.cc:182."""
    def maxDuration(self, *args: Any, **kwargs: Any) -> int:
        """maxDuration(self: ItemSetMatcher) -> int

        Bound at engine/gateway/bind_mining.cc:191."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: ItemSetMatcher) -> str

        Bound at engine/gateway/bind_mining.cc:192."""

class ItemSetMining(object):
    """Bound at engine/gateway/bind_mining.cc:311.
    Registered as com.qelmar.dovrane.time_series.ml.itemset_mining.ItemSetMining."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def discriminatory(*args: Any, **kwargs: Any) -> DiscriminatoryItemSetModel:
        """discriminatory(arg0: MultiTimeSeries, arg1: MultiTimeSeries, arg2: object, arg3: object, arg4: object) -> DiscriminatoryItemSetModel

        Bound at engine/gateway/bind_mining.cc:320."""
    @staticmethod
    def frequent(*args: Any, **kwargs: Any) -> FrequentItemSetModel:
        """frequent(arg0: MultiTimeSeries, arg1: object, arg2: object) -> FrequentItemSetModel

        Bound at engine/gateway/bind_mining.cc:312."""
    @staticmethod
    def getThreads(*args: Any, **kwargs: Any) -> int:
        """getThreads() -> int

        Bound at engine/gateway/bind_mining.cc:344."""
    @staticmethod
    def multiSeries(*args: Any, **kwargs: Any) -> MultiTimeSeries:
        """multiSeries(arg0: object) -> MultiTimeSeries

        Bound at engine/gateway/bind_mining.cc:332."""
    @staticmethod
    def setThreads(*args: Any, **kwargs: Any) -> None:
        """setThreads(arg0: object) -> None

        Bound at engine/gateway/bind_mining.cc:339."""

class ItemSetSequence(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:135.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.ItemSetSequence."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: ItemSetSequence, arg0: object) -> None"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: ItemSetSequence) -> str

        Bound at engine/gateway/bind_mining.cc:152."""
    def itemsets(self, *args: Any, **kwargs: Any) -> Any:
        """itemsets(self: ItemSetSequence) -> object

        Bound at engine/gateway/bind_mining.cc:145."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: ItemSetSequence) -> str

        Bound at engine/gateway/bind_mining.cc:151."""

class JavaList(object):
    """Bound at engine/gateway/values.cc:212."""
    def __contains__(self, *args: Any, **kwargs: Any) -> bool:
        """__contains__(self: JavaList, arg0: object) -> bool

        Bound at engine/gateway/values.cc:238."""
    def __eq__(self, *args: Any, **kwargs: Any) -> bool:
        """__eq__(self: JavaList, arg0: object) -> bool

        Bound at engine/gateway/values.cc:240."""
    def __getitem__(self, *args: Any, **kwargs: Any) -> Any:
        """__getitem__(self: JavaList, arg0: object) -> object

        Bound at engine/gateway/values.cc:215."""
    __hash__: Any
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __iter__(self, *args: Any, **kwargs: Any) -> Any:
        """__iter__(self: object) -> object

        Bound at engine/gateway/values.cc:229."""
    def __len__(self, *args: Any, **kwargs: Any) -> int:
        """__len__(self: JavaList) -> int

        Bound at engine/gateway/values.cc:213."""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: JavaList) -> str

        Bound at engine/gateway/values.cc:246."""
    def get(self, *args: Any, **kwargs: Any) -> Any:
        """get(self: JavaList, arg0: object) -> object

        Bound at engine/gateway/values.cc:220."""
    def size(self, *args: Any, **kwargs: Any) -> int:
        """size(self: JavaList) -> int

        Bound at engine/gateway/values.cc:214."""

class JavaMap(object):
    """Bound at engine/gateway/values.cc:261."""
    def __contains__(self, *args: Any, **kwargs: Any) -> bool:
        """__contains__(self: JavaMap, arg0: object) -> bool

        Bound at engine/gateway/values.cc:278."""
    def __eq__(self, *args: Any, **kwargs: Any) -> bool:
        """__eq__(self: JavaMap, arg0: object) -> bool

        Bound at engine/gateway/values.cc:308."""
    def __getitem__(self, *args: Any, **kwargs: Any) -> Any:
        """__getitem__(self: JavaMap, arg0: object) -> object

        Bound at engine/gateway/values.cc:264."""
    __hash__: Any
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __iter__(self, *args: Any, **kwargs: Any) -> Any:
        """__iter__(self: JavaMap) -> Iterator

        Bound at engine/gateway/values.cc:301."""
    def __len__(self, *args: Any, **kwargs: Any) -> int:
        """__len__(self: JavaMap) -> int

        Bound at engine/gateway/values.cc:262."""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: JavaMap) -> str

        Bound at engine/gateway/values.cc:314."""
    def containsKey(self, *args: Any, **kwargs: Any) -> bool:
        """containsKey(self: JavaMap, arg0: object) -> bool

        Bound at engine/gateway/values.cc:276."""
    def get(self, *args: Any, **kwargs: Any) -> Any:
        """get(self: JavaMap, key: object, default: object = None) -> object

        Bound at engine/gateway/values.cc:269."""
    def items(self, *args: Any, **kwargs: Any) -> list:
        """items(self: JavaMap) -> list

        Bound at engine/gateway/values.cc:294."""
    def keys(self, *args: Any, **kwargs: Any) -> list:
        """keys(self: JavaMap) -> list

        Bound at engine/gateway/values.cc:280."""
    def size(self, *args: Any, **kwargs: Any) -> int:
        """size(self: JavaMap) -> int

        Bound at engine/gateway/values.cc:263."""
    def values(self, *args: Any, **kwargs: Any) -> list:
        """values(self: JavaMap) -> list

        Bound at engine/gateway/values.cc:287."""

class KShapeModel(EngineObject):
    """Bound at engine/gateway/bind_kshape.cc:142.
    Registered as com.qelmar.dovrane.time_series.ml.clustering.k_shape.containers.Formadel."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: KShapeModel) -> str

        Bound at engine/gateway/bind_kshape.cc:178."""
    def centroids(self, *args: Any, **kwargs: Any) -> JavaList:
        """centroids(self: KShapeModel) -> JavaList

        Bound at engine/gateway/bind_kshape.cc:144."""
    def interClusterDistances(self, *args: Any, **kwargs: Any) -> JavaList:
        """interClusterDistances(self: KShapeModel) -> JavaList

        Bound at engine/gateway/bind_kshape.cc:158."""
    def intraClusterDistances(self, *args: Any, **kwargs: Any) -> JavaList:
        """intraClusterDistances(self: KShapeModel) -> JavaList

        Bound at engine/gateway/bind_kshape.cc:156."""
    @staticmethod
    def load(*args: Any, **kwargs: Any) -> KShapeModel:
        """load(arg0: object) -> KShapeModel

        Bound at engine/gateway/bind_kshape.cc:143."""
    def save(self, *args: Any, **kwargs: Any) -> None:
        """save(self: KShapeModel, arg0: object) -> None

        Bound at engine/gateway/bind_kshape.cc:176."""
    def score(self, *args: Any, **kwargs: Any) -> JavaList:
        """score(self: KShapeModel, arg0: object) -> JavaList

        Bound at engine/gateway/bind_kshape.cc:145."""
    def scoreWithSilhouette(self, *args: Any, **kwargs: Any) -> Pair:
        """scoreWithSilhouette(self: KShapeModel, arg0: object) -> Pair

        Bound at engine/gateway/bind_kshape.cc:149."""
    def silhouetteCoefficients(self, *args: Any, **kwargs: Any) -> JavaList:
        """silhouetteCoefficients(self: KShapeModel) -> JavaList

        Bound at engine/gateway/bind_kshape.cc:166."""
    def sumSquares(self, *args: Any, **kwargs: Any) -> float:
        """sumSquares(self: KShapeModel) -> float

        Bound at engine/gateway/bind_kshape.cc:175."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: KShapeModel) -> str

        Bound at engine/gateway/bind_kshape.cc:177."""

class KafkaTimeSeries(object):
    """Bound at engine/gateway/bind_series.cc:400.
    Registered as com.qelmar.dovrane.time_series.kafka.timeseries.KafkaTimeSeries."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def kafka(*args: Any, **kwargs: Any) -> TimeSeries:
        """kafka(arg0: object, arg1: object, arg2: object, arg3: object) -> TimeSeries
        kafka(arg0: object, arg1: object, arg2: object, arg3: object, arg4: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:401."""

class Kovalint(object):
    """Bound at engine/gateway/bind_kshape.cc:181.
    Registered as com.qelmar.dovrane.time_series.ml.clustering.k_shape.Kovalint."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def explore(*args: Any, **kwargs: Any) -> KShapeModel:
        """explore(arg0: object, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object) -> KShapeModel

        Bound at engine/gateway/bind_kshape.cc:183."""
    @staticmethod
    def run(*args: Any, **kwargs: Any) -> KShapeModel:
        """run(arg0: object, arg1: object, arg2: object, arg3: object, arg4: object) -> KShapeModel

        Bound at engine/gateway/bind_kshape.cc:182."""

class MatcherThreshold(object):
    """Bound at engine/gateway/bind_mining.cc:126.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.containers.MatcherThreshold."""
    MS: MatcherThreshold
    PM: MatcherThreshold
    PS: MatcherThreshold
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: MatcherThreshold) -> str

        Bound at engine/gateway/bind_mining.cc:127."""

class MathReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:261.
    Registered as com.qelmar.dovrane.time_series.transforms.reducers.math.MathReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def absEnergy(*args: Any, **kwargs: Any) -> UnaryReducer:
        """absEnergy() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def absSumOfChanges(*args: Any, **kwargs: Any) -> UnaryReducer:
        """absSumOfChanges() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def autoCorrelation(*args: Any, **kwargs: Any) -> UnaryReducer:
        """autoCorrelation() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def average(*args: Any, **kwargs: Any) -> UnaryReducer:
        """average() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def c3(*args: Any, **kwargs: Any) -> UnaryReducer:
        """c3(arg0: object) -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:300."""
    @staticmethod
    def cdf(*args: Any, **kwargs: Any) -> UnaryReducer:
        """cdf(arg0: object, arg1: object, arg2: object) -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:295."""
    @staticmethod
    def convolve(*args: Any, **kwargs: Any) -> BinaryReducer:
        """convolve() -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def correlation(*args: Any, **kwargs: Any) -> BinaryReducer:
        """correlation() -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def crossCorrelation(*args: Any, **kwargs: Any) -> BinaryReducer:
        """crossCorrelation() -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def describe(*args: Any, **kwargs: Any) -> DescribeReducer:
        """describe() -> DescribeReducer

        Bound at engine/gateway/bind_transforms.cc:284."""
    @staticmethod
    def distanceCorrelation(*args: Any, **kwargs: Any) -> BinaryReducer:
        """distanceCorrelation() -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def distanceCovariance(*args: Any, **kwargs: Any) -> BinaryReducer:
        """distanceCovariance() -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def distanceVariance(*args: Any, **kwargs: Any) -> UnaryReducer:
        """distanceVariance() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def energyRatio(*args: Any, **kwargs: Any) -> UnaryReducer:
        """energyRatio(arg0: object) -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:301."""
    @staticmethod
    def entropy(*args: Any, **kwargs: Any) -> UnaryReducer:
        """entropy() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def fft(*args: Any, **kwargs: Any) -> UnaryReducer:
        """fft() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def histogram(*args: Any, **kwargs: Any) -> UnaryReducer:
        """histogram(arg0: object, arg1: object, arg2: object, arg3: object) -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:288."""
    @staticmethod
    def integral(*args: Any, **kwargs: Any) -> UnaryReducer:
        """integral() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def kurtosis(*args: Any, **kwargs: Any) -> UnaryReducer:
        """kurtosis() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def max(*args: Any, **kwargs: Any) -> UnaryReducer:
        """max() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def median(*args: Any, **kwargs: Any) -> UnaryReducer:
        """median() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def min(*args: Any, **kwargs: Any) -> UnaryReducer:
        """min() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def mutualInformation(*args: Any, **kwargs: Any) -> BinaryReducer:
        """mutualInformation() -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def percentile(*args: Any, **kwargs: Any) -> UnaryReducer:
        """percentile(arg0: object) -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:285."""
    @staticmethod
    def regression(*args: Any, **kwargs: Any) -> UnaryReducer:
        """regression(arg0: object) -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:305."""
    @staticmethod
    def skewness(*args: Any, **kwargs: Any) -> UnaryReducer:
        """skewness() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def standardDeviation(*args: Any, **kwargs: Any) -> UnaryReducer:
        """standardDeviation() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""
    @staticmethod
    def sum(*args: Any, **kwargs: Any) -> UnaryReducer:
        """sum() -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:262."""

class MathTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:100.
    Registered as com.qelmar.dovrane.time_series.transforms.transformers.math.MathTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def awgn(*args: Any, **kwargs: Any) -> Transform:
        """awgn() -> Transform
        awgn(arg0: object, arg1: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:121."""
    @staticmethod
    def detectAnomalies(*args: Any, **kwargs: Any) -> Transform:
        """detectAnomalies(arg0: object, arg1: object, arg2: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:107."""
    @staticmethod
    def detectAnomaliesWithInfo(*args: Any, **kwargs: Any) -> Transform:
        """detectAnomaliesWithInfo(arg0: object, arg1: object, arg2: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:114."""
    @staticmethod
    def difference(*args: Any, **kwargs: Any) -> Transform:
        """difference() -> Transform

        Bound at engine/gateway/bind_transforms.cc:106."""
    @staticmethod
    def discreteCosine(*args: Any, **kwargs: Any) -> Transform:
        """discreteCosine() -> Transform

        Bound at engine/gateway/bind_transforms.cc:140."""
    @staticmethod
    def ema(*args: Any, **kwargs: Any) -> Transform:
        """ema(arg0: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:139."""
    @staticmethod
    def fitRegression(*args: Any, **kwargs: Any) -> Transform:
        """fitRegression(arg0: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:141."""
    @staticmethod
    def minMaxScaler(*args: Any, **kwargs: Any) -> Transform:
        """minMaxScaler() -> Transform
        minMaxScaler(arg0: object, arg1: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:144."""
    @staticmethod
    def mwgn(*args: Any, **kwargs: Any) -> Transform:
        """mwgn() -> Transform
        mwgn(arg0: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:130."""
    @staticmethod
    def paa(*args: Any, **kwargs: Any) -> Transform:
        """paa(arg0: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:133."""
    @staticmethod
    def sax(*args: Any, **kwargs: Any) -> Transform:
        """sax(arg0: object, arg1: object, arg2: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:134."""
    @staticmethod
    def zscore(*args: Any, **kwargs: Any) -> Transform:
        """zscore() -> Transform
        zscore(arg0: object, arg1: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:101."""

class MatrixProfilePythonConnector(object):
    """Bound at engine/gateway/bind_matrix_profile.cc:112.
    Registered as com.qelmar.dovrane.time_series.ml.matrix_profile.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def discords(*args: Any, **kwargs: Any) -> JavaList:
        """discords(arg0: object, arg1: object, arg2: object, arg3: object) -> JavaList

        Bound at engine/gateway/bind_matrix_profile.cc:149."""
    @staticmethod
    def fluss(*args: Any, **kwargs: Any) -> JavaList:
        """fluss(arg0: object, arg1: object) -> JavaList

        Bound at engine/gateway/bind_matrix_profile.cc:113."""
    @staticmethod
    def motifs(*args: Any, **kwargs: Any) -> Pair:
        """motifs(arg0: object, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object) -> Pair

        Bound at engine/gateway/bind_matrix_profile.cc:123."""

class MatrixProfiles(object):
    """Bound at engine/gateway/bind_matrix_profile.cc:85.
    Registered as com.qelmar.dovrane.time_series.ml.matrix_profile.MatrixProfiles."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def scrimpPlusPlus(*args: Any, **kwargs: Any) -> Pair:
        """scrimpPlusPlus(arg0: object, arg1: object, arg2: object, arg3: object) -> Pair

        Bound at engine/gateway/bind_matrix_profile.cc:100."""
    @staticmethod
    def stamp(*args: Any, **kwargs: Any) -> Pair:
        """stamp(arg0: object, arg1: object, arg2: object) -> Pair
        stamp(arg0: object, arg1: object, arg2: object, arg3: object, arg4: object) -> Pair

        Bound at engine/gateway/bind_matrix_profile.cc:86."""
    @staticmethod
    def stomp(*args: Any, **kwargs: Any) -> Pair:
        """stomp(arg0: object, arg1: object) -> Pair

        Bound at engine/gateway/bind_matrix_profile.cc:93."""

class MultiTimeSeries(EngineObject):
    """Bound at engine/gateway/bind_multiseries.cc:112.
    Registered as com.qelmar.dovrane.time_series.core.timeseries.MultiTimeSeries."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def cache(self, *args: Any, **kwargs: Any) -> None:
        """cache(self: MultiTimeSeries) -> None

        Bound at engine/gateway/bind_multiseries.cc:135."""
    @staticmethod
    def fromMap(*args: Any, **kwargs: Any) -> MultiTimeSeries:
        """fromMap(arg0: object) -> MultiTimeSeries

        Bound at engine/gateway/bind_multiseries.cc:113."""
    def get(self, *args: Any, **kwargs: Any) -> Any:
        """get(self: MultiTimeSeries, arg0: object) -> object

        Bound at engine/gateway/bind_multiseries.cc:129."""
    def keys(self, *args: Any, **kwargs: Any) -> JavaList:
        """keys(self: MultiTimeSeries) -> JavaList

        Bound at engine/gateway/bind_multiseries.cc:121."""
    @staticmethod
    def readObjectFile(*args: Any, **kwargs: Any) -> MultiTimeSeries:
        """readObjectFile(arg0: object) -> MultiTimeSeries

        Bound at engine/gateway/bind_multiseries.cc:114."""
    def reduce(self, *args: Any, **kwargs: Any) -> JavaMap:
        """reduce(self: MultiTimeSeries, arg0: UnaryReducer) -> JavaMap

        Bound at engine/gateway/bind_multiseries.cc:141."""
    def toStream(self, *args: Any, **kwargs: Any) -> Any:
        """toStream(self: MultiTimeSeries) -> tse::streams::Stream

        Bound at engine/gateway/bind_multiseries.cc:152."""
    def writer(self, *args: Any, **kwargs: Any) -> MultiTimeSeriesWriter:
        """writer(self: MultiTimeSeries) -> MultiTimeSeriesWriter

        Bound at engine/gateway/bind_multiseries.cc:140."""

class MultiTimeSeriesWriter(EngineObject):
    """Bound at engine/gateway/bind_multiseries.cc:85."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def encodeKey(self, *args: Any, **kwargs: Any) -> MultiTimeSeriesWriter:
        """encodeKey(self: MultiTimeSeriesWriter, arg0: object) -> MultiTimeSeriesWriter

        Bound at engine/gateway/bind_multiseries.cc:92."""
    def encodeValue(self, *args: Any, **kwargs: Any) -> MultiTimeSeriesWriter:
        """encodeValue(self: MultiTimeSeriesWriter, arg0: object) -> MultiTimeSeriesWriter

        Bound at engine/gateway/bind_multiseries.cc:86."""
    def objectFile(self, *args: Any, **kwargs: Any) -> None:
        """objectFile(self: MultiTimeSeriesWriter, arg0: object) -> None

        Bound at engine/gateway/bind_multiseries.cc:102."""
    def option(self, *args: Any, **kwargs: Any) -> MultiTimeSeriesWriter:
        """option(self: MultiTimeSeriesWriter, arg0: object, arg1: object) -> MultiTimeSeriesWriter

        Bound at engine/gateway/bind_multiseries.cc:97."""
    def save(self, *args: Any, **kwargs: Any) -> None:
        """save(self: MultiTimeSeriesWriter, arg0: object) -> None

        Bound at engine/gateway/bind_multiseries.cc:109."""

class Observation(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:69.
    Registered as com.qelmar.dovrane.time_series.core.utils.Observation."""
    def __eq__(self, *args: Any, **kwargs: Any) -> bool:
        """__eq__(self: Observation, arg0: handle) -> bool

        Bound at engine/gateway/bind_collections.cc:75."""
    def __hash__(self, *args: Any, **kwargs: Any) -> int:
        """__hash__(self: Observation) -> int

        Bound at engine/gateway/bind_collections.cc:75."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: Observation, arg0: object, arg1: object) -> None"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: Observation) -> str

        Bound at engine/gateway/bind_collections.cc:77."""
    def equals(self, *args: Any, **kwargs: Any) -> bool:
        """equals(self: Observation, arg0: handle) -> bool

        Bound at engine/gateway/bind_collections.cc:75."""
    def getTimeTick(self, *args: Any, **kwargs: Any) -> int:
        """getTimeTick(self: Observation) -> int

        Bound at engine/gateway/bind_collections.cc:73."""
    def getValue(self, *args: Any, **kwargs: Any) -> Any:
        """getValue(self: Observation) -> object

        Bound at engine/gateway/bind_collections.cc:74."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: Observation) -> str

        Bound at engine/gateway/bind_collections.cc:76."""

class ObservationCollection(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:116.
    Registered as com.qelmar.dovrane.time_series.core.utils.Maravell."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __len__(self, *args: Any, **kwargs: Any) -> int:
        """__len__(self: ObservationCollection) -> int

        Bound at engine/gateway/bind_collections.cc:158."""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: ObservationCollection) -> str

        Bound at engine/gateway/bind_collections.cc:160."""
    def __str__(self, *args: Any, **kwargs: Any) -> str:
        """__str__(self: ObservationCollection) -> str

        Bound at engine/gateway/bind_collections.cc:159."""
    def ceiling(self, *args: Any, **kwargs: Any) -> Any:
        """ceiling(self: ObservationCollection, arg0: object) -> object

        Bound at engine/gateway/bind_collections.cc:128."""
    def contains(self, *args: Any, **kwargs: Any) -> bool:
        """contains(self: ObservationCollection, arg0: object) -> bool

        Bound at engine/gateway/bind_collections.cc:124."""
    def equals(self, *args: Any, **kwargs: Any) -> bool:
        """equals(self: ObservationCollection, arg0: object) -> bool

        Bound at engine/gateway/bind_collections.cc:150."""
    def first(self, *args: Any, **kwargs: Any) -> Any:
        """first(self: ObservationCollection) -> object

        Bound at engine/gateway/bind_collections.cc:132."""
    def floor(self, *args: Any, **kwargs: Any) -> Any:
        """floor(self: ObservationCollection, arg0: object) -> object

        Bound at engine/gateway/bind_collections.cc:129."""
    def getTRS(self, *args: Any, **kwargs: Any) -> Any:
        """getTRS(self: ObservationCollection) -> object

        Bound at engine/gateway/bind_collections.cc:138."""
    def heldBytes(self, *args: Any, **kwargs: Any) -> int:
        """heldBytes(self: ObservationCollection) -> int

        Bound at engine/gateway/bind_collections.cc:156."""
    def higher(self, *args: Any, **kwargs: Any) -> Any:
        """higher(self: ObservationCollection, arg0: object) -> object

        Bound at engine/gateway/bind_collections.cc:130."""
    def isEmpty(self, *args: Any, **kwargs: Any) -> bool:
        """isEmpty(self: ObservationCollection) -> bool

        Bound at engine/gateway/bind_collections.cc:137."""
    def iterator(self, *args: Any, **kwargs: Any) -> ObservationIterator:
        """iterator(self: ObservationCollection) -> ObservationIterator

        Bound at engine/gateway/bind_collections.cc:149."""
    def last(self, *args: Any, **kwargs: Any) -> Any:
        """last(self: ObservationCollection) -> object

        Bound at engine/gateway/bind_collections.cc:134."""
    def lower(self, *args: Any, **kwargs: Any) -> Any:
        """lower(self: ObservationCollection, arg0: object) -> object

        Bound at engine/gateway/bind_collections.cc:131."""
    def size(self, *args: Any, **kwargs: Any) -> int:
        """size(self: ObservationCollection) -> int

        Bound at engine/gateway/bind_collections.cc:136."""
    def toArrays(self, *args: Any, **kwargs: Any) -> tuple:
        """toArrays(self: ObservationCollection) -> tuple

        Bound at engine/gateway/bind_collections.cc:157."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: ObservationCollection) -> str

        Bound at engine/gateway/bind_collections.cc:155."""
    def toTimeSeriesStream(self, *args: Any, **kwargs: Any) -> Any:
        """toTimeSeriesStream(self: ObservationCollection) -> tse::collections::Series
        toTimeSeriesStream(self: ObservationCollection, arg0: object) -> tse::collections::Series

        Bound at engine/gateway/bind_collections.cc:143."""

class ObservationCollectionBuilder(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:164.
    Registered as com.qelmar.dovrane.time_series.core.utils.ObservationCollectionBuilder."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: ObservationCollectionBuilder) -> None"""
    def add(self, *args: Any, **kwargs: Any) -> None:
        """add(self: ObservationCollectionBuilder, arg0: object) -> None
        add(self: ObservationCollectionBuilder, arg0: object, arg1: object) -> None

        Bound at engine/gateway/bind_collections.cc:166."""
    def result(self, *args: Any, **kwargs: Any) -> ObservationCollection:
        """result(self: ObservationCollectionBuilder) -> ObservationCollection

        Bound at engine/gateway/bind_collections.cc:176."""

class ObservationFields(object):
    """The fields of an Observation: _tsc, _time_tick, _value and _j_obs."""
    def __new__(self, *args: Any, **kwargs: Any) -> Any:
        """__new__(...)"""
    def __reduce__(self, *args: Any, **kwargs: Any) -> Any:
        """__reduce__(...)"""
    _j_obs: Any
    _time_tick: Any
    _tsc: Any
    _value: Any

class ObservationIterator(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:111."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def hasNext(self, *args: Any, **kwargs: Any) -> bool:
        """hasNext(self: ObservationIterator) -> bool

        Bound at engine/gateway/bind_collections.cc:112."""
    def next(self, *args: Any, **kwargs: Any) -> Observation:
        """next(self: ObservationIterator) -> Observation

        Bound at engine/gateway/bind_collections.cc:113."""

class Optional(EngineObject):
    """Bound at engine/gateway/bind_streams.cc:107."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def get(self, *args: Any, **kwargs: Any) -> Any:
        """get(self: Optional) -> object

        Bound at engine/gateway/bind_streams.cc:109."""
    def isPresent(self, *args: Any, **kwargs: Any) -> bool:
        """isPresent(self: Optional) -> bool

        Bound at engine/gateway/bind_streams.cc:108."""

class Orvanthes(object):
    """Bound at engine/gateway/bind_mining.cc:160.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.functions.Orvanthes."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def seq(*args: Any, **kwargs: Any) -> SequenceMatcher:
        """seq() -> SequenceMatcher

        Bound at engine/gateway/bind_mining.cc:161."""
    @staticmethod
    def sublist(*args: Any, **kwargs: Any) -> SequenceMatcher:
        """sublist(arg0: object) -> SequenceMatcher

        Bound at engine/gateway/bind_mining.cc:162."""
    @staticmethod
    def subseq(*args: Any, **kwargs: Any) -> SequenceMatcher:
        """subseq(arg0: object, arg1: MatcherThreshold) -> SequenceMatcher

        Bound at engine/gateway/bind_mining.cc:167."""

class Pair(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:185.
    Registered as com.qelmar.dovrane.time_series.core.utils.Pair."""
    def __eq__(self, *args: Any, **kwargs: Any) -> bool:
        """__eq__(self: Pair, arg0: handle) -> bool

        Bound at engine/gateway/bind_collections.cc:191."""
    def __hash__(self, *args: Any, **kwargs: Any) -> int:
        """__hash__(self: Pair) -> int

        Bound at engine/gateway/bind_collections.cc:191."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: Pair, arg0: object, arg1: object) -> None"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: Pair) -> str

        Bound at engine/gateway/bind_collections.cc:193."""
    def equals(self, *args: Any, **kwargs: Any) -> bool:
        """equals(self: Pair, arg0: handle) -> bool

        Bound at engine/gateway/bind_collections.cc:191."""
    def left(self, *args: Any, **kwargs: Any) -> Any:
        """left(self: Pair) -> object

        Bound at engine/gateway/bind_collections.cc:189."""
    def right(self, *args: Any, **kwargs: Any) -> Any:
        """right(self: Pair) -> object

        Bound at engine/gateway/bind_collections.cc:190."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: Pair) -> str

        Bound at engine/gateway/bind_collections.cc:192."""

class Pellamor(object):
    """Bound at engine/gateway/bind_curation.cc:279.
    Registered as com.qelmar.dovrane.time_series.ml.data_curation.Pellamor."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def getThreads(*args: Any, **kwargs: Any) -> int:
        """getThreads() -> int

        Bound at engine/gateway/bind_curation.cc:301."""
    @staticmethod
    def preparePythonToString(*args: Any, **kwargs: Any) -> Any:
        """preparePythonToString(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object) -> object
        preparePythonToString(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object, arg9: object) -> object
        preparePythonToString(arg0: MultiTimeSeries, arg1: object, arg2: object, arg3: object, arg4: object, arg5: object, arg6: object, arg7: object, arg8: object, arg9: object, arg10: object, arg11: object) -> object

        Bound at engine/gateway/bind_curation.cc:280."""
    @staticmethod
    def setThreads(*args: Any, **kwargs: Any) -> None:
        """setThreads(arg0: object) -> None

        Bound at engine/gateway/bind_curation.cc:296."""

class PythonConnector(object):
    """Bound at engine/gateway/bind_series.cc:363.
    Registered as com.qelmar.dovrane.time_series.core.utils.PythonConnector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def readDataFrameColumns(*args: Any, **kwargs: Any) -> TimeSeries:
        """readDataFrameColumns(arg0: object, arg1: object, arg2: object, arg3: object, arg4: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:365."""
    @staticmethod
    def readDataFrameJsonString(*args: Any, **kwargs: Any) -> TimeSeries:
        """readDataFrameJsonString(arg0: object, arg1: object, arg2: object, arg3: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:364."""

class PythonListMatcher(object):
    """Bound at engine/gateway/bind_mining.cc:174.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.functions.PythonListMatcher."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: PythonListMatcher, arg0: SequenceMatcher, arg1: ObservationCollection) -> None"""
    def matches(self, *args: Any, **kwargs: Any) -> ObservationCollection:
        """matches(self: PythonListMatcher, arg0: ItemSetSequence) -> ObservationCollection

        Bound at engine/gateway/bind_mining.cc:116."""

class PythonMathTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:153.
    Registered as com.qelmar.dovrane.time_series.transforms.transformers.math.PythonMathTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def decompose(*args: Any, **kwargs: Any) -> Transform:
        """decompose(arg0: object, arg1: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:154."""

class PythonSingletonMatcher(object):
    """Bound at engine/gateway/bind_mining.cc:175.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.functions.PythonSingletonMatcher."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: PythonSingletonMatcher, arg0: SequenceMatcher, arg1: ObservationCollection) -> None"""
    def matches(self, *args: Any, **kwargs: Any) -> ObservationCollection:
        """matches(self: PythonSingletonMatcher, arg0: ItemSetSequence) -> ObservationCollection

        Bound at engine/gateway/bind_mining.cc:116."""

class QuevoTimeSeries(object):
    """Bound at engine/gateway/bind_series.cc:377.
    Registered as com.qelmar.dovrane.time_series.quevo.timeseries.QuevoTimeSeries."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def quevo(*args: Any, **kwargs: Any) -> TimeSeries:
        """quevo(arg0: object, arg1: object, arg2: object) -> TimeSeries
        quevo(arg0: object, arg1: object, arg2: object, arg3: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:378."""

class RivoletFactory(object):
    """Bound at engine/gateway/bind_streams.cc:303.
    Registered as com.qelmar.dovrane.time_series.streaming.timeseries.Rivolet."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def reader(*args: Any, **kwargs: Any) -> Stream:
        """reader(arg0: object) -> Stream
        reader(arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:304."""

class Runtime(object):
    """Bound at engine/gateway/bind_streams.cc:286.
    Registered as java.lang.Runtime."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def availableProcessors(self, *args: Any, **kwargs: Any) -> int:
        """availableProcessors(self: Runtime) -> int

        Bound at engine/gateway/bind_streams.cc:288."""
    @staticmethod
    def getRuntime(*args: Any, **kwargs: Any) -> Runtime:
        """getRuntime() -> Runtime

        Bound at engine/gateway/bind_streams.cc:287."""

class SeasonSelector(object):
    """Bound at engine/gateway/bind_forecasting.cc:258.
    Registered as com.qelmar.dovrane.time_series.forecasting.season.SeasonSelector."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: SeasonSelector, arg0: object, arg1: object) -> None"""
    def getMultiSeasonLength(self, *args: Any, **kwargs: Any) -> JavaList:
        """getMultiSeasonLength(self: SeasonSelector, arg0: object, arg1: DoubleArray) -> JavaList

        Bound at engine/gateway/bind_forecasting.cc:272."""
    def getSeasonLength(self, *args: Any, **kwargs: Any) -> int:
        """getSeasonLength(self: SeasonSelector, arg0: DoubleArray) -> int

        Bound at engine/gateway/bind_forecasting.cc:266."""

class SegmentationTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:165.
    Registered as com.qelmar.dovrane.time_series.transforms.transformers.segmentation.SegmentationTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def cusum(*args: Any, **kwargs: Any) -> Transform:
        """cusum(arg0: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:189."""
    @staticmethod
    def dynamicThreshold(*args: Any, **kwargs: Any) -> Transform:
        """dynamicThreshold(arg0: object, arg1: object, arg2: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:170."""
    @staticmethod
    def regression(*args: Any, **kwargs: Any) -> Transform:
        """regression(arg0: object, arg1: object, arg2: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:177."""
    @staticmethod
    def staticThreshold(*args: Any, **kwargs: Any) -> Transform:
        """staticThreshold(arg0: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:166."""
    @staticmethod
    def statisticalChangePoint(*args: Any, **kwargs: Any) -> Transform:
        """statisticalChangePoint(arg0: object, arg1: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:183."""

class SequenceMatcher(EngineObject):
    """Bound at engine/gateway/bind_mining.cc:156."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: SequenceMatcher) -> str

        Bound at engine/gateway/bind_mining.cc:157."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: SequenceMatcher) -> str

        Bound at engine/gateway/bind_mining.cc:157."""

class SequenceMining(object):
    """Bound at engine/gateway/bind_mining.cc:348.
    Registered as com.qelmar.dovrane.time_series.ml.sequence_mining.SequenceMining."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def discriminatory(*args: Any, **kwargs: Any) -> BexmoraModel:
        """discriminatory(arg0: MultiTimeSeries, arg1: MultiTimeSeries, arg2: object, arg3: object, arg4: object) -> BexmoraModel

        Bound at engine/gateway/bind_mining.cc:357."""
    @staticmethod
    def frequent(*args: Any, **kwargs: Any) -> CrebbolinModel:
        """frequent(arg0: MultiTimeSeries, arg1: object, arg2: object) -> CrebbolinModel

        Bound at engine/gateway/bind_mining.cc:349."""
    @staticmethod
    def getThreads(*args: Any, **kwargs: Any) -> int:
        """getThreads() -> int

        Bound at engine/gateway/bind_mining.cc:378."""
    @staticmethod
    def multiSeries(*args: Any, **kwargs: Any) -> MultiTimeSeries:
        """multiSeries(arg0: object) -> MultiTimeSeries

        Bound at engine/gateway/bind_mining.cc:368."""
    @staticmethod
    def setThreads(*args: Any, **kwargs: Any) -> None:
        """setThreads(arg0: object) -> None

        Bound at engine/gateway/bind_mining.cc:373."""

class StatReducers(object):
    """Bound at engine/gateway/bind_transforms.cc:222.
    Registered as com.qelmar.dovrane.time_series.transforms.reducers.stats.StatReducers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def adf(*args: Any, **kwargs: Any) -> UnaryReducer:
        """adf(arg0: object) -> UnaryReducer
        adf(arg0: object, arg1: object) -> UnaryReducer

        Bound at engine/gateway/bind_transforms.cc:223."""
    @staticmethod
    def granger(*args: Any, **kwargs: Any) -> BinaryReducer:
        """granger(arg0: object) -> BinaryReducer

        Bound at engine/gateway/bind_transforms.cc:228."""

class StatTransformers(object):
    """Bound at engine/gateway/bind_transforms.cc:197.
    Registered as com.qelmar.dovrane.time_series.transforms.transformers.stats.StatTransformers."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    @staticmethod
    def augmentedDickeyFuller(*args: Any, **kwargs: Any) -> Transform:
        """augmentedDickeyFuller(arg0: object, arg1: object, arg2: object, arg3: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:198."""
    @staticmethod
    def grangerCausality(*args: Any, **kwargs: Any) -> Transform:
        """grangerCausality(arg0: object, arg1: object, arg2: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:206."""
    @staticmethod
    def ljungBox(*args: Any, **kwargs: Any) -> Transform:
        """ljungBox(arg0: object, arg1: object, arg2: object, arg3: object) -> Transform

        Bound at engine/gateway/bind_transforms.cc:212."""

class Statistics(EngineObject):
    """Bound at engine/gateway/bind_series.cc:441.
    Registered as com.qelmar.dovrane.time_series.core.utils.Statistics."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: Statistics) -> str

        Bound at engine/gateway/bind_series.cc:454."""
    def count(self, *args: Any, **kwargs: Any) -> int:
        """count(self: Statistics) -> int

        Bound at engine/gateway/bind_series.cc:447."""
    def first(self, *args: Any, **kwargs: Any) -> Any:
        """first(self: Statistics) -> object

        Bound at engine/gateway/bind_series.cc:445."""
    def frequency(self, *args: Any, **kwargs: Any) -> int:
        """frequency(self: Statistics) -> int

        Bound at engine/gateway/bind_series.cc:444."""
    def last(self, *args: Any, **kwargs: Any) -> Any:
        """last(self: Statistics) -> object

        Bound at engine/gateway/bind_series.cc:446."""
    def maxInterArrivalTime(self, *args: Any, **kwargs: Any) -> int:
        """maxInterArrivalTime(self: Statistics) -> int

        Bound at engine/gateway/bind_series.cc:450."""
    def meanInterArrivalTime(self, *args: Any, **kwargs: Any) -> float:
        """meanInterArrivalTime(self: Statistics) -> float

        Bound at engine/gateway/bind_series.cc:452."""
    def minInterArrivalTime(self, *args: Any, **kwargs: Any) -> int:
        """minInterArrivalTime(self: Statistics) -> int

        Bound at engine/gateway/bind_series.cc:448."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: Statistics) -> str

        Bound at engine/gateway/bind_series.cc:453."""
    def top(self, *args: Any, **kwargs: Any) -> Any:
        """top(self: Statistics) -> object

        Bound at engine/gateway/bind_series.cc:442."""
    def unique(self, *args: Any, **kwargs: Any) -> int:
        """unique(self: Statistics) -> int

        Bound at engine/gateway/bind_series.cc:443."""

class Stream(EngineObject):
    """Bound at engine/gateway/bind_streams.cc:120."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def addSink(self, *args: Any, **kwargs: Any) -> Stream:
        """addSink(self: Stream, arg0: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:136."""
    def fillna(self, *args: Any, **kwargs: Any) -> Stream:
        """fillna(self: Stream, arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:174."""
    def filter(self, *args: Any, **kwargs: Any) -> Stream:
        """filter(self: Stream, arg0: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:164."""
    def flatMap(self, *args: Any, **kwargs: Any) -> Stream:
        """flatMap(self: Stream, arg0: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:169."""
    def fullJoin(self, *args: Any, **kwargs: Any) -> Stream:
        """fullJoin(self: Stream, arg0: object, arg1: object, arg2: object, arg3: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:216."""
    def getTRS(self, *args: Any, **kwargs: Any) -> Any:
        """getTRS(self: Stream) -> object

        Bound at engine/gateway/bind_streams.cc:246."""
    def innerJoin(self, *args: Any, **kwargs: Any) -> Stream:
        """innerJoin(self: Stream, arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:196."""
    def intervalJoin(self, *args: Any, **kwargs: Any) -> Stream:
        """intervalJoin(self: Stream, arg0: object, arg1: object, arg2: object, arg3: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:220."""
    def iterator(self, *args: Any, **kwargs: Any) -> StreamIterator:
        """iterator(self: Stream) -> StreamIterator

        Bound at engine/gateway/bind_streams.cc:134."""
    def leftJoin(self, *args: Any, **kwargs: Any) -> Stream:
        """leftJoin(self: Stream, arg0: object, arg1: object, arg2: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:200."""
    def leftOuterJoin(self, *args: Any, **kwargs: Any) -> Stream:
        """leftOuterJoin(self: Stream, arg0: object, arg1: object, arg2: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:208."""
    def map(self, *args: Any, **kwargs: Any) -> Stream:
        """map(self: Stream, arg0: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:152."""
    def mapWithKey(self, *args: Any, **kwargs: Any) -> Stream:
        """mapWithKey(self: Stream, arg0: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:157."""
    def partition(self, *args: Any, **kwargs: Any) -> Stream:
        """partition(self: Stream, arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:238."""
    def peek(self, *args: Any, **kwargs: Any) -> Optional:
        """peek(self: Stream) -> Optional

        Bound at engine/gateway/bind_streams.cc:129."""
    def poll(self, *args: Any, **kwargs: Any) -> Any:
        """poll(self: Stream) -> object
        poll(self: Stream, arg0: object) -> object

        Bound at engine/gateway/bind_streams.cc:126."""
    def resample(self, *args: Any, **kwargs: Any) -> Stream:
        """resample(self: Stream, arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:180."""
    def rightJoin(self, *args: Any, **kwargs: Any) -> Stream:
        """rightJoin(self: Stream, arg0: object, arg1: object, arg2: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:204."""
    def rightOuterJoin(self, *args: Any, **kwargs: Any) -> Stream:
        """rightOuterJoin(self: Stream, arg0: object, arg1: object, arg2: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:212."""
    def run(self, *args: Any, **kwargs: Any) -> None:
        """run(self: Stream) -> None

        Bound at engine/gateway/bind_streams.cc:121."""
    def segment(self, *args: Any, **kwargs: Any) -> Stream:
        """segment(self: Stream, arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:186."""
    def segmentByAnchor(self, *args: Any, **kwargs: Any) -> Stream:
        """segmentByAnchor(self: Stream, arg0: object, arg1: object, arg2: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:194."""
    def segmentByTime(self, *args: Any, **kwargs: Any) -> Stream:
        """segmentByTime(self: Stream, arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:192."""
    def segmentSeriesByAnchor(self, *args: Any, **kwargs: Any) -> Stream:
        """segmentSeriesByAnchor(self: Stream, arg0: object, arg1: object, arg2: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:195."""
    def segmentSeriesByTime(self, *args: Any, **kwargs: Any) -> Stream:
        """segmentSeriesByTime(self: Stream, arg0: object, arg1: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:193."""
    def toObservationStream(self, *args: Any, **kwargs: Any) -> Stream:
        """toObservationStream(self: Stream) -> Stream

        Bound at engine/gateway/bind_streams.cc:142."""
    def toSarrowin(self, *args: Any, **kwargs: Any) -> Stream:
        """toSarrowin(self: Stream) -> Stream

        Bound at engine/gateway/bind_streams.cc:147."""
    def withTRS(self, *args: Any, **kwargs: Any) -> Stream:
        """withTRS(self: Stream, arg0: object) -> Stream

        Bound at engine/gateway/bind_streams.cc:233."""

class StreamEmitter(EngineObject):
    """Bound at engine/gateway/bind_streams.cc:111."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def emit(self, *args: Any, **kwargs: Any) -> None:
        """emit(self: StreamEmitter, arg0: object) -> None

        Bound at engine/gateway/bind_streams.cc:112."""
    def end(self, *args: Any, **kwargs: Any) -> None:
        """end(self: StreamEmitter) -> None

        Bound at engine/gateway/bind_streams.cc:113."""

class StreamIterator(object):
    """Bound at engine/gateway/bind_streams.cc:115."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def next(self, *args: Any, **kwargs: Any) -> Any:
        """next(self: StreamIterator) -> object

        Bound at engine/gateway/bind_streams.cc:116."""

class TRS(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:229.
    Registered as com.qelmar.dovrane.time_series.core.utils.TRS."""
    def __eq__(self, *args: Any, **kwargs: Any) -> bool:
        """__eq__(self: TRS, arg0: handle) -> bool

        Bound at engine/gateway/bind_collections.cc:234."""
    def __hash__(self, *args: Any, **kwargs: Any) -> int:
        """__hash__(self: TRS) -> int

        Bound at engine/gateway/bind_collections.cc:234."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: TRS) -> str

        Bound at engine/gateway/bind_collections.cc:236."""
    def equals(self, *args: Any, **kwargs: Any) -> bool:
        """equals(self: TRS, arg0: handle) -> bool

        Bound at engine/gateway/bind_collections.cc:234."""
    def getGranularityMillis(self, *args: Any, **kwargs: Any) -> int:
        """getGranularityMillis(self: TRS) -> int

        Bound at engine/gateway/bind_collections.cc:232."""
    def getStartMicros(self, *args: Any, **kwargs: Any) -> int:
        """getStartMicros(self: TRS) -> int

        Bound at engine/gateway/bind_collections.cc:233."""
    @staticmethod
    def of(*args: Any, **kwargs: Any) -> TRS:
        """of(arg0: Duration, arg1: ZonedDateTime) -> TRS

        Bound at engine/gateway/bind_collections.cc:230."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: TRS) -> str

        Bound at engine/gateway/bind_collections.cc:235."""

class TimeSeries(EngineObject):
    """Bound at engine/gateway/bind_series.cc:242.
    Registered as com.qelmar.dovrane.time_series.core.timeseries.TimeSeries."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __len__(self, *args: Any, **kwargs: Any) -> int:
        """__len__(self: TimeSeries) -> int

        Bound at engine/gateway/bind_series.cc:359."""
    def cache(self, *args: Any, **kwargs: Any) -> None:
        """cache(self: TimeSeries) -> None

        Bound at engine/gateway/bind_series.cc:268."""
    def collect(self, *args: Any, **kwargs: Any) -> ObservationCollection:
        """collect(self: TimeSeries) -> ObservationCollection

        Bound at engine/gateway/bind_series.cc:267."""
    def describe(self, *args: Any, **kwargs: Any) -> Statistics:
        """describe(self: TimeSeries) -> Statistics

        Bound at engine/gateway/bind_series.cc:337."""
    def fillna(self, *args: Any, **kwargs: Any) -> TimeSeries:
        """fillna(self: TimeSeries, arg0: object, arg1: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:293."""
    def filter(self, *args: Any, **kwargs: Any) -> TimeSeries:
        """filter(self: TimeSeries, arg0: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:287."""
    @staticmethod
    def fromNumbers(*args: Any, **kwargs: Any) -> Any:
        """fromNumbers(arg0: object, arg1: object) -> object

        Bound at engine/gateway/bind_series.cc:266."""
    @staticmethod
    def fromObservations(*args: Any, **kwargs: Any) -> TimeSeries:
        """fromObservations(arg0: object) -> TimeSeries
        fromObservations(arg0: object, arg1: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:243."""
    def getTRS(self, *args: Any, **kwargs: Any) -> Any:
        """getTRS(self: TimeSeries) -> object

        Bound at engine/gateway/bind_series.cc:270."""
    @staticmethod
    def list(*args: Any, **kwargs: Any) -> TimeSeries:
        """list(arg0: object) -> TimeSeries
        list(arg0: object, arg1: object) -> TimeSeries
        list(arg0: object, arg1: object, arg2: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:259."""
    def map(self, *args: Any, **kwargs: Any) -> TimeSeries:
        """map(self: TimeSeries, arg0: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:281."""
    @staticmethod
    def reader(*args: Any, **kwargs: Any) -> TimeSeries:
        """reader(arg0: object) -> TimeSeries
        reader(arg0: object, arg1: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:252."""
    def reduce(self, *args: Any, **kwargs: Any) -> Any:
        """reduce(self: TimeSeries, arg0: object) -> object
        reduce(self: TimeSeries, arg0: object, arg1: object) -> object

        Bound at engine/gateway/bind_series.cc:300."""
    def size(self, *args: Any, **kwargs: Any) -> int:
        """size(self: TimeSeries) -> int

        Bound at engine/gateway/bind_series.cc:269."""
    def toArrays(self, *args: Any, **kwargs: Any) -> tuple:
        """toArrays(self: TimeSeries) -> tuple

        Bound at engine/gateway/bind_series.cc:352."""
    def toColumns(self, *args: Any, **kwargs: Any) -> Pair:
        """toColumns(self: TimeSeries) -> Pair

        Bound at engine/gateway/bind_series.cc:342."""
    def toStream(self, *args: Any, **kwargs: Any) -> Any:
        """toStream(self: TimeSeries) -> tse::streams::Stream

        Bound at engine/gateway/bind_series.cc:358."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: TimeSeries) -> str

        Bound at engine/gateway/bind_series.cc:353."""
    def transform(self, *args: Any, **kwargs: Any) -> TimeSeries:
        """transform(self: TimeSeries, arg0: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:323."""
    def withTRS(self, *args: Any, **kwargs: Any) -> TimeSeries:
        """withTRS(self: TimeSeries, arg0: object) -> TimeSeries

        Bound at engine/gateway/bind_series.cc:275."""

class TimeUnits(object):
    """Bound at engine/gateway/bind_forecasting.cc:150.
    Registered as com.qelmar.dovrane.time_series.forecasting.timeseries.TimeUnits."""
    Undefined: TimeUnits
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: TimeUnits) -> str

        Bound at engine/gateway/bind_forecasting.cc:151."""

class Transform(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:47."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class UnaryReducer(EngineObject):
    """Bound at engine/gateway/bind_series.cc:458."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""

class ValueCounts(EngineObject):
    """Bound at engine/gateway/bind_transforms.cc:51."""
    def __contains__(self, *args: Any, **kwargs: Any) -> bool:
        """__contains__(self: ValueCounts, arg0: handle) -> bool

        Bound at engine/gateway/bind_transforms.cc:91."""
    def __getitem__(self, *args: Any, **kwargs: Any) -> int:
        """__getitem__(self: ValueCounts, arg0: handle) -> int

        Bound at engine/gateway/bind_transforms.cc:85."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __iter__(self, *args: Any, **kwargs: Any) -> Any:
        """__iter__(self: ValueCounts) -> object

        Bound at engine/gateway/bind_transforms.cc:93."""
    def __len__(self, *args: Any, **kwargs: Any) -> int:
        """__len__(self: ValueCounts) -> int

        Bound at engine/gateway/bind_transforms.cc:84."""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: ValueCounts) -> str

        Bound at engine/gateway/bind_transforms.cc:94."""
    def get(self, *args: Any, **kwargs: Any) -> Any:
        """get(self: ValueCounts, arg0: handle) -> object

        Bound at engine/gateway/bind_transforms.cc:64."""
    def items(self, *args: Any, **kwargs: Any) -> list:
        """items(self: ValueCounts) -> list

        Bound at engine/gateway/bind_transforms.cc:76."""
    def keys(self, *args: Any, **kwargs: Any) -> list:
        """keys(self: ValueCounts) -> list

        Bound at engine/gateway/bind_transforms.cc:69."""
    def size(self, *args: Any, **kwargs: Any) -> int:
        """size(self: ValueCounts) -> int

        Bound at engine/gateway/bind_transforms.cc:63."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: ValueCounts) -> str

        Bound at engine/gateway/bind_transforms.cc:83."""
    def values(self, *args: Any, **kwargs: Any) -> list:
        """values(self: ValueCounts) -> list

        Bound at engine/gateway/bind_transforms.cc:70."""

class Vosterin(EngineObject):
    """Bound at engine/gateway/bind_forecasting.cc:155.
    Registered as com.qelmar.dovrane.time_series.forecasting.models.Vosterin."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(self: Vosterin, arg0: Algorithm) -> None"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: Vosterin) -> str

        Bound at engine/gateway/bind_forecasting.cc:217."""
    def __str__(self, *args: Any, **kwargs: Any) -> str:
        """__str__(self: Vosterin) -> str

        Bound at engine/gateway/bind_forecasting.cc:213."""
    def boundsAt(self, *args: Any, **kwargs: Any) -> DoubleArray:
        """boundsAt(self: Vosterin, arg0: object, arg1: object) -> DoubleArray

        Bound at engine/gateway/bind_forecasting.cc:174."""
    def errorAt(self, *args: Any, **kwargs: Any) -> float:
        """errorAt(self: Vosterin, arg0: object) -> float

        Bound at engine/gateway/bind_forecasting.cc:183."""
    def forecastAt(self, *args: Any, **kwargs: Any) -> float:
        """forecastAt(self: Vosterin, arg0: object) -> float

        Bound at engine/gateway/bind_forecasting.cc:169."""
    def getAverageInterval(self, *args: Any, **kwargs: Any) -> float:
        """getAverageInterval(self: Vosterin) -> float

        Bound at engine/gateway/bind_forecasting.cc:193."""
    def getErrorHorizonLength(self, *args: Any, **kwargs: Any) -> int:
        """getErrorHorizonLength(self: Vosterin) -> int

        Bound at engine/gateway/bind_forecasting.cc:197."""
    def getInitialTimeUpdated(self, *args: Any, **kwargs: Any) -> int:
        """getInitialTimeUpdated(self: Vosterin) -> int

        Bound at engine/gateway/bind_forecasting.cc:201."""
    def getLastTimeUpdated(self, *args: Any, **kwargs: Any) -> int:
        """getLastTimeUpdated(self: Vosterin) -> int

        Bound at engine/gateway/bind_forecasting.cc:205."""
    def isInitialized(self, *args: Any, **kwargs: Any) -> bool:
        """isInitialized(self: Vosterin) -> bool

        Bound at engine/gateway/bind_forecasting.cc:188."""
    def resetModel(self, *args: Any, **kwargs: Any) -> None:
        """resetModel(self: Vosterin) -> None

        Bound at engine/gateway/bind_forecasting.cc:192."""
    def toString(self, *args: Any, **kwargs: Any) -> str:
        """toString(self: Vosterin) -> str

        Bound at engine/gateway/bind_forecasting.cc:209."""
    def updateModel(self, *args: Any, **kwargs: Any) -> None:
        """updateModel(self: Vosterin, arg0: object, arg1: object, arg2: object) -> None

        Bound at engine/gateway/bind_forecasting.cc:160."""

class ZonedDateTime(EngineObject):
    """Bound at engine/gateway/bind_collections.cc:218.
    Registered as java.time.ZonedDateTime."""
    def __init__(self, *args: Any, **kwargs: Any) -> None:
        """__init__(...)"""
    def __repr__(self, *args: Any, **kwargs: Any) -> str:
        """__repr__(self: ZonedDateTime) -> str

        Bound at engine/gateway/bind_collections.cc:226."""
    def getEpochMicros(self, *args: Any, **kwargs: Any) -> int:
        """getEpochMicros(self: ZonedDateTime) -> int

        Bound at engine/gateway/bind_collections.cc:224."""
    def getOffsetSeconds(self, *args: Any, **kwargs: Any) -> int:
        """getOffsetSeconds(self: ZonedDateTime) -> int

        Bound at engine/gateway/bind_collections.cc:225."""
    @staticmethod
    def parse(*args: Any, **kwargs: Any) -> ZonedDateTime:
        """parse(arg0: object, arg1: DateTimeFormatter) -> ZonedDateTime

        Bound at engine/gateway/bind_collections.cc:219."""

class _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms_duplicate:
    DuplicateReducers: type[DuplicateReducers]
    DuplicateTransformers: type[DuplicateTransformers]

class _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms_general:
    GeneralReducers: type[GeneralReducers]

class _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms:
    duplicate: _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms_duplicate
    general: _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms_general

class _JvmPackage_com_qelmar_dovrane_time_series_core_timeseries:
    MultiTimeSeries: type[MultiTimeSeries]
    TimeSeries: type[TimeSeries]

class _JvmPackage_com_qelmar_dovrane_time_series_core_utils:
    DescribeReducer: type[DescribeReducer]
    Maravell: type[ObservationCollection]
    Observation: type[Observation]
    ObservationCollectionBuilder: type[ObservationCollectionBuilder]
    Pair: type[Pair]
    PythonConnector: type[PythonConnector]
    Statistics: type[Statistics]
    TRS: type[TRS]

class _JvmPackage_com_qelmar_dovrane_time_series_core:
    core_transforms: _JvmPackage_com_qelmar_dovrane_time_series_core_core_transforms
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_core_timeseries
    utils: _JvmPackage_com_qelmar_dovrane_time_series_core_utils

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting_algorithms:
    Algorithms: type[Algorithms]

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting_models:
    Vosterin: type[Vosterin]

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting_season:
    SeasonSelector: type[SeasonSelector]

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting_timeseries:
    TimeUnits: type[TimeUnits]

class _JvmPackage_com_qelmar_dovrane_time_series_forecasting:
    algorithms: _JvmPackage_com_qelmar_dovrane_time_series_forecasting_algorithms
    models: _JvmPackage_com_qelmar_dovrane_time_series_forecasting_models
    season: _JvmPackage_com_qelmar_dovrane_time_series_forecasting_season
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_forecasting_timeseries

class _JvmPackage_com_qelmar_dovrane_time_series_kafka_timeseries:
    KafkaTimeSeries: type[KafkaTimeSeries]

class _JvmPackage_com_qelmar_dovrane_time_series_kafka:
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_kafka_timeseries

class _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering_k_shape_containers:
    Formadel: type[KShapeModel]
    InitializationStrategies: type[InitializationStrategies]

class _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering_k_shape:
    Kovalint: type[Kovalint]
    containers: _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering_k_shape_containers

class _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering:
    PythonConnector: type[ClusteringPythonConnector]
    k_shape: _JvmPackage_com_qelmar_dovrane_time_series_ml_clustering_k_shape

class _JvmPackage_com_qelmar_dovrane_time_series_ml_data_curation:
    Pellamor: type[Pellamor]
    PythonConnector: type[CurationPythonConnector]

class _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining_containers:
    DiscriminatoryItemSet: type[DiscriminatoryItemSet]
    DiscriminatoryItemSetModel: type[DiscriminatoryItemSetModel]
    DiscriminatoryStatistics: type[DiscriminatoryStatistics]
    DurationStatistics: type[DurationStatistics]
    FrequentItemSet: type[FrequentItemSet]
    FrequentItemSetModel: type[FrequentItemSetModel]
    FrequentStatistics: type[FrequentStatistics]

class _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining_functions:
    ItemSetMatcher: type[ItemSetMatcher]

class _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining:
    ItemSetMining: type[ItemSetMining]
    containers: _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining_containers
    functions: _JvmPackage_com_qelmar_dovrane_time_series_ml_itemset_mining_functions

class _JvmPackage_com_qelmar_dovrane_time_series_ml_matrix_profile:
    MatrixProfiles: type[MatrixProfiles]
    PythonConnector: type[MatrixProfilePythonConnector]

class _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining_containers:
    BexmoraModel: type[BexmoraModel]
    CrebbolinModel: type[CrebbolinModel]
    DiscriminatorySubSequence: type[DiscriminatorySubSequence]
    FrequentSubSequence: type[FrequentSubSequence]
    ItemSetSequence: type[ItemSetSequence]
    MatcherThreshold: type[MatcherThreshold]

class _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining_functions:
    Orvanthes: type[Orvanthes]
    PythonListMatcher: type[PythonListMatcher]
    PythonSingletonMatcher: type[PythonSingletonMatcher]

class _JvmPackage_com_qelmar_dovrane_time_series_ml_sequence_mining:
    SequenceMining: type[SequenceMining]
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

class _JvmPackage_com_qelmar_dovrane_time_series_quevo:
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_quevo_timeseries

class _JvmPackage_com_qelmar_dovrane_time_series_streaming_timeseries:
    Fluvenna: type[FluvennaFactory]
    Rivolet: type[RivoletFactory]

class _JvmPackage_com_qelmar_dovrane_time_series_streaming:
    timeseries: _JvmPackage_com_qelmar_dovrane_time_series_streaming_timeseries

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_forecastors:
    PythonConnector: type[ForecastingPythonConnector]

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_distance:
    DistanceReducers: type[DistanceReducers]

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_math:
    MathReducers: type[MathReducers]

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_stats:
    StatReducers: type[StatReducers]

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers:
    distance: _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_distance
    math: _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_math
    stats: _JvmPackage_com_qelmar_dovrane_time_series_transforms_reducers_stats

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_math:
    MathTransformers: type[MathTransformers]
    PythonMathTransformers: type[PythonMathTransformers]

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_segmentation:
    SegmentationTransformers: type[SegmentationTransformers]

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_stats:
    StatTransformers: type[StatTransformers]

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers:
    math: _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_math
    segmentation: _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_segmentation
    stats: _JvmPackage_com_qelmar_dovrane_time_series_transforms_transformers_stats

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_utils_interpolators:
    Interpolators: type[Interpolators]

class _JvmPackage_com_qelmar_dovrane_time_series_transforms_utils_python:
    Expression: type[Expression]
    Expressions: type[Expressions]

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
    FileOutputStream: type[FileOutputStream]

class _JvmPackage_java_lang:
    Double: type[Double]
    Runtime: type[Runtime]

class _JvmPackage_java_time_format:
    DateTimeFormatter: type[DateTimeFormatter]

class _JvmPackage_java_time:
    Duration: type[Duration]
    ZonedDateTime: type[ZonedDateTime]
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
