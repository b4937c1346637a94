"""The message catalogue: identifiers to user-facing texts, read once per process."""

import json
import os

import tessan_ts_libs.utils.messages as _package
from tessan_ts_libs.utils.messages.linguarel import GlobalizationUtil

_FALLBACK_LOCALE = "en"


def _file_name(locale):
    return "messages_" + locale + ".json"


def _read_message_file(file_name):
    path = os.path.join(os.path.dirname(_package.__file__), file_name)
    with open(path, "r", encoding="utf-8") as handle:
        return json.loads(handle.read())


def _build_dict(entries):
    result = {}
    for entry in entries:
        code = entry["code"]
        result[code] = entry["message"]
    return result


def get_message_dict(locale):
    """Loads the catalogue of ``locale``, falling back once to the English file."""
    file_name = _file_name(locale)  # a locale that is not a text fails here, before any read
    try:
        entries = _read_message_file(file_name)
    except Exception:
        try:
            return _build_dict(_read_message_file(_file_name(_FALLBACK_LOCALE)))
        except Exception as error:
            raise Exception(
                "An error occurred while trying to load the message json file for the {} "
                "locale. Please ensure that the json file exists and is placed in the "
                "appropriate folder".format(locale)
            ) from error
    return _build_dict(entries)


MESSAGE_DICT = get_message_dict(GlobalizationUtil.get_language())


def replace_args_in_message(message, *args):
    """Fills ``args`` into ``message``: brace style when it holds "{0}", printf style otherwise."""
    if not args:
        return message
    kept = [arg for arg in args if arg is not None and type(arg) is not Exception]
    if "{0}" in message:
        return message.format(*kept)
    return message % tuple(kept)


class Messages:
    """Looks up catalogue texts by identifier."""

    @classmethod
    def get_message(cls, *args, message_id):
        text = MESSAGE_DICT.get(message_id)
        if args and text:
            return replace_args_in_message(text, *args)
        return text


def catalogue_message(message_id, *values):
    """The text of ``message_id`` with ``values`` filled in, each as its own text.

    Filling in texts keeps a None or a bare Exception in the message instead of dropping it.
    """
    return Messages.get_message(*(format(value) for value in values), message_id=message_id)


def catalogue_error(kind, message_id, *values):
    """An exception of class ``kind`` carrying the text of ``message_id``, ready to raise."""
    return kind(catalogue_message(message_id, *values))
