"""The project's main job, end to end on a series that ships with a dependency."""

# Run as a script, this file's folder is on sys.path, so the demo steps import by name.
import demo_daravin
import demo_tavimor
import demo_windowed
import demo_zephcast

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.utils.messages.messages import MESSAGE_DICT, Messages


def main():
    print(f"message catalogue: {len(MESSAGE_DICT)} texts")
    print("  e.g.", Messages.get_message(24, 12, 30, message_id="TESSANTSLIBS0029E"))
    print(f"engine gateway loaded: {len(_engine.registry())} engine names registered")
    demo_tavimor.run()
    demo_daravin.run()
    demo_windowed.run()
    demo_zephcast.run()


if __name__ == "__main__":
    main()
