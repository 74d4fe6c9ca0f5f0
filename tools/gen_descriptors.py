#!/usr/bin/env python3
"""Generates the reflected record tables of data/descriptors/ from their data files.

Each data file data/descriptors/tables/<Module>.txt gives one record module; the generator
writes <Module>.h (record structs, enum values, hook and reference declarations) and
<Module>.cpp (field arrays, enum tables, defaults, registration, start-up references) beside it,
and DescriptorTables.cpp, which registers the modules in the order of Registration.txt.

Data file lines (blank lines and '#' comments are ignored; tokens split like a shell):
  type <Name> size=<bytes>               starts a record type
    field <name> <type>[:<subtype>] offset=<n> [count=<n>] [default=<value>] [kind=<n>]
          [companion=<n>] [enum=<Enum>] [edit [editflag]] [edit=<min>,<max>] [markerref]
          [send=<fn>] [receive=<fn>]             markerref: the unnamed marker-reference annotation
          [elemsize=<n> [ctype=<Type>]]   a type no descriptor describes: elements of <n> bytes,
                                          held as bytes or as the described record <Type>
    member <name> <ctype> offset=<n> size=<n>   an undescribed member (arena slot: ctype "slot";
                                          a number type over several elements: an array)
    hooks [version=<n>] [upgrade=<fn>] [process=<fn>] [postload=<fn>] [unload=<fn>] [presave=<fn>]
  enum <Name>                             starts an enum table
    value <n> <name>
  nameid <Global> <text>                  a name id constant
  nameids <Global> <text>...              a table of name ids
  namelist <Global> <text>...             a list of names
  assetref <Global> <full name>           a start-up asset reference
  assetrefs <Global> <full name>...       a table of start-up asset references
                                          (consecutive lines of one table extend it)
  foreach <VAR>[,<INDEXVAR>] in <word>... rule rows: the lines up to the matching "end" are
  end                                     repeated with {VAR} and {INDEXVAR} replaced
A nullable field's default=empty points at one shared zero-filled record of its sub-type.
Numbers in offset=, size= and count= may be sums and products of integers ("192+52*3").

A field that repeats an earlier one (same name, type, offset and count) adds a descriptor
record but no member.

Refused: two type names with one id, a field or member outside its record or overlapping
another, a misaligned member, an unknown enum or sub-type, a malformed line.

  gen_descriptors.py            regenerate in place
  gen_descriptors.py --check    regenerate into a temporary folder and fail on any difference
  gen_descriptors.py --tables D --out O   read data files from D, write into O
"""

import os
import re
import shlex
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_TABLES = os.path.join(ROOT, "data", "descriptors", "tables")


class Refused(Exception):
    pass


def fnv1_lower(text):
    h = 0x811C9DC5
    for b in text.encode("utf-8"):
        if 0x41 <= b <= 0x5A:
            b += 32
        if b >= 0x80:
            b |= 0xFFFFFF00  # folded bytes are sign-extended, as the core's hash does
        h = ((h * 16777619) & 0xFFFFFFFF) ^ b
    return h


# type name -> (element size, C++ type, alignment)
BUILTIN = {
    "bool": (1, "bool", 1),
    "char": (1, "char", 1),
    "int": (4, "int32_t", 4),
    "int32_t": (4, "int32_t", 4),
    "unsigned": (4, "uint32_t", 4),
    "uint8_t": (1, "uint8_t", 1),
    "uint16_t": (2, "uint16_t", 2),
    "uint32_t": (4, "uint32_t", 4),
    "int64_t": (8, "int64_t", 8),
    "uint64_t": (8, "uint64_t", 8),
    "float": (4, "float", 4),
    "enum": (4, "int32_t", 4),
    "tObjID": (4, "uint32_t", 4),
    "guid": (4, "uint32_t", 4),
    "cOVVector2": (8, "cOVVector2", 4),
    "cOVVector3": (12, "cOVVector3", 4),
    "cOVVector4": (16, "cOVVector4", 4),
    "cOVQuaternion": (16, "cOVQuaternion", 4),
    "char*": (4, "tArenaPointer<char>", 4),
    "Key": (4, "tArenaPointer<char>", 4),
    "cLocalizedAssetString": (20, "cLocalizedAssetStringSlot", 4),
    "asset": (4, "AssetSlot", 4),
    "array": (4, None, 4),
    "nullable": (4, None, 4),
}
INLINE_DEFAULT = {"bool", "int", "int32_t", "unsigned", "uint8_t", "uint16_t", "uint32_t", "float",
                  "enum", "tObjID", "guid"}
