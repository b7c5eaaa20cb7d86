"""The campaign's pipeline: picks the generated levels of the campaign and records them.

Every slot of CAMPAIGN is either a hand-made level of levels.py or a recipe (which threats the
level holds) with a difficulty band. For a recipe the game's own generator proposes levels from
seeds (`guardline --generate-level SEED --recipe JSON`), its route solver plays each one, and the
first seed whose level is won by the solver, lost by doing nothing, lost by the naive plan where
the slot asks for it, and measured inside the band is kept. Hand-made levels are measured the
same way (`guardline --solve SCENE`). The outcome goes to campaign_record.json (the tables, the
winning routes, the measures and the seeds), from which generate.py writes the scenes, the
solutions and the campaign catalogue, and to docs/campaign.md (the difficulty curve and the run
times).

    python3 tools/level_gen/campaign.py                 # every slot, then generate.py
    python3 tools/level_gen/campaign.py --levels 13-20  # re-pick some slots, keep the rest
    python3 tools/level_gen/campaign.py --exe build/app/guardline --jobs 6
    python3 tools/level_gen/campaign.py --resume        # after a stopped run: the missing slots

Deterministic: the seeds tried for a slot are fixed by CAMPAIGN_SEED and the slot, they are
tried in batches but the lowest acceptable seed wins, and the solver is deterministic. The game
runs from a copy of the executable and of assets/ taken at the start, so that rebuilding or
regenerating while the pipeline runs changes nothing of what it measures.
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.abspath(os.path.join(HERE, "..", ".."))
RECORD = os.path.join(HERE, "campaign_record.json")
DOC = os.path.join(REPOSITORY, "docs", "campaign.md")

CAMPAIGN_SEED = 2611
ATTEMPTS = 48  # seeds tried per slot before the closest candidate is taken
SAMPLES = 48   # route sets sampled per level for its measured difficulty

# ---- Threats a level can introduce, with the card shown the first time ----
CARDS = {
    "GUNMAN": "Gunmen fire once the President is inside their red circle: tackle them first",
    "THUG": "Thugs run at the President: stop them before they reach him",
    "TWO_ATTACKERS": "Two attackers at once: send a bodyguard at each",
    "ARMED_BODYGUARD": "An armed bodyguard shoots whoever enters his blue ring: run him close",
    "SNIPER": "The sniper fires at the car: stand in the sniper's red line",
    "CROWD": "A pushed spectator knocks the President down: keep runners off the crowd",
}

# ---- Difficulty bands: the measured difficulty (share of sampled route sets that fail) ----
BANDS = {
    "EASY": (0.0, 0.35),
    "MEDIUM": (0.35, 0.6),
    "HARD": (0.6, 0.8),
    "EXPERT": (0.8, 0.97),
}
BAND_ORDER = ["EASY", "MEDIUM", "HARD", "EXPERT"]


def hand(scene, introduces=None):
    return {"hand": scene, "introduces": introduces}


def gen(recipe, band, introduces=None, naive="any"):
    """A generated slot; `naive` "lose" keeps only levels that the naive plan loses."""
    return {"recipe": recipe, "band": band, "introduces": introduces, "naive": naive}


def step(band, breather, recipes, breathers_at):
    """A step of the campaign: its recipes in `band`, the naive plan made to lose, except at the
    positions in `breathers_at`, which are breathers one band easier."""
    slots = []
    for index, recipe in enumerate(recipes):
        if index in breathers_at:
            slots.append(gen(recipe, breather))
        else:
            slots.append(gen(recipe, band, naive="lose"))
    return slots


TEACHING = [
    hand("B03", "GUNMAN"),                                      # 1: one gunman, one tackle
    gen({"gunmen": 1}, "EASY"),                                 # 2
    gen({"thugs": 1}, "EASY", "THUG"),                          # 3: the thug alone
    hand("B04"),                                                # 4: a thug and a gunman
    hand("B05", "TWO_ATTACKERS"),                               # 5: two gunmen
    gen({"gunmen": 1, "armed": 1}, "EASY", "ARMED_BODYGUARD"),  # 6: the armed bodyguard alone
    hand("B06"),                                                # 7: armed, with a thug
    gen({"sniper": True}, "EASY", "SNIPER"),                    # 8: the sniper alone
    hand("B01"),                                                # 9: the sniper and a gunman
    gen({"thugs": 1, "crowd": True}, "EASY", "CROWD"),          # 10: the crowd, with a thug
    hand("B02"),                                                # 11: the crowd, a thug and a gunman
    hand("QX01"),                                               # 12: everything at once
]

STEP_1 = step("MEDIUM", "EASY", [  # 13-24: two threats
    {"gunmen": 2},
    {"gunmen": 1, "thugs": 1},
    {"thugs": 2},
    {"gunmen": 1, "sniper": True},
    {"gunmen": 1},
    {"gunmen": 2, "armed": 1},
    {"thugs": 1, "sniper": True},
    {"gunmen": 1, "thugs": 1, "crowd": True},
    {"gunmen": 2, "furniture": 1},
    {"thugs": 1},
    {"gunmen": 1, "thugs": 1, "furniture": 1},
    {"gunmen": 1, "sniper": True, "armed": 1},
], breathers_at={4, 9})

STEP_2 = step("HARD", "MEDIUM", [  # 25-36: three threats
    {"gunmen": 2, "thugs": 1},
    {"gunmen": 2, "sniper": True},
    {"gunmen": 1, "thugs": 1, "sniper": True},
    {"gunmen": 2},
    {"thugs": 2, "gunmen": 1, "furniture": 1},
    {"gunmen": 3, "armed": 1},
    {"gunmen": 2, "thugs": 1, "crowd": True},
    {"gunmen": 1, "thugs": 1},
    {"gunmen": 2, "sniper": True, "furniture": 1},
    {"thugs": 2, "sniper": True},
    {"gunmen": 2, "thugs": 1, "armed": 1, "furniture": 1},
    {"gunmen": 1, "thugs": 2, "crowd": True},
], breathers_at={3, 7})

STEP_3 = step("HARD", "MEDIUM", [  # 37-48: three and four threats, furniture in the way
    {"gunmen": 3, "furniture": 2},
    {"gunmen": 2, "thugs": 1, "sniper": True},
    {"gunmen": 2, "thugs": 2},
    {"gunmen": 2, "thugs": 1},
    {"gunmen": 3, "sniper": True, "armed": 1},
    {"thugs": 2, "gunmen": 1, "sniper": True, "furniture": 1},
    {"gunmen": 2, "thugs": 1, "crowd": True, "furniture": 2},
    {"gunmen": 2, "sniper": True},
    {"gunmen": 3, "thugs": 1, "armed": 1},
    {"gunmen": 2, "thugs": 2, "sniper": True},
    {"gunmen": 2, "thugs": 1, "sniper": True, "furniture": 2},
    {"gunmen": 3, "thugs": 1, "crowd": True},
], breathers_at={3, 7})

STEP_4 = step("EXPERT", "HARD", [  # 49-60: the hardest
    {"gunmen": 3, "thugs": 1, "sniper": True},
    {"gunmen": 2, "thugs": 2, "sniper": True, "furniture": 1},
    {"gunmen": 3, "thugs": 1, "furniture": 2},
    {"gunmen": 2, "thugs": 1, "sniper": True},
    {"gunmen": 3, "sniper": True, "armed": 1, "furniture": 1},
    {"gunmen": 2, "thugs": 2, "crowd": True},
    {"gunmen": 3, "thugs": 1, "sniper": True, "furniture": 2},
    {"gunmen": 2, "thugs": 1},
    {"gunmen": 2, "thugs": 2, "sniper": True, "armed": 1},
    {"gunmen": 3, "thugs": 1, "sniper": True, "crowd": True},
    {"gunmen": 3, "thugs": 2, "furniture": 2},
    {"gunmen": 3, "thugs": 1, "sniper": True, "armed": 1, "furniture": 2},
], breathers_at={3, 7})

CAMPAIGN = TEACHING + STEP_1 + STEP_2 + STEP_3 + STEP_4

# Past the campaign the game makes its levels at run time, from these recipes by difficulty
# (the Difficulty values 0 to 4), paced by RUN_TIME_PACING (one difficulty per level, over and
# over); levels whose proof is late are taken from the FALLBACK levels, proven here.
RUN_TIME_POOLS = [
    [slot["recipe"] for slot in STEP_1],
    [slot["recipe"] for slot in STEP_1 + STEP_2],
    [slot["recipe"] for slot in STEP_2],
    [slot["recipe"] for slot in STEP_3],
    [slot["recipe"] for slot in STEP_4],
]
RUN_TIME_PACING = [2, 3, 4, 3, 1, 4, 4, 3, 4, 2]
RUN_TIME_PROOF_SECONDS = 8.0
RUN_TIME_ATTEMPTS = 12
FALLBACK_FIRST = 101  # the fallback slots' numbers in the record
FALLBACK = [gen(recipe, "HARD", naive="lose") for recipe in [
    {"gunmen": 2, "thugs": 1},
    {"gunmen": 2, "sniper": True},
    {"gunmen": 1, "thugs": 1, "sniper": True},
    {"gunmen": 3, "furniture": 1},
    {"gunmen": 2, "thugs": 1, "armed": 1},
    {"thugs": 2, "gunmen": 1, "crowd": True},
    {"gunmen": 2, "thugs": 1, "sniper": True},
    {"gunmen": 3, "thugs": 1, "furniture": 2},
]]


def scene_name(level):
    if level >= FALLBACK_FIRST:
        return "F%02d" % (level - FALLBACK_FIRST + 1)
    return "G%02d" % level


def slot_seed(level, attempt):
    return CAMPAIGN_SEED * 1000003 + level * 1000 + attempt


# ---- Running the game's tools ----


def snapshot(exe, folder):
    """Copies the executable and the shipped content into `folder`; returns (exe, assets). A
    first run, before any catalogue was written, gets an empty one."""
    assets = os.path.join(folder, "assets")
    shutil.copytree(os.path.join(REPOSITORY, "assets"), assets, ignore=shutil.ignore_patterns("test_*"))
    catalogue = os.path.join(assets, "resources", "Data", "Campaign.json")
    if not os.path.exists(catalogue):
        with open(catalogue, "w", encoding="utf-8") as out:
            json.dump({"type": "CampaignCatalogue", "fields": {"m_levels": []}}, out)
    copied = os.path.join(folder, "guardline")
    shutil.copy2(exe, copied)
    return copied, assets


def run_tool(tool, arguments):
    exe, assets = tool
    started = time.time()
    done = subprocess.run([exe, "--assets", assets] + arguments, capture_output=True, text=True)
    seconds = time.time() - started
    if done.returncode not in (0, 1):
        raise RuntimeError("guardline %s failed (%d): %s" % (" ".join(arguments), done.returncode, done.stderr.strip()))
    return json.loads(done.stdout), seconds


def propose(task):
    exe, level, attempt, recipe = task
    seed = slot_seed(level, attempt)
    arguments = ["--generate-level", str(seed), "--recipe", json.dumps(recipe, sort_keys=True),
                 "--level-scene", scene_name(level), "--samples", str(SAMPLES)]
    result, seconds = run_tool(exe, arguments)
    return attempt, seed, result["level"], result["report"], seconds


def measure(task):
    exe, scene = task
    report, seconds = run_tool(exe, ["--solve", scene, "--samples", str(SAMPLES)])
    return report, seconds


def acceptable(slot, report):
    """Hard requirements, and whether the measure falls in the slot's band."""
    if not report["solved"] or not report["nothing_loses"]:
        return False, False
    if slot["naive"] == "lose" and report["naive_wins"]:
        return False, False
    low, high = BANDS[slot["band"]]
    return True, low <= report["difficulty"] <= high


