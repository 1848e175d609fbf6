"""Standart/FORMAT.md is enough for a peer: the decoder written from it alone (peer_decoder.py) reads the document's
own worked example, the streams the library writes (stream_samples, which names what each holds) and the demo's
component form, each to its last byte.

    peer_decoder_test.py --samples STREAM_SAMPLES --out FOLDER --source SOURCE_ROOT
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_decoder  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def contains(expected, actual, where):
    """Whether `actual` holds `expected`: dicts by the expected keys, lists item by item, floats nearly."""
    if isinstance(expected, dict):
        if not isinstance(actual, dict):
            check(False, f"{where}: {actual!r} is no object")
            return
        for key, value in expected.items():
            check(key in actual, f"{where}: no {key!r} in {sorted(actual)}")
            if key in actual:
                contains(value, actual[key], f"{where}.{key}")
    elif isinstance(expected, list):
        if not isinstance(actual, (list, tuple)) or len(actual) != len(expected):
            check(False, f"{where}: {actual!r} is not a list of {len(expected)}")
            return
        for i, (e, a) in enumerate(zip(expected, actual)):
            contains(e, a, f"{where}[{i}]")
    elif isinstance(expected, float):
        check(isinstance(actual, float) and math.isclose(actual, expected, rel_tol=1e-12), f"{where}: {actual!r}")
    else:
        check(type(actual) is type(expected) and actual == expected, f"{where}: {actual!r} for {expected!r}")


def worked_example(format_md):
    """The bytes of the worked example, from its table: hex pairs in backticks and quoted texts, row by row, each
    row at the offset it names."""
    text = open(format_md, encoding="utf-8").read()
    section = text[text.index("## Worked example"):]
    data = b""
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].isdigit():
            continue
        check(int(cells[0]) == len(data), f"worked example: row at {cells[0]} begins at {len(data)}")
        for hexes, quoted in re.findall(r"`([0-9A-F ]+)`|\"([^\"]*)\"", cells[1]):
            data += bytes.fromhex(hexes) if hexes else quoted.encode("latin-1")
    return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--samples", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()

    # The document's worked example.
    example = worked_example(os.path.join(args.source, "Standart", "FORMAT.md"))
    check(len(example) == 127, f"worked example: {len(example)} bytes")
    obj, end = peer_decoder.decode(example)
    check(end == 127, f"worked example: ends at {end}")
    contains({"kind": "collection", "class": "THallPlanItems", "items": [{"id": 5, "properties": {
        "Left": 100, "Top": 200, "ImageIndex": 3, "Text": "T1", "TextAlign": 1, "FontColor": 255, "FontType": 2,
        "TouchRange": 10, "Synchronized": True}}]}, obj, "worked example")

    # The streams the library writes, with what each holds.
    os.makedirs(args.out, exist_ok=True)
    subprocess.run([args.samples, args.out], check=True)
    names = sorted(n[:-4] for n in os.listdir(args.out) if n.endswith(".bin"))
    check(len(names) >= 14, f"samples: {names}")
    for name in names:
        data = open(os.path.join(args.out, name + ".bin"), "rb").read()
        expected = json.load(open(os.path.join(args.out, name + ".json")))
        try:
            obj, end = peer_decoder.decode(data)
        except peer_decoder.FormatError as e:
            check(False, f"{name}: {e}")
            continue
        check(end == len(data), f"{name}: ends at {end} of {len(data)}")
        if expected is None:
            check(obj is None, f"{name}: {obj!r}")
        else:
            contains(expected, obj, name)
    check(open(os.path.join(args.out, "worked-example.bin"), "rb").read() == example,
          "the library writes the worked example otherwise than the document")

    # The demo's touch-screen form, a component tree of the visual library: its components in the order its dump
    # (the library's own walk) lists them.
    form = os.path.join(args.source, "tools", "gallery")
    data = open(os.path.join(form, "sample.form"), "rb").read()
    obj, end = peer_decoder.decode(data)
    check(end == len(data), f"gallery form: ends at {end} of {len(data)}")
    listed = re.findall(r"^\s*component (?:\w+ )*?(\w+) (\w+)  #", open(os.path.join(form, "sample.dump")).read(), re.M)

    def walk(component):
        yield component["class"], component["name"]
        for child in component["children"]:
            yield from walk(child)

    check(list(walk(obj)) == listed, f"gallery form: {list(walk(obj))[:5]}... against {listed[:5]}...")

    # Cut anywhere, a stream fails clearly, at most at its end.
    for n in range(len(example)):
        try:
            peer_decoder.decode(example[:n])
            check(False, f"worked example cut at {n}: no error")
        except peer_decoder.FormatError as e:
            check(e.offset <= n, f"worked example cut at {n}: error at {e.offset}")

    for f in failures:
        print("FAILED:", f)
    print(f"{len(names)} streams and the worked example read; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