WIDE_DEFAULT = {"int64_t": 8, "uint64_t": 8, "cOVVector2": 2, "cOVVector3": 3, "cOVVector4": 4,
                "cOVQuaternion": 4}
TEXT_DEFAULT = {"char", "char*", "Key", "cLocalizedAssetString", "asset"}
CPP_KEYWORDS = set()


class Field:
    pass


class TypeDef:
    def __init__(self, name, size, module, where):
        self.name, self.size, self.module, self.where = name, size, module, where
        self.fields, self.members, self.hooks = [], [], None
        self.align = 1


class Module:
    def __init__(self, name):
        self.name = name
        self.types, self.enums, self.items = [], {}, []  # items: (kind, global, values)
        self.enum_order = []


def evaluate(expr, where):
    if not re.fullmatch(r"[0-9+*\- ()]+", expr):
        raise Refused(f"{where}: not a number: {expr}")
    return int(eval(expr, {"__builtins__": {}}))


def expand(lines, where_prefix):
    """Expands foreach blocks; returns (line number, text) pairs."""
    out = []
    i = 0
    while i < len(lines):
        number, text = lines[i]
        words = text.split()
        if words and words[0] == "foreach":
            if len(words) < 4 or words[2] != "in":
                raise Refused(f"{where_prefix}:{number}: malformed foreach")
            names = words[1].split(",")
            depth, j = 1, i + 1
            while j < len(lines):
                w = lines[j][1].split()
                if w and w[0] == "foreach":
                    depth += 1
                elif w and w[0] == "end":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            if j >= len(lines):
                raise Refused(f"{where_prefix}:{number}: foreach without end")
            body = expand(lines[i + 1:j], where_prefix)
            for index, word in enumerate(words[3:]):
                for n, t in body:
                    t = t.replace("{" + names[0] + "}", word)
                    if len(names) > 1:
                        t = t.replace("{" + names[1] + "}", str(index))
                    out.append((n, t))
            i = j + 1
            continue
        if words and words[0] == "end":
            raise Refused(f"{where_prefix}:{number}: end without foreach")
        out.append((number, text))
        i += 1
    return out


def parse_options(tokens, where):
    opts, flags = {}, set()
    for t in tokens:
        if "=" in t:
            k, v = t.split("=", 1)
            opts[k] = v
        else:
            flags.add(t)
    return opts, flags