def band_distance(slot, difficulty):
    low, high = BANDS[slot["band"]]
    return max(low - difficulty, difficulty - high, 0.0)


def pick(exe, level, slot, pool, jobs):
    """The first seed that meets the slot, or the candidate nearest to its band."""
    best = None
    proposals = 0
    seconds = 0.0
    for first in range(0, ATTEMPTS, jobs):
        tasks = [(exe, level, attempt, slot["recipe"]) for attempt in range(first, min(first + jobs, ATTEMPTS))]
        results = sorted(pool.map(propose, tasks))
        for attempt, seed, table, report, took in results:
            proposals += 1
            seconds += took
            meets, in_band = acceptable(slot, report)
            if not meets:
                continue
            candidate = (band_distance(slot, report["difficulty"]), attempt, seed, table, report)
            if in_band:
                return candidate, proposals, seconds
            if best is None or candidate[:2] < best[:2]:
                best = candidate
    if best is None:
        raise RuntimeError("level %d: no candidate of %d was won by the solver and lost by doing nothing" % (level, ATTEMPTS))
    return best, proposals, seconds


def measures_of(report):
    return {
        "difficulty": report["difficulty"],
        "naive_wins": report["naive_wins"],
        "nothing_loses": report["nothing_loses"],
        "samples": report["samples"],
        "solver_seconds": report["seconds"],
        "simulations": report["simulations"],
    }


