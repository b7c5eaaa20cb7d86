#!/usr/bin/python3
"""Finishes the browser build after every link of guardline.html:

    finish_build.py --web WEB_SOURCE_FOLDER --out BUILD_FOLDER

- writes the decoded sizes of the wasm and the data file into the page (its loading bar counts
  against them);
- writes beside the page its manifest, the icons (rendered from web/icons/*.svg with
  rsvg-convert, Debian librsvg2-bin), the default analytics settings (every service off), the
  redirect from index.html, the serving notes and the font's licence;
- writes the service worker, with a version that is a digest of every file it keeps and the list
  of those files;
- writes a .br (brotli, best) and a .gz (gzip -9) copy of every file the service worker keeps
  (but the PNG icons) and of the service worker, for servers that send pre-compressed files (see
  web/DEPLOY.md).
"""

import argparse
import concurrent.futures
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

PAGE = "guardline.html"
# The build's files the page loads, as emscripten names them.
GAME_FILES = [PAGE, "guardline.js", "guardline.wasm", "guardline.data"]
# Icons: (file, source, size in pixels).
ICONS = [
    ("icon-192.png", "icon.svg", 192),
    ("icon-512.png", "icon.svg", 512),
    ("icon-180.png", "icon.svg", 180),
    ("icon-maskable-512.png", "icon-maskable.svg", 512),
]
# Copied as they are: (file in web/, name beside the page).
COPIED = [
    ("guardline.webmanifest", "guardline.webmanifest"),
    ("icons/icon.svg", "icon.svg"),
    ("index.html", "index.html"),
    ("analytics_settings.json", "analytics_settings.json"),
    ("DEPLOY.md", "DEPLOY.md"),
]
# The companions the service worker keeps too (the notes and licence are for whoever serves it).
KEPT_COMPANIONS = ["guardline.webmanifest", "icon.svg", "index.html", "analytics_settings.json"]
FONT_LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"
SIZES_MARK = re.compile(r"/\*@GUARDLINE_FILE_SIZES\*/.*?/\*@\*/", re.S)
SERVICE_WORKER = "service-worker.js"


class FinishError(Exception):
    pass


def tool(name, package):
    path = shutil.which(name)
    if not path:
        raise FinishError("%s is missing (install Debian's %s: scripts/web-deps does)" % (name, package))
    return path


def write_if_changed(path, data):
    """Writes `data` (bytes) unless the file already holds it; True when it wrote."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def mark_sizes(out):
    page = os.path.join(out, PAGE)
    with open(page, encoding="utf-8") as f:
        text = f.read()
    sizes = {name: os.path.getsize(os.path.join(out, name)) for name in ("guardline.wasm", "guardline.data")}
    marked, count = SIZES_MARK.subn("/*@GUARDLINE_FILE_SIZES*/" + json.dumps(sizes) + "/*@*/", text)
    if count != 1:
        raise FinishError("%s: the file-size mark is missing (web/shell.html)" % page)
    write_if_changed(page, marked.encode("utf-8"))


def render_icons(web, out):
    rsvg = tool("rsvg-convert", "librsvg2-bin")
    for name, source, size in ICONS:
        target = os.path.join(out, name)
        source_path = os.path.join(web, "icons", source)
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source_path):
            continue
        subprocess.run([rsvg, "-w", str(size), "-h", str(size), source_path, "-o", target], check=True)


def copy_companions(web, out):
    for source, name in COPIED:
        with open(os.path.join(web, source), "rb") as f:
            write_if_changed(os.path.join(out, name), f.read())
    if os.path.exists(FONT_LICENCE):
        with open(FONT_LICENCE, "rb") as f:
            write_if_changed(os.path.join(out, "FONT-LICENCE.txt"), f.read())


def kept_files():
    """The files the service worker keeps, page first."""
    return GAME_FILES + [name for name, _source, _size in ICONS] + KEPT_COMPANIONS


def write_service_worker(web, out, files):
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode("utf-8") + b"\0")
        with open(os.path.join(out, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    version = digest.hexdigest()[:16]
    with open(os.path.join(web, "service_worker.js"), encoding="utf-8") as f:
        text = f.read()
    for mark, value in (("'@GUARDLINE_VERSION@'", json.dumps(version)), ("['@GUARDLINE_FILES@']", json.dumps(files))):
        if mark not in text:
            raise FinishError("web/service_worker.js: the mark %s is missing" % mark)
        text = text.replace(mark, value)
    write_if_changed(os.path.join(out, SERVICE_WORKER), text.encode("utf-8"))
    return version


def compress(out, name, brotli):
    """Writes NAME.br and NAME.gz unless they are newer than NAME."""
    source = os.path.join(out, name)
    for suffix in (".br", ".gz"):
        target = source + suffix
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
            continue
        tmp = target + ".tmp"
        if suffix == ".br":
            subprocess.run([brotli, "-q", "11", "-n", "-f", "-o", tmp, source], check=True)
        else:
            with open(source, "rb") as f:
                data = f.read()
            with open(tmp, "wb") as f:
                f.write(gzip.compress(data, compresslevel=9, mtime=0))
        os.replace(tmp, target)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--web", required=True, help="the web/ source folder")
    parser.add_argument("--out", required=True, help="the build folder holding guardline.html")
    args = parser.parse_args(argv)
    try:
        brotli = tool("brotli", "brotli")
        mark_sizes(args.out)
        render_icons(args.web, args.out)
        copy_companions(args.web, args.out)
        files = kept_files()
        version = write_service_worker(args.web, args.out, files)
        with concurrent.futures.ThreadPoolExecutor() as pool:
            # PNG files are compressed already.
            jobs = [pool.submit(compress, args.out, name, brotli) for name in files + [SERVICE_WORKER]
                    if not name.endswith(".png")]
            for job in jobs:
                job.result()
    except (OSError, subprocess.CalledProcessError, FinishError) as e:
        print("finish_build: %s" % e, file=sys.stderr)
        return 1
    print("finish_build: build %s, %d files kept offline" % (version, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