def parse_module(path):
    name = os.path.splitext(os.path.basename(path))[0]
    module = Module(name)
    with open(path, encoding="utf-8") as f:
        raw = [(n + 1, l.rstrip("\n")) for n, l in enumerate(f)]
    lines = []
    for n, l in raw:
        s = l.strip()
        if s and not s.startswith("#"):
            lines.append((n, s))
    current, current_enum = None, None
    for number, text in expand(lines, path):
        where = f"{os.path.basename(path)}:{number}"
        try:
            tok = shlex.split(text)
        except ValueError as e:
            raise Refused(f"{where}: {e}")
        head = tok[0]
        if head == "type":
            opts, _ = parse_options(tok[2:], where)
            if len(tok) < 3 or "size" not in opts:
                raise Refused(f"{where}: type needs a name and size=")
            current = TypeDef(tok[1], evaluate(opts["size"], where), module, where)
            module.types.append(current)
            current_enum = None
        elif head == "enum":
            current_enum = []
            if tok[1] in module.enums:
                raise Refused(f"{where}: enum {tok[1]} twice")
            module.enums[tok[1]] = current_enum
            module.enum_order.append(tok[1])
            current = None
        elif head == "value":
            if current_enum is None or len(tok) != 3:
                raise Refused(f"{where}: value outside an enum")
            current_enum.append((evaluate(tok[1], where), tok[2]))
        elif head == "field":
            if current is None or len(tok) < 4:
                raise Refused(f"{where}: field outside a type")
            fd = Field()
            fd.where = where
            fd.name = tok[1]
            tname, _, sub = tok[2].partition(":")
            fd.type, fd.sub = tname, sub or None
            opts, flags = parse_options(tok[3:], where)
            if "offset" not in opts:
                raise Refused(f"{where}: field {fd.name} needs offset=")
            fd.offset = evaluate(opts["offset"], where)
            fd.count = evaluate(opts.get("count", "1"), where)
            fd.default = opts.get("default")
            fd.kind = evaluate(opts.get("kind", "2"), where)
            fd.companion = int(opts["companion"]) if "companion" in opts else None
            fd.enum = opts.get("enum")
            fd.send, fd.receive = opts.get("send"), opts.get("receive")
            fd.opaque = evaluate(opts["elemsize"], where) if "elemsize" in opts else None
            fd.ctype_name = opts.get("ctype")
            fd.edit = None
            fd.edit_flag = "editflag" in flags
            fd.marker_ref = "markerref" in flags
            if "edit" in flags:
                fd.edit = ()
            elif "edit" in opts:
                lo, hi = opts["edit"].split(",")
                fd.edit = (float(lo), float(hi))
            unknown = set(opts) - {"offset", "count", "default", "kind", "companion", "enum", "send",
                                   "receive", "edit", "elemsize", "ctype"}
            known_flags = {"edit", "editflag", "markerref"}
            if unknown or flags - known_flags:
                raise Refused(f"{where}: unknown option {sorted(unknown | (flags - known_flags))}")
            if fd.edit_flag and fd.edit is None:
                raise Refused(f"{where}: editflag without edit")
            if fd.marker_ref and fd.edit is not None:
                raise Refused(f"{where}: markerref and edit on one field")
            current.fields.append(fd)
        elif head == "member":
            if current is None or len(tok) < 4:
                raise Refused(f"{where}: member outside a type")
            opts, _ = parse_options(tok[3:], where)
            current.members.append((tok[1], tok[2], evaluate(opts["offset"], where),
                                    evaluate(opts["size"], where), where))
        elif head == "hooks":
            if current is None:
                raise Refused(f"{where}: hooks outside a type")
            opts, _ = parse_options(tok[1:], where)
            current.hooks = opts
        elif head in ("nameid", "assetref"):
            if len(tok) != 3:
                raise Refused(f"{where}: {head} needs a global and one text")
            module.items.append((head, tok[1], [tok[2]]))
            current = current_enum = None
        elif head in ("nameids", "namelist", "assetrefs"):
            # Consecutive lines of one table (rule rows among them) extend it.
            if module.items and module.items[-1][:2] == (head, tok[1]):
                module.items[-1][2].extend(tok[2:])
            else:
                module.items.append((head, tok[1], list(tok[2:])))
            current = current_enum = None
        else:
            raise Refused(f"{where}: unknown line {head}")
    return module


def member_name(name):
    s = re.sub(r"[^0-9A-Za-z_]", "_", name)
    if re.match(r"m[a-z]?[A-Z]", s):
        return s  # already a member name: "mHitPoints", "mbIsCharged", "mpClassEffect"
    return "m" + s[:1].upper() + s[1:]


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def float_text(v):
    r = repr(float(v))
    if "e" not in r and "." not in r:
        r += ".0"
    return r + "f"


