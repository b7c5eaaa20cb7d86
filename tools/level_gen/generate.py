"""Writes the game's generated content: character and prop templates, animation clips, the
shared level templates, the levels and their solutions.

    python3 tools/level_gen/generate.py            # into the repository's assets/
    python3 tools/level_gen/generate.py --out DIR  # into DIR instead (same layout as assets/)
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import animation_clips  # noqa: E402
import character_templates  # noqa: E402
import content_writer  # noqa: E402
import levels  # noqa: E402
import scenery_templates  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", help="folder to write into instead of assets/")
    arguments = parser.parse_args()
    if arguments.out:
        content_writer.set_output_root(arguments.out)
    character_templates.write_all()
    animation_clips.write_all()
    scenery_templates.write_all()
    levels.write_all()
    print("level_gen: content written to " + content_writer.output_root())


if __name__ == "__main__":
    main()
