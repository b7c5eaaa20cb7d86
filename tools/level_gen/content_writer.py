"""Where generated content goes and how it is written.

Every generator module builds plain Python data (dicts and lists) and hands it to the writers
below. Scene and template files are written with one object per line, so that a level reads
as a list of its actors and their places; data files (clips, controllers) keep an indented
layout. The output folder defaults to the repository's assets/ and can be redirected (the
regeneration check writes into a temporary folder and compares).
"""
import json
import os

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
_output_root = os.path.join(REPOSITORY, "assets")

# Physics layers used by the content (the engine's layer 2 is "Ignore Raycast").
LAYER_DEFAULT = 0
LAYER_IGNORE_RAYCAST = 2
LAYER_ENEMY = 8
LAYER_CHARACTER = 9
LAYER_RAGDOLL = 10


def set_output_root(folder):
    """Redirects every later write to `folder` (which takes the place of assets/)."""
    global _output_root
    _output_root = os.path.abspath(folder)


def output_root():
    return _output_root


def _open_for_writing(relative_path):
    full_path = os.path.join(_output_root, relative_path)
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    return open(full_path, "w", encoding="utf-8")


def _compact(value):
    return json.dumps(value, separators=(", ", ": "))


def write_objects(relative_path, objects):
    """A scene or template file: {"objects": [...]} with one object per line."""
    with _open_for_writing(relative_path) as out:
        out.write('{"objects": [\n')
        for index, entry in enumerate(objects):
            separator = "," if index + 1 < len(objects) else ""
            out.write(_compact(entry) + separator + "\n")
        out.write("]}\n")


def write_resource_objects(resource_path, objects):
    """A template under resources/ (`resource_path` without the .json ending)."""
    write_objects(os.path.join("resources", resource_path + ".json"), objects)


def write_scene(scene_name, objects):
    write_objects(os.path.join("scenes", scene_name + ".json"), objects)


def write_resource_data(resource_path, value):
    """A data file under resources/ (clips, controllers, materials), indented."""
    with _open_for_writing(os.path.join("resources", resource_path + ".json")) as out:
        json.dump(value, out, indent=1)


def write_json_lines(relative_path, lines):
    """An input script: one JSON object per line."""
    with _open_for_writing(relative_path) as out:
        for line in lines:
            out.write(json.dumps(line) + "\n")


# ---- Object builders shared by the templates and scenes ----


def mesh_object(object_id, parent, primitive, position, scale, colour, rotation=None, active=True, name=None):
    """A visible primitive (box, sphere, cylinder, capsule) without a collider."""
    entry = {"id": object_id, "name": name or object_id}
    if parent:
        entry["parent"] = parent
    entry["position"] = position
    entry["scale"] = scale
    if rotation:
        entry["rotation"] = rotation
    if not active:
        entry["active"] = False
    entry["components"] = [
        {"type": "MeshFilter", "fields": {"mesh": primitive}},
        {"type": "MeshRenderer", "fields": {"color": colour}},
    ]
    return entry


def ground_ring(object_id, parent, colour, size, thickness=0.15, height=0.03, active=True):
    """A flat ring sprite lying on the ground (rings under characters, area circles)."""
    entry = {"id": object_id, "name": object_id, "parent": parent, "layer": LAYER_IGNORE_RAYCAST}
    entry["position"] = [0, height, 0]
    if not active:
        entry["active"] = False
    sprite_fields = {
        "sprite": "builtin:ring",
        "facing": "Up",
        "size": [size, size],
        "color": colour,
        "ringThickness": thickness,
    }
    entry["components"] = [{"type": "SpriteRenderer", "fields": sprite_fields}]
    return entry


def template_instance(object_id, template, parent, position, yaw=0, name=None, overrides=None):
    """An instance of a template, placed under `parent`."""
    entry = {"id": object_id, "template": template}
    if name:
        entry["name"] = name
    if parent:
        entry["parent"] = parent
    entry["position"] = position
    if yaw:
        entry["rotation"] = [0, yaw, 0]
    if overrides:
        entry["overrides"] = overrides
    return entry


def reference(object_id, path=None):
    """A reference to an object of the same file, or to a descendant of a template instance."""
    if path:
        return {"ref": object_id, "path": path}
    return {"ref": object_id}
