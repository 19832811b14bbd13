#!/usr/bin/env python3
"""Reads what vorn-pcb-dump --json prints with Python's JSON parser and compares it with the
records of the same file as PCBLoaderBasic loads them.

For each test model, pcb_json_probe writes the file with PCBWriter and prints its records as
PCBLoaderBasic loads them (names and payloads in hex, floats as bits); this script runs the tool
on the file, checks the document against its documented form (printable ASCII and line feeds
only, the members in their order, no duplicate or missing member, every float a JSON number with
a point or an exponent that reads back as the float, in the fewest digits unless it is a whole
number, or one of the three strings), turns it into the same lines and compares. A document that
standard output cannot take ends the tool with status 4.

    check_pcb_json.py PROBE TOOL WORK_DIR [EMULATOR...]
"""
import json
import math
import os
import re
import struct
import subprocess
import sys
from decimal import Decimal, ROUND_CEILING, ROUND_FLOOR, localcontext
from fractions import Fraction

failures = []


class Bad(Exception):
    pass


def require(condition, message):
    if not condition:
        raise Bad(message)


class Number:
    """A JSON number as its text, and whether JSON's grammar makes it an integer or not."""

    def __init__(self, kind, text):
        self.kind = kind
        self.text = text


def unique_members(pairs):
    names = [name for name, _ in pairs]
    require(len(set(names)) == len(names), f"a member given twice in {names}")
    return dict(pairs)


def refuse_constant(name):
    raise Bad(f"the literal {name} is no JSON")


def parse(raw):
    require(all(0x20 <= b < 0x7F or b == 0x0A for b in raw),
            "a byte other than printable ASCII and the line feed")
    require(raw.endswith(b"}\n"), "does not end with '}' and a line feed")
    return json.loads(raw.decode("ascii"), object_pairs_hook=unique_members,
                      parse_float=lambda t: Number("float", t),
                      parse_int=lambda t: Number("int", t), parse_constant=refuse_constant)


def members(value, names, where):
    require(isinstance(value, dict), f"{where}: not an object")
    require(list(value) == names, f"{where}: members {list(value)}, expected {names}")
    return value


def integer(value, low, high, where):
    require(isinstance(value, Number) and value.kind == "int", f"{where}: not an integer")
    number = int(value.text)
    require(low <= number <= high, f"{where}: {number} out of range")
    return number


def f32_bits(text):
    """The bits of the float nearest the decimal text (ties to even), rounded once from its exact
    value; None past the largest float."""
    negative = text.startswith("-")
    value = abs(Fraction(text))
    if value == 0:
        return 0x80000000 if negative else 0
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    if value < Fraction(2) ** exponent:
        exponent -= 1
    exponent = max(exponent, -126)
    scaled = value / Fraction(2) ** (exponent - 23)
    mantissa = math.floor(scaled)
    rest = scaled - mantissa
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and mantissa % 2 == 1):
        mantissa += 1
    if mantissa == 2 ** 24:
        mantissa, exponent = 2 ** 23, exponent + 1
    if exponent > 127:
        return None
    field = exponent + 127 if mantissa >= 2 ** 23 else 0
    return (0x80000000 if negative else 0) | field << 23 | (mantissa & 0x7FFFFF)


def significant_digits(text):
    mantissa = re.split("[eE]", text.lstrip("-"))[0].replace(".", "")
    return len(mantissa.strip("0"))


def float_bits(value, where):
    if isinstance(value, str):
        named = {"NaN": "nan", "Infinity": "7f800000", "-Infinity": "ff800000"}
        require(value in named, f"{where}: the string {value!r} is no float")
        return named[value]
    require(isinstance(value, Number) and value.kind == "float",
            f"{where}: not a float with a point or an exponent")
    bits = f32_bits(value.text)
    require(bits is not None and (bits & 0x7F800000) != 0x7F800000,
            f"{where}: {value.text} is no finite float")
    # No decimal of one digit less, on either side of the float, reads back as it. A whole number
    # without an exponent is written exactly, its digits as many as an exponent form would take.
    digits = significant_digits(value.text)
    whole = "e" not in value.text.lower() and value.text.endswith(".0")
    if digits > 1 and not whole:
        exact = Decimal(struct.unpack("<f", struct.pack("<I", bits))[0])
        with localcontext() as context:
            context.prec = digits - 1
            for rounding in (ROUND_FLOOR, ROUND_CEILING):
                context.rounding = rounding
                shorter = +exact
                require(f32_bits(str(shorter)) != bits,
                        f"{where}: {value.text} is not the shortest text, {shorter} reads back")
    return f"{bits:08x}"


