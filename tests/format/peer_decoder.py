"""A reader of the structured object stream written from Standart/FORMAT.md alone, as a peer of the network would write
one without the library: it walks the struc part and the data part of a one-stream object and returns what they
hold, without knowing any class.

decode(data) -> (object, end): the object at the start of `data` and the offset of the first byte after it. An object
is a dict:
  {"kind": "object", "class": NAME, "properties": {NAME: VALUE, ...}}
  {"kind": "collection", "class": NAME, "properties": {...own...}, "items": [{"id": ID or None, "properties": {...}}]}
  {"kind": "component", "class": NAME, "name": NAME, "flags": [...], "properties": {...}, "children": [...]}
  None for a null object.
Values: int, str (String, LString), {"ident": NAME}, True, False, None (Nil), "Null", float (Extended, Single),
{"currency": AMOUNT}, {"date": DAYS}, {"wide": TEXT}, {"binary": BYTES}, {"set": [NAMES]}, [VALUES] (a List), a
collection dict (Collection), a component dict (an embedded tree). The bytes of a `VarArray` binary are decoded too,
as {"stored": [VALUES], "tail": BYTES}.

Malformed input raises FormatError with the offset from the start of `data`.
"""

import struct


class FormatError(Exception):
    def __init__(self, message, offset):
        super().__init__(f"offset {offset}: {message}")
        self.offset = offset


TAGS = {
    0: "Null", 1: "List", 2: "Int8", 3: "Int16", 4: "Int32", 5: "Extended", 6: "String", 7: "Ident", 8: "False",
    9: "True", 10: "Binary", 11: "Set", 12: "LString", 13: "Nil", 14: "Collection", 15: "Single", 16: "Currency",
    17: "Date", 18: "WString", 19: "Int64",
}
INTEGER_TAGS = (2, 3, 4)


def extended_to_float(b):
    """The 80-bit float: 64-bit significand with explicit integer bit, then sign bit and 15-bit exponent, bias 16383."""
    significand = int.from_bytes(b[0:8], "little")
    top = int.from_bytes(b[8:10], "little")
    sign = -1.0 if top & 0x8000 else 1.0
    exponent = top & 0x7FFF
    if exponent == 0 and significand == 0:
        return sign * 0.0
    if exponent == 0x7FFF:
        return sign * float("inf") if significand << 1 == 0 else float("nan")
    return sign * significand * 2.0 ** (exponent - 16383 - 63)


