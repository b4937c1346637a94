"""The graph, pipeline and parameter-grid carriers of a pipeline search."""

import pytest
from sklearn.base import clone

from tessan_ts_libs.ombrel.joint_optimizers.pipeline.ductavel import OMBRELPipeline
from tessan_ts_libs.ombrel.joint_optimizers.pipeline.graph import OMBRELGraph
from tessan_ts_libs.ombrel.joint_optimizers.pipeline.latticor import OMBRELParamGrid


class _Digraph:
    def number_of_nodes(self):
        return 3

    def number_of_edges(self):
        return 2


def test_graph_answers_its_state_and_counts():
    graph = OMBRELGraph()
    paths = [["Start", "scale", "ridge"]]
    graph.paths = paths
    graph._graph = _Digraph()
    graph._stages = [["scale"], ["ridge"]]
    assert graph.paths is paths and graph.digraph is graph._graph and graph.stages is graph._stages
    assert (graph.number_of_nodes, graph.number_of_edges) == (3, 2)


@pytest.mark.parametrize("name", ["stages", "digraph", "number_of_nodes", "number_of_edges"])
def test_graph_properties_are_read_only_and_fail_clearly_before_state_is_set(name):
    graph = OMBRELGraph()
    with pytest.raises(AttributeError):
        getattr(graph, name)
    with pytest.raises(AttributeError):
        setattr(graph, name, [])


def test_pipeline_reads_through_its_graph():
    pipeline = OMBRELPipeline()
    assert OMBRELPipeline.SOURCE_NODE_LABEL == pipeline.SOURCE_NODE_LABEL == "Start"
    assert pipeline.get_params() == {}
    with pytest.raises(AttributeError, match="_ombrelgraph"):
        _ = pipeline.paths
    graph = OMBRELGraph()
    graph.paths = [["Start"]]
    graph._stages = []
    pipeline._ombrelgraph = graph
    assert pipeline.ombrelgraph is graph and pipeline.paths is graph.paths and pipeline.stages is graph._stages
    with pytest.raises(AttributeError):
        pipeline.paths = []
    copy = clone(pipeline)
    assert type(copy) is OMBRELPipeline and not hasattr(copy, "_ombrelgraph")


def test_param_grids_are_plain_objects_with_identity():
    first, second = OMBRELParamGrid(), OMBRELParamGrid()
    assert first != second and first == first and hash(first) != hash(second)
    assert vars(first) == {}
