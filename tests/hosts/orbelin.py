"""liborbelin as a Python host reaches it: through ctypes, with the layouts and functions of include/orbelin.h only.

Texts and arrays are the library's boundary layouts (a pointer to the first character or element with a counted
header before it); they are made and released with the library's own helpers, so this module never frees memory
itself. Loading never unloads: like any ctypes host, the process ends with the library still loaded.
"""

import ctypes

VK_INTEGER, VK_BOOLEAN, VK_CHAR, VK_EXTENDED, VK_SHORTSTRING, VK_POINTER, VK_CHARPTR = 0, 1, 2, 3, 4, 5, 6
VK_STRING, VK_CURRENCY, VK_INT64 = 11, 12, 16
RESULT_RAISED = -(2**31)


class _Payload(ctypes.Union):
    _fields_ = [("Word", ctypes.c_ssize_t), ("Integer", ctypes.c_int32), ("Pointer", ctypes.c_void_p)]


class VarRec(ctypes.Structure):
    """One typed value: a machine word of payload, then the tag byte, padded to two words."""
    _fields_ = [("Value", _Payload), ("Tag", ctypes.c_uint8)]


assert ctypes.sizeof(VarRec) == 2 * ctypes.sizeof(ctypes.c_void_p)

# Typed arguments as a host writes them: (setter, value).
def integer(v): return ("OrbSetInteger", v)
def int64(v): return ("OrbSetInt64", v)
def text(v): return ("OrbSetText", v)
def short_text(v): return ("OrbSetShortText", v)
def char_ptr(v): return ("OrbSetCharPtr", v)
def boolean(v): return ("OrbSetBoolean", v)
def currency(units): return ("OrbSetCurrency", units)
def extended(v): return ("OrbSetExtended", v)
def raw_tag(tag): return ("raw", tag)  # a tag with a zero payload, written without a helper


class Result:
    def __init__(self, code, text, reason, raised):
        self.code, self.text, self.reason, self.raised = code, text, reason, raised

    def __repr__(self):
        return "Result(code=%r, text=%r, reason=%r, raised=%r)" % (self.code, self.text[:80], self.reason, self.raised)


class Library:
    def __init__(self, path):
        lib = ctypes.CDLL(path)
        P = ctypes.POINTER(VarRec)
        sigs = {
            "InitMonitor": (None, []),
            "GetReport": (None, [ctypes.c_void_p, ctypes.c_uint8, P, ctypes.POINTER(ctypes.c_void_p),
                                 ctypes.POINTER(ctypes.c_int32)]),
            "CloseMonitor": (None, []),
            "OrbLastError": (ctypes.c_char_p, []),
            "OrbLastReportRaised": (ctypes.c_int32, []),
            "OrbReportKindName": (ctypes.c_char_p, [ctypes.c_uint8]),
            "OrbReportKindByName": (ctypes.c_int32, [ctypes.c_char_p]),
            # Texts are kept as plain addresses: a c_char_p result would lose the pointer to release.
            "OrbNewText": (ctypes.c_void_p, [ctypes.c_char_p, ctypes.c_size_t]),
            "OrbTextLength": (ctypes.c_size_t, [ctypes.c_void_p]),
            "OrbReleaseText": (None, [ctypes.c_void_p]),
            "OrbNewArgs": (P, [ctypes.c_size_t]),
            "OrbArgsLength": (ctypes.c_size_t, [P]),
            "OrbReleaseArgs": (None, [P]),
            "OrbSetInteger": (ctypes.c_int32, [P, ctypes.c_size_t, ctypes.c_int32]),
            "OrbSetBoolean": (ctypes.c_int32, [P, ctypes.c_size_t, ctypes.c_int32]),
            "OrbSetExtended": (ctypes.c_int32, [P, ctypes.c_size_t, ctypes.c_double]),
            "OrbSetText": (ctypes.c_int32, [P, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t]),
            "OrbSetShortText": (ctypes.c_int32, [P, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t]),
            "OrbSetCharPtr": (ctypes.c_int32, [P, ctypes.c_size_t, ctypes.c_char_p]),
            "OrbSetCurrency": (ctypes.c_int32, [P, ctypes.c_size_t, ctypes.c_int64]),
            "OrbSetInt64": (ctypes.c_int32, [P, ctypes.c_size_t, ctypes.c_int64]),
        }
        for name, (restype, argtypes) in sigs.items():
            fn = getattr(lib, name)
            fn.restype, fn.argtypes = restype, argtypes
            setattr(self, name, fn)
        self.handle = lib

    def new_text(self, data):
        return self.OrbNewText(data, len(data))

    def read_text(self, address):
        return ctypes.string_at(address, self.OrbTextLength(address)) if address else b""

    def new_args(self, values):
        """An argument array filled with the helpers; None for no values."""
        array = self.OrbNewArgs(len(values))
        for i, (setter, v) in enumerate(values):
            if setter == "raw":
                array[i].Value.Word, array[i].Tag = 0, v
                continue
            fn = getattr(self, setter)
            if setter in ("OrbSetText", "OrbSetShortText"):
                rc = fn(array, i, v, len(v))
            else:
                rc = fn(array, i, v)
            if rc != 0:
                raise RuntimeError("%s(%d) failed" % (setter, i))
        return array

    def report(self, config, kind, values=(), args=None):
        """One GetReport: the path as a counted text, `values` made into an array (or `args`, an array the caller
        made and keeps); every text and array of the call is released before it returns."""
        path = self.new_text(config.encode() if isinstance(config, str) else config)
        own = args is None
        array = self.new_args(list(values)) if own else args
        result_text = ctypes.c_void_p(None)
        code = ctypes.c_int32(12345)
        self.GetReport(path, kind, array, ctypes.byref(result_text), ctypes.byref(code))
        result = Result(code.value, self.read_text(result_text.value), self.OrbLastError().decode("latin-1"),
                        self.OrbLastReportRaised() != 0)
        self.OrbReleaseText(result_text.value)
        self.OrbReleaseText(path)
        if own:
            for i, (setter, _) in enumerate(values):
                if setter == "raw":
                    array[i].Value.Word, array[i].Tag = 0, VK_INTEGER  # nothing of the helpers' to release
            self.OrbReleaseArgs(array)
        return result