class Generator:
    def __init__(self, modules):
        self.modules = modules
        self.types = {}
        ids = {}
        for m in modules:
            for t in m.types:
                tid = fnv1_lower(t.name)
                if tid in ids and ids[tid] != t.name:
                    raise Refused(f"{t.where}: type {t.name} has the id 0x{tid:08x} of {ids[tid]}")
                if t.name in self.types:
                    raise Refused(f"{t.where}: type {t.name} declared twice")
                ids[tid] = t.name
                self.types[t.name] = t
        self.enums = {}
        for m in modules:
            for e, values in m.enums.items():
                self.enums[e] = (m, values)
        for m in modules:
            for t in m.types:
                self.layout(t)

    def element(self, tname, where):
        """(size, C++ type, alignment) of a value type."""
        if tname in BUILTIN and BUILTIN[tname][1]:
            return BUILTIN[tname]
        if tname in self.types:
            t = self.types[tname]
            return (t.size, t.name, t.align)
        raise Refused(f"{where}: unknown type {tname}")

    def layout(self, t):
        """Checks the fields of t and builds its member list (offset, size, ctype, name, align)."""
        slots = []
        names = set()
        seen = {}
        for fd in t.fields:
            where = fd.where
            key = (fd.name, fd.type, fd.sub, fd.offset, fd.count)
            if key in seen:
                # A repeated record: it shares the member of the first one.
                first = seen[key]
                fd.elem_size, fd.ctype, fd.align = first.elem_size, first.ctype, first.align
                fd.sub_size, fd.companion = first.sub_size, first.companion
                continue
            seen[key] = fd
            if fd.opaque is not None and fd.type in ("array", "nullable"):
                # Elements of a type without a descriptor, of the given size.
                if not fd.sub or fd.sub in BUILTIN or fd.sub in self.types or fd.ctype_name:
                    raise Refused(f"{where}: elemsize= is for types without a descriptor, not {fd.sub}")
                fd.elem_size, fd.align, fd.sub_size = 4, 4, fd.opaque
                fd.ctype = "tArenaPointer<void>"
            elif fd.opaque is not None:
                if fd.type in BUILTIN or fd.type in self.types or fd.sub:
                    raise Refused(f"{where}: elemsize= is for types without a descriptor, not {fd.type}")
                fd.elem_size, fd.sub_size = fd.opaque, 0
                if fd.ctype_name:
                    if fd.ctype_name not in self.types or self.types[fd.ctype_name].size != fd.opaque:
                        raise Refused(f"{where}: ctype {fd.ctype_name} is no described record of "
                                      f"{fd.opaque} bytes")
                    fd.ctype, fd.align = fd.ctype_name, self.types[fd.ctype_name].align
                    slots.append((fd.offset, fd.opaque * fd.count, fd.ctype, member_name(fd.name), fd.align,
                                  fd.count, where))
                else:
                    fd.ctype, fd.align = "uint8_t", 1
                    slots.append((fd.offset, fd.opaque * fd.count, "uint8_t", member_name(fd.name), 1,
                                  fd.opaque * fd.count, where))
                names.add(member_name(fd.name))
                if fd.companion is None:
                    fd.companion = 0
                continue
            if fd.type in ("array", "nullable", "asset") and not fd.sub:
                raise Refused(f"{where}: {fd.type} field {fd.name} needs a sub-type")
            if fd.opaque is not None:
                pass
            elif fd.type in ("array", "nullable"):
                sub_size, sub_ctype, _ = self.element(fd.sub, where)
                fd.sub_size = sub_size
                fd.elem_size, fd.align = 4, 4
                fd.ctype = f"tArenaPointer<{sub_ctype}>"
            else:
                fd.elem_size, fd.ctype, fd.align = self.element(fd.type, where)
                fd.sub_size = 0
            if fd.type == "enum":
                if fd.enum not in self.enums:
                    raise Refused(f"{where}: enum field {fd.name} names no enum table")
            if fd.companion is None:
                fd.companion = {"array": 4, "Key": -12, "cLocalizedAssetString": 8}.get(fd.type, 0)
            size = fd.elem_size * fd.count
            mname = member_name(fd.name)
            if mname in names:
                mname += f"_{len(slots)}"
            names.add(mname)
            slots.append((fd.offset, size, fd.ctype, mname, fd.align, fd.count, where))
            if fd.type == "array":
                slots.append((fd.offset + fd.companion, 4, "uint32_t", mname + "Count", 4, 1, where))
            elif fd.type == "Key":
                slots.append((fd.offset + fd.companion, 12, "Zo::ResourceKey", mname + "Key", 4, 1, where))
        for name, ctype, offset, size, where in t.members:
            if ctype == "slot":
                ctype = "tArenaPointer<void>"
            align = 4 if size % 4 == 0 else 1
            element = {"uint8_t": 1, "uint16_t": 2, "int32_t": 4, "uint32_t": 4, "float": 4}.get(ctype)
            if ctype == "bytes":
                ctype, align = "uint8_t", 1
                slots.append((offset, size, ctype, member_name(name), align, size, where))
            elif element and size > element and size % element == 0:
                slots.append((offset, size, ctype, member_name(name), element, size // element, where))
            else:
                slots.append((offset, size, ctype, member_name(name), align, 1, where))
        slots.sort(key=lambda s: (s[0], s[1]))
        end = 0
        for offset, size, ctype, mname, align, count, where in slots:
            if offset < 0 or offset + size > t.size:
                raise Refused(f"{where}: {mname} at {offset} ({size} bytes) lies outside {t.name} "
                              f"of {t.size} bytes")
            if offset < end:
                raise Refused(f"{where}: {mname} at {offset} overlaps the member before it in {t.name}")
            if offset % align:
                raise Refused(f"{where}: {mname} at {offset} is not aligned to {align}")
            end = offset + size
            t.align = max(t.align, align)
        if t.size % t.align:
            raise Refused(f"{t.where}: size {t.size} of {t.name} is not a multiple of {t.align}")
        t.slots = slots

    # ---- header ------------------------------------------------------------------------------
    def header(self, m):
        out = ["// Generated by tools/gen_descriptors.py from tables/%s.txt: do not edit." % m.name,
               "#pragma once", "", "#include \"data/descriptors/RecordTypes.h\"", ""]
        # An asset field holds a catalog entry, not its record: it needs no other header.
        deps = sorted({self.types[x].module.name for t in m.types for x in
                       [f.type for f in t.fields] + [f.sub for f in t.fields if f.sub and f.type != "asset"]
                       if x in self.types and self.types[x].module is not m})
        for d in deps:
            out.append(f"#include \"data/descriptors/tables/{d}.h\"")
        if deps:
            out.append("")
        out += ["namespace OV {", ""]
        for e in m.enum_order:
            values = m.enums[e]
            out.append(f"// Values of the enum table {e}.")
            out.append(f"enum : int32_t")
            out.append("{")
            seen = set()
            for v, n in values:
                ident = f"k{e}_" + re.sub(r"[^0-9A-Za-z]", "", n.title())
                if ident in seen:
                    continue
                seen.add(ident)
                out.append(f"    {ident} = {v},")
            out.append("};")
            out.append("")
        for t in m.types:
            out.append(f"struct {t.name}")
            out.append("{")
            pos, pad = 0, 0
            for offset, size, ctype, mname, align, count, where in t.slots:
                if offset > pos:
                    out.append(f"    uint8_t mReserved{pos}[{offset - pos}];")
                array = f"[{count}]" if count > 1 else ""
                out.append(f"    {ctype} {mname}{array};")
                pos = offset + size
            if pos < t.size:
                out.append(f"    uint8_t mReserved{pos}[{t.size - pos}];")
            out.append("};")
            out.append(f"static_assert(sizeof({t.name}) == {t.size});")
            out.append("")
        for t in m.types:
            out.append(f"extern TypeDescriptor g{t.name}Type;")
        if m.types:
            out.append("")
        hooks = []
        for t in m.types:
            for k, v in (t.hooks or {}).items():
                if k == "version":
                    continue
                if k == "upgrade":
                    hooks.append(f"void {v}(void* record, const void* source, int32_t storedVersion, "
                                 f"int32_t currentVersion);")
                else:
                    hooks.append(f"void {v}(void* record);")
            for fd in t.fields:
                if fd.send:
                    hooks.append(f"bool {fd.send}(const void* record, const FieldDescriptor& field, "
                                 f"const void* value);")
                if fd.receive and fd.receive != "ReceiveServerTimeField":
                    hooks.append(f"bool {fd.receive}(void* record, const FieldDescriptor& field, "
                                 f"void* destination, const void* source);")
        if hooks:
            out.append("// Hooks, written by hand beside the tables.")
            out += sorted(set(hooks), key=hooks.index)
            out.append("")
        for kind, name, values in m.items:
            if kind == "nameid":
                out.append(f"inline constexpr uint32_t {name} = 0x{fnv1_lower(values[0]):08x}u; // {values[0]}")
            elif kind == "nameids":
                ids = ", ".join(f"0x{fnv1_lower(v):08x}u" for v in values)
                out.append(f"inline constexpr uint32_t {name}[{len(values)}] = {{{ids}}}; // "
                           + ", ".join(values))
            elif kind == "namelist":
                out.append(f"extern const char* const {name}[{len(values)}];")
            elif kind == "assetref":
                out.append(f"extern cAssetRef {name}; // {values[0]}")
            elif kind == "assetrefs":
                out.append(f"extern cAssetRef {name}[{len(values)}];")
        if m.items:
            out.append("")
        out.append(f"// Registers the types of this module, in their order, then puts its asset references")
        out.append(f"// on the pending list, in their order.")
        out.append(f"void Register{m.name}Types();")
        out += ["", "} // namespace OV", ""]
        return "\n".join(out)

    # ---- source ------------------------------------------------------------------------------
    def default_of(self, t, fd, statics):
        """(bits, pointer expression) of a field default."""
        d = fd.default
        if d is None:
            if fd.type in ("char*", "Key", "cLocalizedAssetString"):
                return "0", c_string("")
            return "0", "nullptr"
        if fd.type in INLINE_DEFAULT and fd.count == 1:
            if fd.type == "guid" and d == "":
                return "0", "nullptr"  # "the empty text" of a guid is the value 0, not a text's address
            if fd.type == "bool":
                return ("1" if d == "true" else "0" if d == "false" else None) or self.bad(fd, d), "nullptr"
            if fd.type == "float":
                return f"0x{struct.unpack('<I', struct.pack('<f', float(d)))[0]:08x}u", "nullptr"
            if fd.type == "enum":
                values = self.enums[fd.enum][1]
                for v, n in values:
                    if n == d:
                        return f"0x{v & 0xFFFFFFFF:08x}u", "nullptr"
            return f"0x{int(d, 0) & 0xFFFFFFFF:08x}u", "nullptr"
        if fd.type in WIDE_DEFAULT and fd.count == 1:
            name = f"kDefault_{t.name}_{fd.name}"
            if fd.type in ("int64_t", "uint64_t"):
                statics.append(f"constexpr {fd.type} {name} = {int(d, 0)};")
            else:
                parts = [p for p in d.strip("()").split(",")]
                if len(parts) != WIDE_DEFAULT[fd.type]:
                    self.bad(fd, d)
                statics.append(f"constexpr {fd.type} {name} = {{{', '.join(float_text(p) for p in parts)}}};")
            return "0", "&" + name
        if fd.type in TEXT_DEFAULT:
            return "0", c_string(d)
        if fd.type == "nullable" and d == "empty" and fd.sub in self.types:
            name = f"kDefault_{t.name}_{fd.name}"
            statics.append(f"constexpr {fd.sub} {name}{{}};")
            return "0", "&" + name
        if fd.type in self.types and d.startswith("{"):
            sub = self.types[fd.type]
            name = f"kDefault_{t.name}_{fd.name}"
            sets = []
            for part in filter(None, d.strip("{}").split(";")):
                k, v = part.split("=")
                sf = next((f for f in sub.fields if f.name == k.strip()), None)
                if sf is not None and sf.type in WIDE_DEFAULT and sf.type.startswith("cOV"):
                    parts = v.strip().strip("()").split(",")
                    if len(parts) != WIDE_DEFAULT[sf.type]:
                        self.bad(fd, d)
                    sets.append(f"    r.{member_name(sf.name)} = {{{', '.join(float_text(p) for p in parts)}}};")
                    continue
                if sf is None or sf.type not in INLINE_DEFAULT:
                    self.bad(fd, d)
                v = v.strip()
                val = {"true": "true", "false": "false"}.get(v, v if sf.type != "float" else float_text(v))
                sets.append(f"    r.{member_name(sf.name)} = {val};")
            statics.append(f"constexpr {sub.name} {name} = [] {{\n    {sub.name} r{{}};\n" + "\n".join(sets)
                           + "\n    return r;\n}();")
            return "0", "&" + name
        self.bad(fd, d)

    def bad(self, fd, d):
        raise Refused(f"{fd.where}: default {d!r} does not suit a {fd.type} field")

    def source(self, m):
        out = ["// Generated by tools/gen_descriptors.py from tables/%s.txt: do not edit." % m.name,
               f"#include \"data/descriptors/tables/{m.name}.h\"", "", "#include <cstddef>", "",
               "namespace OV {", ""]
        for t in m.types:
            for offset, size, ctype, mname, align, count, where in t.slots:
                out.append(f"static_assert(offsetof({t.name}, {mname}) == {offset});")
        out.append("")
        out.append("namespace {")
        out.append("")
        for e in m.enum_order:
            values = m.enums[e]
            out.append(f"const EnumPair kEnum_{e}[{len(values)}] = {{")
            for v, n in values:
                out.append(f"    {{{v}, {c_string(n)}}},")
            out.append("};")
            out.append("")
        for t in m.types:
            statics = []
            rows = []
            for fd in t.fields:
                bits, pointer = self.default_of(t, fd, statics)
                sub = fd.sub or "0"
                enum_ptr = f"kEnum_{fd.enum}" if fd.enum else "nullptr"
                enum_count = len(self.enums[fd.enum][1]) if fd.enum else 0
                send = f"&{fd.send}" if fd.send else "nullptr"
                recv = f"&{fd.receive}" if fd.receive else "nullptr"
                rows.append(
                    f"    {{{c_string(fd.type)}, 0x{fnv1_lower(fd.type):08x}u, {fd.elem_size}, "
                    f"{c_string(fd.name)}, 0x{fnv1_lower(fd.name):08x}u, {fd.offset}, {fd.count},\n"
                    f"     {{{bits}, {pointer}, 0}}, {c_string(sub)}, 0x{fnv1_lower(sub):08x}u, "
                    f"{fd.sub_size}, {fd.companion}, {enum_ptr}, {enum_count}, {fd.kind}, {send}, {recv}, "
                    f"nullptr, 0}},")
            out += statics
            if statics:
                out.append("")
            if rows:
                out.append(f"FieldDescriptor kFields_{t.name}[{len(rows)}] = {{")
                out += rows
                out.append("};")
            if t.hooks:
                h = t.hooks

                def fn(k):
                    return f"&{h[k]}" if k in h else "nullptr"
                out.append(f"const TypeHooks kHooks_{t.name} = {{{int(h.get('version', '0'))}, {fn('upgrade')}, "
                           f"{fn('process')}, {fn('postload')}, {fn('unload')}, {fn('presave')}}};")
            edits = [(i, fd) for i, fd in enumerate(t.fields) if fd.edit is not None or fd.marker_ref]
            if edits:
                out.append(f"void AttachEditInfo_{t.name}()")
                out.append("{")
                for i, fd in edits:
                    if fd.marker_ref:
                        out.append(f"    kFields_{t.name}[{i}].mEditInfo = NewFieldEditInfo(false, 0.0f, 0.0f);")
                        out.append(f"    if (kFields_{t.name}[{i}].mEditInfo) {{")
                        out.append(f"        kFields_{t.name}[{i}].mEditInfo->mFlag = 1;")
                        out.append(f"        kFields_{t.name}[{i}].mEditInfo->mNameId = 0;")
                        out.append("    }")
                    elif fd.edit:
                        out.append(f"    kFields_{t.name}[{i}].mEditInfo = NewFieldEditInfo(true, "
                                   f"{float_text(fd.edit[0])}, {float_text(fd.edit[1])});")
                    else:
                        out.append(f"    kFields_{t.name}[{i}].mEditInfo = NewFieldEditInfo(false, 0.0f, 0.0f);")
                    if fd.edit_flag:
                        out.append(f"    if (kFields_{t.name}[{i}].mEditInfo)")
                        out.append(f"        kFields_{t.name}[{i}].mEditInfo->mFlag = 1;")
                out.append("}")
            out.append("")
        out.append("} // namespace")
        out.append("")
        for t in m.types:
            out.append(f"TypeDescriptor g{t.name}Type;")
        if m.types:
            out.append("")
        for kind, name, values in m.items:
            if kind == "namelist":
                out.append(f"const char* const {name}[{len(values)}] = {{")
                out += [f"    {c_string(v)}," for v in values]
                out.append("};")
            elif kind == "assetref":
                out.append(f"constinit cAssetRef {name}({c_string(values[0])}, cAssetRef::DeferJoin{{}});")
            elif kind == "assetrefs":
                out.append(f"constinit cAssetRef {name}[{len(values)}] = {{")
                out += [f"    {{{c_string(v)}, cAssetRef::DeferJoin{{}}}}," for v in values]
                out.append("};")
        if m.items:
            out.append("")
        out.append(f"void Register{m.name}Types()")
        out.append("{")
        for t in m.types:
            if any(fd.edit is not None or fd.marker_ref for fd in t.fields):
                out.append(f"    AttachEditInfo_{t.name}();")
            fields = f"kFields_{t.name}" if t.fields else "nullptr"
            hooks = f"&kHooks_{t.name}" if t.hooks else "&kSharedTypeHooks"
            out.append(f"    RegisterTypeDescriptor(g{t.name}Type, {c_string(t.name)}, "
                       f"0x{fnv1_lower(t.name):08x}u, {fields}, {len(t.fields)}, {t.size}, {hooks});")
        for kind, name, values in m.items:
            if kind == "assetref":
                out.append(f"    {name}.JoinPending();")
            elif kind == "assetrefs":
                out.append(f"    for (cAssetRef& ref : {name})")
                out.append(f"        ref.JoinPending();")
        out.append("}")
        out += ["", "} // namespace OV", ""]
        return "\n".join(out)

    def registration(self, order):
        out = ["// Generated by tools/gen_descriptors.py from tables/Registration.txt: do not edit.",
               "// Registers every descriptor table module during static initialisation, in this order;",
               "// the start-up references and lists of each module follow its own file's order.", ""]
        for m in order:
            out.append(f"#include \"data/descriptors/tables/{m}.h\"")
        out += ["", "namespace OV {", "", "namespace {", "", "struct cDescriptorTables", "{",
                "    cDescriptorTables()", "    {"]
        out += [f"        Register{m}Types();" for m in order]
        out += ["    }", "};", "", "const cDescriptorTables gDescriptorTables;", "", "} // namespace", "",
                "} // namespace OV", "",
                "// Keeps this object in every program that links the tables (see CMakeLists.txt).",
                "extern \"C\" const int qm_descriptor_tables_anchor = 1;", ""]
        return "\n".join(out)


def generate(tables_dir):
    order_path = os.path.join(tables_dir, "Registration.txt")
    with open(order_path, encoding="utf-8") as f:
        order = [l.strip() for l in f if l.strip() and not l.strip().startswith("#")]
    modules = [parse_module(os.path.join(tables_dir, m + ".txt")) for m in order]
    gen = Generator(modules)
    files = {}
    for m in modules:
        files[m.name + ".h"] = gen.header(m)
        files[m.name + ".cpp"] = gen.source(m)
    files["DescriptorTables.cpp"] = gen.registration(order)
    return files


def main(argv):
    tables, out, check = DEFAULT_TABLES, None, False
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--check":
            check = True
        elif a == "--tables":
            tables = args.pop(0)
        elif a == "--out":
            out = args.pop(0)
        else:
            print(__doc__)
            return 2
    try:
        files = generate(tables)
    except Refused as e:
        print(f"gen_descriptors: refused: {e}", file=sys.stderr)
        return 1
    if check:
        differ = []
        for name, text in files.items():
            theirs = os.path.join(tables, name)
            if not os.path.exists(theirs) or open(theirs, encoding="utf-8").read() != text:
                differ.append(name)
        if differ:
            print("gen_descriptors: out of date: " + ", ".join(differ), file=sys.stderr)
            return 1
        print(f"gen_descriptors: {len(files)} files up to date")
        return 0
    out = out or tables
    os.makedirs(out, exist_ok=True)
    for name, text in files.items():
        path = os.path.join(out, name)
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
