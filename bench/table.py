#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the measurements bench/run left in a folder into one table, figure beside floor."""
import json
import statistics
import sys
from pathlib import Path

out = Path(sys.argv[1])


def runs(name):
    data = json.loads((out / name).read_text())
    rows = [b for b in data["benchmarks"] if b.get("run_type") != "aggregate"]
    for b in rows:
        if b.get("error_occurred"):
            sys.exit(f"table: {b['name']} failed: {b.get('error_message')}")
    return rows


def named(rows, prefix):
    return [b for b in rows if b["name"].startswith(prefix)]


rows = []


def row(figure, measured, floor, goal, ok):
    rows.append((figure, measured, floor, goal, "ok" if ok is True else ("MISS" if ok is False else ok)))


# Launch: "<program> launch_ms=<median> peak_kb=<median>", bare window first.
launch = {}
for line in (out / "launch.txt").read_text().splitlines():
    program, *fields = line.split()
    launch[Path(program).name] = dict(f.split("=") for f in fields)
bare, quiet, ours = launch["bench_barewindow"], launch["bench_quietprogram"], launch["talvoro"]
t, tq, tb = float(ours["launch_ms"]), float(quiet["launch_ms"]), float(bare["launch_ms"])
row("launch -> window mapped, Xvfb (median)", f"{t:.0f} ms", f"{tq:.0f} ms (quiet character)",
    f"{t / tq:.2f}x, <= 1.15x", t <= 1.15 * tq)
row("launch -> window mapped, beside a bare window", f"{t:.0f} ms", f"{tb:.0f} ms (bare window)",
    f"{t / tb:.2f}x, report", "report")
if "first_sound_ms" in ours:
    row("window mapped -> Zindrel's first word heard (median)",
        f"{float(ours['first_sound_ms']):.0f} ms", "the same launches", "report", "report")
m, mb = float(ours["peak_kb"]) / 1024, float(bare["peak_kb"]) / 1024
row("peak memory, 1.5 s after mapping (median)", f"{m:.1f} MB", f"{mb:.1f} MB (bare window)",
    f"{m / mb:.2f}x, <= 2x", m <= 2 * mb)

game = runs("game.json")
turn = named(game, "timed_turn")[0]
tts = runs("tts.json")[0]
heard, floor = turn["real_time"], tts["real_time"]
row("Enter -> \"Correct\" heard at the pipe sink (mean)", f"{heard:.0f} ms",
    f"{floor:.0f} ms (Qt TTS flite say)", f"{floor / heard:.1f}x faster, >= 10x", floor >= 10 * heard)
pcm, synth = turn["first_pcm_ms"], turn["synthesis_ms"]
row("Enter -> first PCM handed to the sink (mean)", f"{pcm:.1f} ms",
    f"{synth:.1f} ms (synthesising \"Correct\")", f"{pcm / synth:.2f}x, <= 0.5x", pcm <= 0.5 * synth)

voice = runs("voice.json")
speeds = [(b["x_realtime"], b["name"].split("/", 1)[1], b["real_time"], b["audio_ms"]) for b in voice]
slowest = min(speeds)
total_audio = sum(s[3] for s in speeds)
total_synth = sum(s[2] for s in speeds)
row(f"synthesis speed, {len(speeds)} game lines and numbers (worker thread)",
    f"slowest {slowest[0]:.0f}x real time {slowest[1]}",
    f"all: {total_synth:.0f} ms for {total_audio / 1000:.1f} s of audio",
    f"{total_audio / total_synth:.0f}x overall, report", "report")

before, after, t0, t1, hz = (float(x) for x in (out / "idle.txt").read_text().split())
cpu = (after - before) / hz / (t1 - t0) * 100
row(f"CPU idling {t1 - t0:.0f} s after the greeting", f"{cpu:.2f} % of a core", "one core (100 %)",
    "<= 1 %", cpu <= 1.0)

big, small = named(game, "read_aloud/1MB")[0], named(game, "read_aloud/40B")[0]
stall = big["longest_stall_ms"]
row("longest UI stall, ReAd It with 1 MB of text", f"{stall:.1f} ms", "one 60 Hz frame (16.7 ms)",
    "<= 16.7 ms", stall <= 16.7)
row("ReAd It -> first sound heard, 1 MB vs 40 B", f"{big['real_time']:.0f} ms",
    f"{small['real_time']:.0f} ms (40 B)", f"{big['real_time'] / small['real_time']:.2f}x, <= 1.5x",
    big["real_time"] <= 1.5 * small["real_time"])

for interval in (9500, 6500):
    errors = [b["error_ms"] for b in named(game, f"answer_timer/{interval}")]
    worst = max(errors, key=abs)
    row(f"answer timer expiry, {len(errors)} runs", f"worst {worst:+.1f} ms", f"{interval} ms",
        "within +-15 ms", abs(worst) <= 15)

last = turn["last_sample_ms"]
row("timed turn: Enter -> last sample of \"Correct\" + \"999,999\"", f"{last:.0f} ms",
    "6500 ms to answer", "<= 4500 ms", last <= 4500)

leaves = {}
for line in (out / "leave.txt").read_text().splitlines():
    how, ms = line.split()[:2]
    leaves.setdefault(how, []).append(float(ms))
for how, what in (("exit", "ExiT"), ("close", "closing the window")):
    worst = max(leaves[how])
    row(f"{what} -> process gone, openbox, {len(leaves[how])} runs", f"worst {worst:.0f} ms",
        "300 ms", "<= 300 ms", worst <= 300)

head = ("figure", "measured", "floor", "ratio / goal", "verdict")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(5)]
print("| " + " | ".join(h.ljust(w) for h, w in zip(head, widths)) + " |")
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
