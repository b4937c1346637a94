"""Opening the engine's file streams for mining-model files."""


def input_stream(tsc, path):
    """A JVM input stream on ``path`` when it is a text, else ``path`` itself (already a
    stream)."""
    if isinstance(path, str):
        return tsc._jvm.java.io.FileInputStream(path)
    return path


def save_model(tsc, j_model, path):
    """Has the engine write ``j_model`` to the file at ``path`` (a text), which is closed
    afterwards, or to the JVM output stream ``path``, which is left open."""
    if not isinstance(path, str):
        j_model.save(path)
        return
    stream = tsc._jvm.java.io.FileOutputStream(path)
    try:
        j_model.save(stream)
    finally:
        stream.close()
