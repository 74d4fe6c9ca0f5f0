#!/usr/bin/env python3
"""Writes the relocatable game model files of the resource tests, from the format's tables:
a 32-byte header (1, "bmdl", 2, data offset, data size, 0, 0, relocation count), the
relocation entries (data-area offsets of the slots that hold data-area offsets) and the data
area (root block at 0). Usage: make_game_models.py [output folder]; by default the files go
beside this script. The tests compare what they read with the values written here."""

import os
import math
import struct
import sys


class Area:
    """A data area under construction: records are appended, slots remembered."""

    def __init__(self):
        self.data = bytearray(16)  # the root block
        self.slots = []

    def align(self, n=4):
        while len(self.data) % n:
            self.data.append(0)

    def add(self, payload, align=4):
        self.align(align)
        at = len(self.data)
        self.data += payload
        return at

    def text(self, s):
        return self.add(s.encode() + b"\0", 1)

    def ref(self, slot, target, listed=True):
        struct.pack_into("<I", self.data, slot, target)
        if listed:
            self.slots.append(slot)

    def image(self, header_word=1, version=2, magic=b"bmdl", extra_slots=(), data_size=None):
        self.align(4)
        slots = list(self.slots) + list(extra_slots)
        data_offset = 32 + 4 * len(slots)
        size = len(self.data) if data_size is None else data_size
        head = struct.pack("<I4sIIIIII", header_word, magic, version, data_offset, size, 0, 0, len(slots))
        return head + b"".join(struct.pack("<I", s) for s in slots) + bytes(self.data)


def box(centre, half):
    return struct.pack("<3fI3fI", *centre, 0, *half, 0)


# The box: eight corners with normal and texture coordinate (and a colour whose usage code
# is 8, unknown to the graphics core), twelve triangles.
CORNERS = [(x, y, z) for x in (-1.0, 1.0) for y in (-1.0, 1.0) for z in (-1.0, 1.0)]
BOX_TRIANGLES = [0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3]
# Elements: FLOAT3 position, FLOAT3 normal, FLOAT2 texture coordinate, D3DCOLOR usage 8.
BOX_ELEMENTS = [(0, 2, 0, 0), (0, 2, 1, 0), (0, 1, 4, 0), (0, 4, 8, 0)]
BOX_STRIDE = 12 + 12 + 8 + 4
LONG_PARAMETER = "abcdefghijklmnopqrstuvwxy"  # 25 characters


def material(a, at, name, param_hash, flags, params, floats, textures, float_count=None, texture_count=None):
    """Fills the 44-byte record at at."""
    a.ref(at + 0, a.text(name))
    struct.pack_into("<IIi", a.data, at + 4, param_hash, flags, len(params))
    if params:
        p = a.add(bytes(16 * len(params)))
        a.ref(at + 16, p)
        for i, (pname, words) in enumerate(params):
            struct.pack_into("<3I", a.data, p + 16 * i + 4, *words)
            a.ref(p + 16 * i, a.text(pname))
    struct.pack_into("<i", a.data, at + 20, len(floats) if float_count is None else float_count)
    if floats:
        a.ref(at + 24, a.add(struct.pack("<%df" % len(floats), *floats)))
    struct.pack_into("<i", a.data, at + 28, len(textures) if texture_count is None else texture_count)
    if textures:
        t = a.add(b"".join(bytes(12) + struct.pack("<I", tid) for tid in textures))
        a.ref(at + 32, t)
    return at


def vertex_bytes(count=None):
    out = b""
    for i, (x, y, z) in enumerate(CORNERS):
        out += struct.pack("<3f3f2fI", x, y, z, x, y, z, (x + 1) / 2, (y + 1) / 2, 0xFF000000 | i)
    return out if count is None else out[:count]


