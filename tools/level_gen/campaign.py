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

Deterministic: the seeds tried for a slot are fixed by CAMPAIGN_SEED and the slot, they are
tried in batches but the lowest acceptable seed wins, and the solver is deterministic.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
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


def scene_name(level):
    return "G%02d" % level


def slot_seed(level, attempt):
    return CAMPAIGN_SEED * 1000003 + level * 1000 + attempt


# ---- Running the game's tools ----


def run_tool(exe, arguments):
    started = time.time()
    done = subprocess.run([exe] + arguments, capture_output=True, text=True)
    seconds = time.time() - started
    if done.returncode not in (0, 1):
        raise RuntimeError("%s %s failed (%d): %s" % (exe, " ".join(arguments), done.returncode, done.stderr.strip()))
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


def build(exe, jobs, only):
    previous = {}
    if os.path.exists(RECORD):
        with open(RECORD, encoding="utf-8") as f:
            previous = {entry["level"]: entry for entry in json.load(f)["levels"]}
    levels = []
    started = time.time()
    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        # Hand-made levels are measured all at once.
        hand_levels = [(number, slot) for number, slot in enumerate(CAMPAIGN, 1) if "hand" in slot]
        measured = dict(zip([n for n, _ in hand_levels],
                            pool.map(measure, [(exe, slot["hand"]) for _, slot in hand_levels])))
        for number, slot in enumerate(CAMPAIGN, 1):
            if only and number not in only and number in previous:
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
            print("level %2d %-5s %-6s d=%.2f naive %s" % (number, entry["scene"], entry.get("band", "hand"),
                                                         entry["difficulty"], "wins" if entry["naive_wins"] else "loses"))
            sys.stdout.flush()
    record = {"campaign_seed": CAMPAIGN_SEED, "samples": SAMPLES, "bands": BANDS,
              "pipeline_seconds": round(time.time() - started, 1), "levels": levels}
    return record


def write_record(record):
    with open(RECORD, "w", encoding="utf-8") as out:
        out.write("{\n")
        keys = [k for k in record if k != "levels"]
        for key in keys:
            out.write("  %s: %s,\n" % (json.dumps(key), json.dumps(record[key], sort_keys=True)))
        out.write('  "levels": [\n')
        for index, level in enumerate(record["levels"]):
            out.write("    " + json.dumps(level, sort_keys=True) + ("," if index + 1 < len(record["levels"]) else "") + "\n")
        out.write("  ]\n}\n")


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
    arguments = parser.parse_args()
    record = build(arguments.exe, arguments.jobs, parse_levels(arguments.levels))
    record["jobs"] = arguments.jobs
    write_record(record)
    write_doc(record)
    subprocess.run([sys.executable, os.path.join(HERE, "generate.py")], check=True)
    print("campaign: %d levels recorded in %s" % (len(record["levels"]), RECORD))


if __name__ == "__main__":
    main()
