"""The language of the message catalogue."""


class GlobalizationUtil:
    """Answers the language code of the message texts; always English."""

    @staticmethod
    def get_language():
        return "en"