class _Reader:
    def __init__(self, data):
        self.all = data
        if len(data) < 4:
            raise FormatError("no StrucLength", 0)
        self.struc_length = struct.unpack_from("<i", data, 0)[0]
        self.s = 4  # struc position, from the start of `data`
        self.struc_end = 4 + max(self.struc_length, 0)
        self.d = self.struc_end  # data position
        if self.struc_end > len(data):
            raise FormatError("StrucLength beyond the bytes", 0)

    # --- the struc part ---

    def struc_byte(self):
        if self.s >= self.struc_end:
            raise FormatError("the struc part ends", self.s)
        b = self.all[self.s]
        self.s += 1
        return b

    def struc_entry(self):
        """A name (str) or an end marker (its level, int)."""
        n = self.struc_byte()
        if n == 0:
            return self.struc_byte()
        if self.s + n > self.struc_end:
            raise FormatError("a name beyond the struc part", self.s)
        name = self.all[self.s:self.s + n].decode("latin-1")
        self.s += n
        return name

    def to_end_of_level(self, level):
        """Forward past the end marker of `level`, over names and end markers of other levels. The struc part may
        end first: a keyed item written alone without its item has one end marker only."""
        while self.s < self.struc_end:
            entry = self.struc_entry()
            if entry == level:
                return

    # --- the data part ---

    def take(self, n):
        if self.d + n > len(self.all):
            raise FormatError("Stream read error", self.d)
        b = self.all[self.d:self.d + n]
        self.d += n
        return b

    def peek(self):
        if self.d >= len(self.all):
            raise FormatError("Stream read error", self.d)
        return self.all[self.d]

    def short_string(self):
        return self.take(self.take(1)[0]).decode("latin-1")

    def value(self, level):
        """One value; `level` is that of the object that holds it."""
        if self.all[self.d:self.d + 4] == b"TPF0":
            self.d += 4
            return self.component(level)
        at = self.d
        tag = self.take(1)[0]
        if tag == 0:
            return "Null"
        if tag == 1:
            values = []
            while self.peek() != 0:
                values.append(self.value(level))
            self.d += 1
            return values
        if tag == 2:
            return struct.unpack("<b", self.take(1))[0]
        if tag == 3:
            return struct.unpack("<h", self.take(2))[0]
        if tag == 4:
            return struct.unpack("<i", self.take(4))[0]
        if tag == 5:
            return extended_to_float(self.take(10))
        if tag == 6:
            return self.take(self.take(1)[0]).decode("latin-1")
        if tag == 7:
            return {"ident": self.take(self.take(1)[0]).decode("latin-1")}
        if tag == 8:
            return False
        if tag == 9:
            return True
        if tag == 10:
            return {"binary": self.take(struct.unpack("<i", self.take(4))[0])}
        if tag == 11:
            names = []
            while True:
                name = self.short_string()
                if not name:
                    return {"set": names}
                names.append(name)
        if tag == 12:
            return self.take(struct.unpack("<i", self.take(4))[0]).decode("latin-1")
        if tag == 13:
            return None
        if tag == 14:
            return self.collection(level + 1)
        if tag == 15:
            return struct.unpack("<f", self.take(4))[0]
        if tag == 16:
            return {"currency": struct.unpack("<q", self.take(8))[0]}
        if tag == 17:
            return {"date": struct.unpack("<d", self.take(8))[0]}
        if tag == 18:
            count = struct.unpack("<i", self.take(4))[0]
            return {"wide": self.take(2 * count).decode("utf-16-le")}
        if tag == 19:
            return struct.unpack("<q", self.take(8))[0]
        raise FormatError(f"tag {tag} is not a tag of the format", at)

    # --- objects ---

    def properties(self, level):
        """Names from the struc part up to the end marker of `level`, a value for each."""
        props = {}
        while True:
            entry = self.struc_entry()
            if isinstance(entry, int):
                if entry == level:
                    return props
                continue  # an end marker of another level
            props[entry] = self.value(level)
            if entry == "VarArray" and isinstance(props[entry], dict) and "binary" in props[entry]:
                props[entry] = stored_values(props[entry]["binary"])

    def collection(self, level):
        """After the Collection tag: own values, then items up to Null, each at the schema's first entry."""
        own = self.properties(level)
        schema = self.s
        items = []
        while self.peek() != 0:
            self.s = schema
            item_id = None
            if self.peek() in INTEGER_TAGS:
                item_id = self.value(level)
            if self.take(1)[0] != 1:
                raise FormatError("an item does not begin with List", self.d - 1)
            items.append({"id": item_id, "properties": self.properties(level)})
        self.d += 1
        if not items:
            self.to_end_of_level(level)
        return {"kind": "collection", "properties": own, "items": items}

    def component(self, level):
        """A component of a tree: prefix, class name, name, values, children, Null."""
        flags = []
        first = self.peek()
        if first >= 0xF0:
            self.d += 1
            bits = first & 0x0F
            if bits & 1:
                flags.append("inherited")
            if bits & 2:
                flags.append(("position", self.value(level)))
            if bits & 4:
                flags.append("inline")
        cls = self.short_string()
        name = self.short_string()
        props = self.properties(level)
        children = []
        while self.peek() != 0:
            children.append(self.component(level))
        self.d += 1
        return {"kind": "component", "class": cls, "name": name, "flags": flags, "properties": props,
                "children": children}

    def top(self):
        if self.struc_length <= 0:
            return None
        cls = self.struc_entry()
        if not isinstance(cls, str):
            raise FormatError("the struc part does not begin with a class name", 4)
        if self.all[self.d:self.d + 4] == b"TPF0":
            self.d += 4
            tree = self.component(1)
            if tree["class"] != cls:
                raise FormatError("the tree's root is not of the class the struc part names", self.struc_end)
            return tree
        if self.d < len(self.all) and self.all[self.d] == 14 and self.first_end_level() == 1:
            self.d += 1
            result = self.collection(1)
            result["class"] = cls
            return result
        return {"kind": "object", "class": cls, "properties": self.properties(1)}

    def first_end_level(self):
        at = self.s
        while at < self.struc_end:
            n = self.all[at]
            if n == 0:
                return self.all[at + 1] if at + 1 < self.struc_end else None
            at += 1 + n
        return None


def decode(data):
    reader = _Reader(bytes(data))
    result = reader.top()
    if reader.struc_length > 0 and reader.s != reader.struc_end:
        raise FormatError("the struc part goes on after the object", reader.s)
    return result, (4 if reader.struc_length <= 0 else reader.d)


def stored_values(b):
    """The bytes of `VarArray`: a count, the values by their tag bytes, 8 bytes of tail."""
    at = 0

    def take(n):
        nonlocal at
        if at + n > len(b):
            raise FormatError("a stored value beyond its bytes", at)
        chunk = b[at:at + n]
        at += n
        return chunk

    count = struct.unpack("<i", take(4))[0]
    values = []
    for _ in range(count):
        tag = take(1)[0]
        if tag == 0:
            values.append(("integer", struct.unpack("<i", take(4))[0]))
        elif tag in (1, 2):
            values.append(("boolean" if tag == 1 else "char", take(1)[0]))
        elif tag == 3:
            values.append(("extended", extended_to_float(take(10))))
        elif tag == 4:
            values.append(("shortstring", take(take(1)[0]).decode("latin-1")))
        elif tag in (6, 11):
            text = take(struct.unpack("<i", take(4))[0]).decode("latin-1")
            values.append(("charptr" if tag == 6 else "string", text))
        elif tag == 7:
            obj, end = decode(b[at:])
            at += end
            values.append(("object", obj))
        elif tag in (12, 16):
            values.append(("currency" if tag == 12 else "int64", struct.unpack("<q", take(8))[0]))
        else:
            raise FormatError(f"stored value tag {tag}", at - 1)
    return {"stored": values, "tail": b[at:at + 8]}