def mesh(a, name, elements, vertices, vertex_count, indices, index_count=None, terminate=True):
    at = a.add(bytes(68))
    struct.pack_into("<3fI3fI", a.data, at, 0.0, 0.0, 0.0, 0, 1.0, 1.0, 1.0, 0)
    a.ref(at + 32, a.text(name))
    struct.pack_into("<I", a.data, at + 44, 0xBEEF)
    el = b"".join(struct.pack("<HHBBBB", s, 0, t, 0, u, ui) for (s, t, u, ui) in elements)
    if terminate:
        el += struct.pack("<HHBBBB", 0x00FF, 0, 17, 0, 0, 0)
    a.ref(at + 48, a.add(el))
    if vertices:
        a.ref(at + 52, a.add(vertices))
    if indices:
        a.ref(at + 56, a.add(struct.pack("<%dH" % len(indices), *indices), 2))
    struct.pack_into("<II", a.data, at + 60, vertex_count, len(indices) if index_count is None else index_count)
    return at


def groups(a, specs):
    """specs: [(mesh index, [(material index, first, count), ...]), ...]"""
    at = a.add(bytes(44 * len(specs)))
    for g, (mesh_index, items) in enumerate(specs):
        struct.pack_into("<32sIi", a.data, at + 44 * g, box((0.0, 0.0, 0.0), (1.0, 1.0, 1.0)), mesh_index, len(items))
        if items:
            it = a.add(b"".join(box((0.5, 0.0, 0.0), (0.5, 1.0, 1.0)) + struct.pack("<3I", *i) for i in items))
            a.ref(at + 44 * g + 40, it)
    return at


def named(a, values):
    at = a.add(bytes(8 * len(values)))
    for i, (name, value) in enumerate(values):
        struct.pack_into("<I", a.data, at + 8 * i + 4, value)
        a.ref(at + 8 * i, a.text(name))
    return at


def collision(a, nodes, triangles=None):
    tris = triangles if triangles is not None else [BOX_TRIANGLES[3 * t:3 * t + 3] + [100 + t] for t in range(12)]
    at = a.add(bytes(48))
    struct.pack_into("<6f", a.data, at, -1.0, -1.0, -1.0, 1.0, 1.0, 1.0)
    struct.pack_into("<I", a.data, at + 24, len(CORNERS))
    a.ref(at + 28, a.add(b"".join(struct.pack("<3f", *c) for c in CORNERS)))
    struct.pack_into("<I", a.data, at + 32, len(tris))
    if tris:
        a.ref(at + 36, a.add(b"".join(struct.pack("<4I", *t) for t in tris)))
    struct.pack_into("<I", a.data, at + 40, len(nodes))
    if nodes:
        a.ref(at + 44, a.add(b"".join(struct.pack("<IIIfIf", *n) for n in nodes)))
    return at


# A full tree of seven nodes stored depth first: branches 0 (x), 1 (y), 4 (z); leaves of three
# triangles each.
TREE7 = [(1, 0, 1, 0.5, 4, -0.5), (1, 1, 2, 0.25, 3, -0.25), (0, 0, 3, 0.0, 0, 0.0), (0, 3, 3, 0.0, 0, 0.0),
         (1, 2, 5, 0.75, 6, -0.75), (0, 6, 3, 0.0, 0, 0.0), (0, 9, 3, 0.0, 0, 0.0)]


def model(a, name="Box", value=7, materials=(), meshes=(), group_at=None, group_count=0, named_at=None,
          named_count=0, collision_at=None, root_words=(0, 0x55, 0), material_count=None):
    at = a.add(bytes(76))
    a.data[at:at + 32] = box((0.0, 1.0, 2.0), (1.0, 2.0, 3.0))
    a.ref(at + 32, a.text(name))
    struct.pack_into("<I", a.data, at + 36, value)
    mats = list(materials)
    struct.pack_into("<i", a.data, at + 40, len(mats) if material_count is None else material_count)
    if mats:
        a.ref(at + 44, mats[0])
    struct.pack_into("<i", a.data, at + 48, len(meshes))
    if meshes:
        a.ref(at + 52, meshes[0])
    struct.pack_into("<i", a.data, at + 56, group_count)
    if group_at is not None:
        a.ref(at + 60, group_at)
    struct.pack_into("<i", a.data, at + 64, named_count)
    if named_at is not None:
        a.ref(at + 68, named_at)
    if collision_at is not None:
        a.ref(at + 72, collision_at)
    a.ref(0, at)
    w1, w2, w3 = root_words
    struct.pack_into("<III", a.data, 4, w1, w2, w3)
    return at


