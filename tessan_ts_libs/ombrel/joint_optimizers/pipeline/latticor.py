"""The parameter grid of a pipeline search."""


class OMBRELParamGrid:
    pass
