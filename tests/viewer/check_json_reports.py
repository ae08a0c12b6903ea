#!/usr/bin/env python3
"""Runs Sonoprobe's JSON reports against docs/report.schema.json and the text reports.

Usage: check_json_reports.py SONOPROBE SOURCE_DIR [reports|memory]
  reports: the samples and failing files validate against the schema; every value matches the
           text report's; --json-lines gives the same objects; names that are not UTF-8 come
           back as their bytes.
  memory:  a --json walk over 100,000 files keeps the memory of one over 1,000.
Ends with status 77 (skipped) when Python's jsonschema is missing.
"""
import json
import os
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("skipped: python3-jsonschema is not installed (scripts/install-deps.sh)")
    sys.exit(77)

PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
MODE = sys.argv[3] if len(sys.argv) > 3 else "reports"
LABELS = [("File", "file"), ("Title", "title"), ("Size", "size"), ("Length", "length"),
          ("Artist", "artist"), ("Album", "album"), ("Genre", "genre"), ("Year", "year"),
          ("Comment", "comment"), ("Track", "track")]


CONFIG = tempfile.mkdtemp()


def environment(folder):
    """Settings of its own, so that no delimiter of the user's changes the text reports."""
    return dict(os.environ, XDG_CONFIG_HOME=CONFIG, LC_ALL="C.UTF-8", DISPLAY="",
                WAYLAND_DISPLAY="")