def box_model(nodes=TREE7, **over):
    """The full box model; over changes one part for the refusal files."""
    a = Area()
    arr = a.add(bytes(88))
    material(a, arr, "Metal", 0x1234, 0x200, [(LONG_PARAMETER, (1, 2, 3)), ("gloss", (4, 5, 6))],
             over.get("floats", [1.0, 2.0, 3.0]), over.get("textures", [0xAAAA0001, 0xAAAA0002]),
             float_count=over.get("float_count"), texture_count=over.get("texture_count"))
    material(a, arr + 44, "NoSuchMaterial", 0x1234, 0, [], [], [])
    mesh_at = mesh(a, "BoxMesh", over.get("elements", BOX_ELEMENTS), vertex_bytes(), over.get("vertex_count", 8),
                   over.get("indices", BOX_TRIANGLES), terminate=over.get("terminate", True))
    items = over.get("items", [[(0, 0, 18)], [(1, 18, 18)]])
    group_at = groups(a, [(over.get("mesh_index", 0), items[0]), (0, items[1])])
    named_at = named(a, [("door", 5), ("light", 9)])
    coll = collision(a, nodes) if nodes is not None else None
    model(a, materials=[arr], material_count=2, meshes=[mesh_at], group_at=group_at, group_count=2, named_at=named_at, named_count=2,
          collision_at=coll, root_words=over.get("root_words", (0, 0x55, 0)))
    return a


def empty_model(root_words=(0, 0, 0)):
    a = Area()
    model(a, name="Empty", value=3, root_words=root_words)
    return a


def shared_params_model(name):
    """One material with the parameter hash 0x5151 and one parameter."""
    a = Area()
    m = a.add(bytes(44))
    material(a, m, name, 0x5151, 0, [("shared", (7, 8, 9))], [], [])
    model(a, name=name, materials=[m])
    return a


def animated_model():
    """Three nodes in a chain (bound at y = 0, 1, 2) and one clip "wave" (id 11, 30 frames):
    node 0 moves from (0, 0, 0) to (3, 0, 0), node 1 sits at (0, 1, 0) of its parent and turns
    from 0 to 90 degrees about z, node 2 at (0, 1, 0) of node 1."""
    a = Area()
    model(a, name="Waver", value=12, root_words=(0, 0, 0))
    nodes = bytearray()
    for parent, bind_y in ((0, 0.0), (0, -1.0), (1, -2.0)):
        nodes += struct.pack("<iiii", 0, 0, parent, 0)
        nodes += struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, bind_y, 0, 1)
    nodes_at = a.add(bytes(nodes), 16)
    skeleton = a.add(struct.pack("<iI", 3, 0))
    a.ref(skeleton + 4, nodes_at)
    h = math.sqrt(0.5)
    tracks = [(0, 1, [0.0, 30.0], [0, 0, 0, 3, 0, 0]), (1, 1, [0.0], [0, 1, 0]),
              (1, 2, [0.0, 30.0], [0, 0, 0, 1, 0, 0, h, h]), (2, 1, [0.0], [0, 1, 0])]
    tracks_at = a.add(bytes(20 * len(tracks)))
    for i, (node, kind, times, values) in enumerate(tracks):
        at = tracks_at + 20 * i
        struct.pack_into("<iii", a.data, at, node, kind, len(times))
        a.ref(at + 12, a.add(struct.pack("<%df" % len(times), *times)))
        a.ref(at + 16, a.add(struct.pack("<%df" % len(values), *values)))
    clip = a.add(bytes(20))
    a.ref(clip, a.text("wave"))
    struct.pack_into("<ifi", a.data, clip + 4, 11, 30.0, len(tracks))
    a.ref(clip + 16, tracks_at)
    a.ref(4, skeleton)
    struct.pack_into("<I", a.data, 8, 1)
    a.ref(12, clip)
    return a