def name_hex(record, where):
    name, utf8 = record["name"], record["nameUtf8"]
    require(isinstance(name, str), f"{where}: the name is no string")
    require(isinstance(utf8, bool), f"{where}: nameUtf8 is no boolean")
    try:
        data = name.encode("utf-8" if utf8 else "latin-1")
    except UnicodeEncodeError as error:
        raise Bad(f"{where}: the name does not give bytes: {error}")
    if not utf8:
        try:
            data.decode("utf-8")
            raise Bad(f"{where}: nameUtf8 is false for the valid UTF-8 {data!r}")
        except UnicodeDecodeError:
            pass
    return data.hex()


def payload_hex(record, where):
    payload = record["payload"]
    require(isinstance(payload, str) and re.fullmatch("(?:[0-9a-f]{2})*", payload),
            f"{where}: the payload is no lowercase hex")
    return payload


def record_lines(document):
    """The probe's lines for a document, checking its form on the way."""
    members(document, ["version", "header", "lists"], "document")
    lines = [f"version {integer(document['version'], 1, 1, 'version')}"]
    header = members(document["header"], ["name", "nameUtf8", "payload"], "header")
    lines.append(f"header name={name_hex(header, 'header')} "
                 f"payload={payload_hex(header, 'header')}")
    lists = members(document["lists"], list("ABCDEFGHIJKL"), "lists")
    for letter, records in lists.items():
        require(isinstance(records, list), f"list {letter}: not an array")
        for index, record in enumerate(records):
            where = f"{letter}[{index}]"
            if letter != "L":
                members(record, ["name", "nameUtf8", "payload"], where)
                lines.append(f"{letter}{index} name={name_hex(record, where)} "
                             f"payload={payload_hex(record, where)}")
                continue
            members(record, ["name", "nameUtf8", "keys"], where)
            keys = record["keys"]
            require(isinstance(keys, list), f"{where}: keys is no array")
            lines.append(f"L{index} name={name_hex(record, where)} keys={len(keys)}")
            for k, key in enumerate(keys):
                at = f"{where} key {k}"
                members(key, ["time", "value", "params", "inTangent", "outTangent"], at)
                params = key["params"]
                require(isinstance(params, list) and len(params) == 5, f"{at}: params")
                floats = [key["value"]] + params + [key["inTangent"], key["outTangent"]]
                bits = ",".join(float_bits(f, at) for f in floats)
                time = integer(key["time"], -2**31, 2**31 - 1, at + " time")
                lines.append(f"L{index}.{k} time={time} floats={bits}")
    return lines


def run(command, work_dir, **options):
    options.setdefault("stdout", subprocess.PIPE)
    return subprocess.run(command, cwd=work_dir, stderr=subprocess.PIPE, timeout=120, **options)


def check_model(model, probe, tool, work_dir, emulator):
    path = os.path.join(work_dir, model + ".pcb")
    written = run(emulator + [probe, "write", model, path], work_dir)
    require(written.returncode == 0, f"the probe did not write it: {written.stderr!r}")
    dumped = run(emulator + [tool, "--json", path], work_dir)
    require(dumped.returncode == 0 and dumped.stderr == b"",
            f"exit status {dumped.returncode}: {dumped.stderr!r}")
    try:
        document = parse(dumped.stdout)
    except json.JSONDecodeError as error:
        raise Bad(f"not JSON: {error}")
    got = record_lines(document)
    loaded = run(emulator + [probe, "records", path], work_dir)
    require(loaded.returncode == 0, f"the probe did not load it: {loaded.stderr!r}")
    expected = loaded.stdout.decode("ascii").splitlines()
    for i, (line, want) in enumerate(zip(got, expected)):
        require(line == want, f"line {i} of the records: the document gives\n  {line[:300]}\n"
                              f"the loader\n  {want[:300]}")
    require(len(got) == len(expected),
            f"the document gives {len(got)} lines of records, the loader {len(expected)}")
    return path


def check_write_failure(tool, path, work_dir, emulator):
    """A document that standard output does not take is an error, not a silent cut."""
    with open("/dev/full", "wb") as full:
        done = run(emulator + [tool, "--json", path], work_dir, stdout=full)
    require(done.returncode == 4, f"exit status {done.returncode} on a full device")
    lines = done.stderr.decode("ascii", "replace").splitlines()
    require(len(lines) == 1 and lines[0].startswith("vorn-pcb-dump: cannot write standard "),
            f"the error: {done.stderr!r}")


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    probe, tool, work_dir = sys.argv[1:4]
    emulator = sys.argv[4:]
    os.makedirs(work_dir, exist_ok=True)
    largest = None
    for model in ("edges", "two", "empty"):
        try:
            path = check_model(model, probe, tool, work_dir, emulator)
            largest = largest or path
        except Bad as error:
            failures.append(f"{model}: {error}")
    if largest is not None and os.path.exists("/dev/full"):
        try:
            check_write_failure(tool, largest, work_dir, emulator)
        except Bad as error:
            failures.append(f"writing to a full device: {error}")
    for failure in failures:
        print("FAILED " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