def build(exe, jobs, only, resume):
    """Fills every slot (or only those in `only`, keeping the record's entries of the others;
    with `resume`, only the slots the record lacks). The record is rewritten after each level,
    so that a stopped run resumes where it stopped."""
    previous = {}
    if os.path.exists(RECORD):
        with open(RECORD, encoding="utf-8") as f:
            stored = json.load(f)
            previous = {entry["level"]: entry for entry in stored["levels"] + stored.get("fallback", [])}
    levels = []
    started = time.time()

    def split(entries):
        return ([e for e in entries if e["level"] < FALLBACK_FIRST], [e for e in entries if e["level"] >= FALLBACK_FIRST])

    def record_of(entries):
        campaign, fallback = split(sorted(entries, key=lambda e: e["level"]))
        return {"campaign_seed": CAMPAIGN_SEED, "samples": SAMPLES, "bands": BANDS,
                "pipeline_seconds": round(time.time() - started, 1), "jobs": jobs,
                "levels": campaign, "fallback": fallback}

    def keep_progress():
        done = {entry["level"] for entry in levels}
        rest = [entry for number, entry in sorted(previous.items()) if number not in done]
        write_record(record_of(levels + rest))

    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        # Hand-made levels are measured all at once.
        hand_levels = [(number, slot) for number, slot in enumerate(CAMPAIGN, 1) if "hand" in slot]
        measured = dict(zip([n for n, _ in hand_levels],
                            pool.map(measure, [(exe, slot["hand"]) for _, slot in hand_levels])))
        slots = list(enumerate(CAMPAIGN, 1)) + list(enumerate(FALLBACK, FALLBACK_FIRST))
        for number, slot in slots:
            if number in previous and ((only and number not in only) or (resume and not only)):
                levels.append(previous[number])
                continue
            entry = {"level": number, "introduces": slot["introduces"]}
            if "hand" in slot:
                report, _ = measured[number]
                entry.update({"scene": slot["hand"], "hand": True})
                entry.update(measures_of(report))
            else:
                (distance, attempt, seed, table, report), proposals, seconds = pick(exe, number, slot, pool, jobs)
                entry.update({
                    "scene": scene_name(number),
                    "recipe": slot["recipe"],
                    "band": slot["band"],
                    "naive": slot["naive"],
                    "generator_seed": seed,
                    "attempt": attempt,
                    "proposals": proposals,
                    "generator_seconds": round(seconds, 2),
                    "in_band": distance == 0.0,
                })
                entry.update(measures_of(report))
                entry["table"] = table
                entry["routes"] = report["routes"]
            levels.append(entry)
            keep_progress()
            print("level %2d %-5s %-6s d=%.2f naive %s" % (number, entry["scene"], entry.get("band", "hand"),
                                                         entry["difficulty"], "wins" if entry["naive_wins"] else "loses"))
            sys.stdout.flush()
    return record_of(levels)