def run(arguments, folder, env=None):
    result = subprocess.run([PROGRAM] + arguments, cwd=folder, env=env or environment(folder),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return result.returncode, result.stdout


def visible(text):
    """A value as the text report shows it: control characters as \\xHH, lone surrogates as
    the replacement character."""
    text = re.sub("[\x00-\x08\x0a-\x1f\x7f-\x9f]", lambda m: "\\x%02x" % ord(m.group()), text)
    return re.sub("[\ud800-\udfff]", "\ufffd", text)


def text_report(entry):
    lines = []
    for label, member in LABELS:
        if member == "file" or entry[member]:
            lines.append("%-10s: %s" % (label, visible(entry[member])))
    lines.append("Parameters: %s, %s, %s, ~%s" % tuple(
        visible(entry[m]) for m in ("sampling_rate", "codec", "channels", "bitrate")))
    lines += ["Additional: " + visible(text) for text in entry["additional"]]
    return "\n".join(lines) + "\n"


def tagged_mp3(title, artist):
    body = b""
    for frame, text in ((b"TIT2", title), (b"TPE1", artist)):
        body += frame + struct.pack(">IH", len(text) + 1, 0) + b"\0" + text
    size = bytes((len(body) >> shift) & 0x7F for shift in (21, 14, 7, 0))
    return b"ID3\3\0\0" + size + body + (b"\xff\xfb\x90\x64" + bytes(413)) * 2


def check_reports():
    folder = tempfile.mkdtemp()
    try:
        for name in os.listdir(os.path.join(SOURCE, "samples")):
            shutil.copy(os.path.join(SOURCE, "samples", name), folder)
        shutil.copy(os.path.join(SOURCE, "samples", "mono-22050.wav"),
                    os.path.join(folder.encode(), b"caf\xe9.wav"))
        files = {"bad.wav": b"x" * 20, "cut.mp3": b"x" * 10, "empty.flac": b"",
                 "notes.txt": b"text",
                 "tags.mp3": tagged_mp3(b"\x1b]0;owned\x07\x1b[2J", b"A\nFile      : fake.mp3")}
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        os.mkdir(os.path.join(folder, "folder.ogg"))
        failing = {"bad.wav", "cut.mp3", "empty.flac", "folder.ogg"}

        status, output = run(["--json", "*"], folder)
        reports = json.loads(output)
        schema = json.load(open(os.path.join(SOURCE, "docs", "report.schema.json")))
        jsonschema.Draft202012Validator.check_schema(schema)
        jsonschema.validate(reports, schema, cls=jsonschema.Draft202012Validator)
        assert status == 1, status

        _, lines = run(["--json-lines", "*"], folder)
        assert [json.loads(line) for line in lines.splitlines()] == reports, "--json-lines"

        _, text = run(["-a", "*"], folder)
        texts = text.decode().split("\n\n")
        assert texts[-1] == "" and len(texts) == len(reports) + 1, text
        problems = []
        names = set()
        for entry, report in zip(reports, texts):
            names.add(os.fsencode(entry["path"]))
            if text_report(entry) != report + "\n":
                problems.append("text and JSON differ:\n%s\n%s" % (report, text_report(entry)))
            if ("error" in entry) != (entry["path"] in failing):
                problems.append("error member of %s: %s" % (entry["path"], entry.get("error")))
            if entry["size_bytes"] is not None and not os.path.isdir(os.fsencode(entry["path"])):
                size = os.path.getsize(os.path.join(os.fsencode(folder), os.fsencode(entry["path"])))
                if size != entry["size_bytes"]:
                    problems.append("size of %s: %s" % (entry["path"], entry["size_bytes"]))
            kbps = re.match(r"([0-9.]+) kbps", entry["bitrate"])
            if kbps and round(float(kbps.group(1)) * 1000) != entry["bitrate_bps"]:
                problems.append("bitrate of %s" % entry["path"])
            length = re.match(r"(\d+):(\d+):([0-9.]+)$", entry["length"])
            if length and abs(int(length.group(1)) * 3600 + int(length.group(2)) * 60 +
                              float(length.group(3)) - entry["length_seconds"]) > 0.0005:
                problems.append("length of %s" % entry["path"])
            hz = re.match(r"(\d+) Hz$", entry["sampling_rate"])
            if hz and int(hz.group(1)) != entry["sampling_rate_hz"]:
                problems.append("sampling rate of %s" % entry["path"])
        expected = set(os.listdir(os.fsencode(folder)))
        if names != expected:
            problems.append("names: %s against %s" % (sorted(names), sorted(expected)))
        untyped = [e["path"] for e in reports if "error" not in e and e["codec"] and
                   None in (e["sampling_rate_hz"], e["channel_count"], e["bitrate_bps"])]
        if untyped != []:
            problems.append("values left untyped: %s" % untyped)
        if problems:
            sys.exit("\n".join(problems))
        print("%d reports validate and match the text reports" % len(reports))
    finally:
        shutil.rmtree(folder)


def peak_memory_kib(arguments, folder):
    """The peak resident memory of a run, from the kernel's account of the child."""
    env = environment(folder)
    # The sanitizer's quarantine of freed memory would grow with the files; keep it small.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=1"
    pid = os.fork()
    if pid == 0:
        os.chdir(folder)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execve(PROGRAM, [PROGRAM] + arguments, env)
    _, status, usage = os.wait4(pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0, status
    return usage.ru_maxrss


def check_memory():
    folder = tempfile.mkdtemp()
    try:
        # Hard links: 100,000 files cost no space and are made in seconds. A file takes at most
        # some 65,000 links: each folder links its own copy.
        for top, count in (("small", 10), ("large", 1000)):
            for index in range(count):
                sub = os.path.join(folder, top, "f%04d" % index)
                os.makedirs(sub)
                sample = os.path.join(sub, "t000.wav")
                shutil.copy(os.path.join(SOURCE, "samples", "mono-22050.wav"), sample)
                for k in range(1, 100):
                    os.link(sample, os.path.join(sub, "t%03d.wav" % k))
        small = peak_memory_kib(["--json", "-d", "small"], folder)
        large = peak_memory_kib(["--json", "-d", "large"], folder)
        print("peak memory: %d KiB over 1,000 files, %d KiB over 100,000" % (small, large))
        if large > small + 8 * 1024:
            sys.exit("memory grows with the files")
    finally:
        shutil.rmtree(folder)


try:
    check_memory() if MODE == "memory" else check_reports()
finally:
    shutil.rmtree(CONFIG)
