"""Expressions the engine evaluates in place of Python callables."""


def _wrap_object_expression(obj):
    """The engine function an argument stands for: adapters go as they are."""
    return obj
