"""Regenerates the content into a temporary folder and compares it, file by file, with the
committed assets/. Exits 1 (listing the files) when a committed file differs from what the
generator writes or is missing, so that an edit of a generated file, or a generator change
whose output was not committed, fails the test run."""
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.abspath(os.path.join(HERE, "..", "..", "assets"))


def generated_files(folder):
    found = []
    for directory, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(directory, name), folder))
    return sorted(found)


def main():
    with tempfile.TemporaryDirectory(prefix="level_gen_") as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--out", folder], check=True)
        files = generated_files(folder)
        differing = []
        for relative in files:
            committed = os.path.join(ASSETS, relative)
            if not os.path.exists(committed):
                differing.append(relative + " (not in assets/)")
            elif not filecmp.cmp(os.path.join(folder, relative), committed, shallow=False):
                differing.append(relative)
        if not files:
            print("level_gen check: the generator wrote nothing")
            return 1
        if differing:
            print("level_gen check: assets/ differs from the generator's output; run tools/level_gen/generate.py")
            for relative in differing:
                print("  " + relative)
            return 1
        print("level_gen check: %d generated files match assets/" % len(files))
        return 0


if __name__ == "__main__":
    sys.exit(main())
