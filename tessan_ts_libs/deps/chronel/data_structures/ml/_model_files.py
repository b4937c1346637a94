"""Opening a JVM input stream for a model loader."""


def input_stream(tsc, path):
    """A JVM input stream on ``path`` when it is a text, else ``path`` itself (already a
    stream)."""
    if isinstance(path, str):
        return tsc._jvm.java.io.FileInputStream(path)
    return path

