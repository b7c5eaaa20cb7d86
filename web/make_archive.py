#!/usr/bin/python3
"""Packs the browser build for a static web host (`make dist`):

    make_archive.py --build build-web --out build/dist/guardline-web-VERSION.zip

The archive holds one folder, named after the archive, with every file the service worker keeps,
the service worker itself, their .br and .gz copies, the serving notes (DEPLOY.md) and the
font's licence; the entries carry a fixed date, so that the same build packs to the same bytes.
"""

import argparse
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import finish_build  # noqa: E402  (the list of the build's files lives there)

FIXED_DATE = (2024, 1, 1, 0, 0, 0)


def archive_files(build):
    names = finish_build.kept_files() + [finish_build.SERVICE_WORKER]
    files = []
    for name in names:
        path = os.path.join(build, name)
        if not os.path.isfile(path):
            raise finish_build.FinishError("%s is missing (run make web)" % path)
        files.append(name)
        for suffix in (".br", ".gz"):
            if os.path.isfile(path + suffix):
                if os.path.getmtime(path + suffix) < os.path.getmtime(path):
                    raise finish_build.FinishError("%s%s is older than %s (run make web)" % (path, suffix, name))
                files.append(name + suffix)
    for name in ("DEPLOY.md", "FONT-LICENCE.txt"):
        if os.path.isfile(os.path.join(build, name)):
            files.append(name)
    return files


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the web build folder")
    parser.add_argument("--out", required=True, help="the .zip to write")
    args = parser.parse_args(argv)
    top = os.path.splitext(os.path.basename(args.out))[0]
    try:
        files = archive_files(args.build)
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        tmp = args.out + ".tmp"
        with zipfile.ZipFile(tmp, "w") as archive:
            for name in files:
                with open(os.path.join(args.build, name), "rb") as f:
                    data = f.read()
                entry = zipfile.ZipInfo(top + "/" + name, FIXED_DATE)
                entry.external_attr = 0o644 << 16
                packed = name.endswith((".br", ".gz", ".png"))
                entry.compress_type = zipfile.ZIP_STORED if packed else zipfile.ZIP_DEFLATED
                archive.writestr(entry, data, compresslevel=9)
        os.replace(tmp, args.out)
    except (OSError, finish_build.FinishError) as e:
        print("make_archive: %s" % e, file=sys.stderr)
        return 1
    print("make_archive: %s (%d files)" % (args.out, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