def files():
    out = {}
    out["animated.bmdl"] = animated_model().image()
    out["box.bmdl"] = box_model().image()
    out["empty.bmdl"] = empty_model().image()
    # Root word 1 names the model name text (listed): the file image stays with the asset.
    a = Area()
    model(a, name="Kept", root_words=(0, 0, 0), collision_at=None)
    a.ref(4, 16 + 76)  # the name text follows the model record
    at = collision(a, [(0, 0, 12, 0.0, 0, 0.0)])
    a.ref(16 + 72, at)
    out["leaf_kept.bmdl"] = a.image()
    out["shared_a.bmdl"] = shared_params_model("SharedA").image()
    out["shared_b.bmdl"] = shared_params_model("SharedB").image()
    # Header refusals.
    out["version1.bmdl"] = empty_model().image(version=1)
    out["version3.bmdl"] = empty_model().image(version=3)
    out["headerword0.bmdl"] = empty_model().image(header_word=0)
    out["badmagic.bmdl"] = empty_model().image(magic=b"bmdx")
    # The last slot of the data area listed, holding the data size: accepted; one byte further
    # in: refused.
    a = empty_model()
    a.align(4)
    a.data += struct.pack("<I", len(a.data) + 4)
    out["reloc_last_slot.bmdl"] = a.image(extra_slots=[len(a.data) - 4])
    a = empty_model()
    a.align(4)
    a.data += struct.pack("<I", 0)
    out["reloc_past_last.bmdl"] = a.image(extra_slots=[len(a.data) - 3])
    # A stored value one past the data size.
    a = empty_model()
    a.align(4)
    a.data += struct.pack("<I", len(a.data) + 5)
    out["reloc_value_past.bmdl"] = a.image(extra_slots=[len(a.data) - 4])
    # Data area larger than the file.
    out["data_past_file.bmdl"] = empty_model().image(data_size=4096)
    # Refusals of the model's contents.
    out["no_terminator.bmdl"] = box_model(terminate=False).image()
    # A vertex count whose count x stride bytes run past the data area.
    out["short_vertices.bmdl"] = box_model(vertex_count=100).image()
    # Eight vertices, an index of 8.
    out["index_past_vertices.bmdl"] = box_model(indices=BOX_TRIANGLES[:-1] + [8]).image()
    out["bad_mesh_index.bmdl"] = box_model(mesh_index=1).image()
    out["bad_material_index.bmdl"] = box_model(items=[[(2, 0, 18)], [(1, 18, 18)]]).image()
    out["item_past_indices.bmdl"] = box_model(items=[[(0, 0, 18)], [(1, 19, 18)]]).image()
    out["tree_child_outside.bmdl"] = box_model(nodes=[(1, 0, 1, 0.5, 3, -0.5), (0, 0, 6, 0, 0, 0), (0, 6, 6, 0, 0, 0)]).image()
    out["tree_not_full.bmdl"] = box_model(nodes=[(1, 0, 1, 0.5, 2, -0.5), (0, 0, 6, 0, 0, 0), (0, 6, 6, 0, 0, 0),
                                                 (0, 0, 1, 0, 0, 0)]).image()
    out["negative_count.bmdl"] = empty_model_negative().image()
    # An array running past the data area: 1,000 materials of 44 bytes.
    out["array_past_data.bmdl"] = box_model_materials(1000).image()
    # A name text without its terminator at the end of the data area.
    a = empty_model()
    a.align(4)
    a.ref(16 + 32, len(a.data))
    a.data += b"open"
    out["text_unterminated.bmdl"] = a.image()
    # Too many custom floats and textures: cut to 64 and 8.
    out["many_floats.bmdl"] = box_model(floats=[float(i) for i in range(70)],
                                        textures=[0xAAAA0000 + i for i in range(9)]).image()
    return out


def box_model_materials(count):
    a = Area()
    m = a.add(bytes(44))
    material(a, m, "Only", 0, 0, [], [], [])
    model(a, name="Many", materials=[m], material_count=count)
    return a


def empty_model_negative():
    a = Area()
    model(a, name="Negative", material_count=-1)
    return a


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, data in files().items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
