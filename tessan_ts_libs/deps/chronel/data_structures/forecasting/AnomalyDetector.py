"""The anomaly detector made by the context: it holds a confidence level and nothing else."""


class AnomalyDetector:
    def __init__(self, confidence):
        self.confidence = confidence

    def __repr__(self):
        return f"AnomalyDetector(confidence={self.confidence!r})"