def write_record(record):
    with open(RECORD, "w", encoding="utf-8") as out:
        out.write("{\n")
        keys = [k for k in record if k not in ("levels", "fallback")]
        for key in keys:
            out.write("  %s: %s,\n" % (json.dumps(key), json.dumps(record[key], sort_keys=True)))
        for list_key, last in (("levels", False), ("fallback", True)):
            out.write('  "%s": [\n' % list_key)
            entries = record[list_key]
            for index, level in enumerate(entries):
                out.write("    " + json.dumps(level, sort_keys=True) + ("," if index + 1 < len(entries) else "") + "\n")
            out.write("  ]\n" if last else "  ],\n")
        out.write("}\n")


def band_of(difficulty):
    for name in BAND_ORDER:
        low, high = BANDS[name]
        if difficulty <= high:
            return name
    return BAND_ORDER[-1]


def write_doc(record):
    levels = record["levels"]
    lines = ["# The campaign", "",
             "Written by `tools/level_gen/campaign.py` from `tools/level_gen/campaign_record.json`; do not edit.", "",
             "Each level's measured difficulty is the share of %d route sets, one plausible route per bodyguard "
             "drawn at random from the solver's candidates, that lose the level (0: anything wins, 1: almost "
             "nothing does). The naive plan sends every bodyguard straight at the attacker nearest to him." % record["samples"],
             "", "## First encounters", "", "| Threat | First level | Card |", "|---|---|---|"]
    for level in levels:
        if level["introduces"]:
            lines.append("| %s | %d (%s) | %s |" % (level["introduces"], level["level"], level["scene"], CARDS[level["introduces"]]))
    lines += ["", "## Difficulty curve", "",
              "| Level | Scene | Kind | Band | Difficulty | Curve | Naive plan |", "|---|---|---|---|---|---|---|"]
    for level in levels:
        kind = "hand-made" if level.get("hand") else "generated"
        band = level.get("band", band_of(level["difficulty"]))
        bar = "#" * int(round(level["difficulty"] * 20))
        lines.append("| %d | %s | %s | %s | %.2f | `%s` | %s |" % (level["level"], level["scene"], kind, band,
                                                              level["difficulty"], bar.ljust(20), "wins" if level["naive_wins"] else "loses"))
    lines += ["", "## The naive plan per band", "", "| Band | Levels | Naive plan wins | Share |", "|---|---|---|---|"]
    for name in BAND_ORDER:
        inside = [l for l in levels if band_of(l["difficulty"]) == name]
        wins = sum(1 for l in inside if l["naive_wins"])
        lines.append("| %s (%.2f to %.2f) | %d | %d | %s |" % (name, BANDS[name][0], BANDS[name][1], len(inside), wins,
                                                             "%.0f%%" % (100.0 * wins / len(inside)) if inside else "-"))
    after = [l for l in levels if l["level"] > 10]
    losing = sum(1 for l in after if not l["naive_wins"])
    lines += ["", "After the tenth level the naive plan loses %d of %d levels." % (losing, len(after)), ""]
    lines += ["## Past the campaign", "",
              "Levels 61 on are made while the game runs: the generator proposes one from the recipes of the "
              "difficulty its pacing gives (%s, over and over), the route solver proves it winnable and lost by "
              "doing nothing on a worker thread, and a level whose proof is not done within %.0f s is taken from "
              "these fallback levels, proven here:" % (", ".join(str(d) for d in RUN_TIME_PACING), RUN_TIME_PROOF_SECONDS), "",
              "| Scene | Difficulty | Naive plan |", "|---|---|---|"]
    for level in record.get("fallback", []):
        lines.append("| %s | %.2f | %s |" % (level["scene"], level["difficulty"], "wins" if level["naive_wins"] else "loses"))
    lines.append("")
    generated = [l for l in levels if not l.get("hand")]
    solver = [l["solver_seconds"] for l in levels]
    lines += ["## Run times", "",
              "Solver per level: mean %.2f s, longest %.2f s (%d simulations on average); generator per kept level: "
              "mean %.1f s over %.1f proposals; the whole pipeline %.0f s with %s workers." % (
                  sum(solver) / len(solver), max(solver), sum(l["simulations"] for l in levels) / len(levels),
                  sum(l["generator_seconds"] for l in generated) / max(len(generated), 1),
                  sum(l["proposals"] for l in generated) / max(len(generated), 1),
                  record["pipeline_seconds"], record.get("jobs", "?")), ""]
    os.makedirs(os.path.dirname(DOC), exist_ok=True)
    with open(DOC, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


def parse_levels(text):
    chosen = set()
    for part in text.split(","):
        if "-" in part:
            low, high = part.split("-")
            chosen.update(range(int(low), int(high) + 1))
        elif part:
            chosen.add(int(part))
    return chosen


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", default=os.path.join(REPOSITORY, "build", "app", "guardline"))
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--levels", default="", help="re-pick these slots (e.g. 13-20,25) and keep the others")
    parser.add_argument("--resume", action="store_true", help="fill only the slots the record lacks")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="campaign_") as folder:
        record = build(snapshot(arguments.exe, folder), arguments.jobs, parse_levels(arguments.levels), arguments.resume)
    write_record(record)
    write_doc(record)
    subprocess.run([sys.executable, os.path.join(HERE, "generate.py")], check=True)
    print("campaign: %d levels recorded in %s" % (len(record["levels"]), RECORD))


if __name__ == "__main__":
    main()
