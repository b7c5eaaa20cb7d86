# The two commands of the README: `make run` builds and runs the game, `make test` builds and
# passes the tests. Both install what the project needs first.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Extra cmake options of the build folder (CI adds -DGUARDLINE_WERROR=ON).
CMAKE_FLAGS ?=
# Seconds each fuzzer runs under `make fuzz`.
FUZZ_TIME ?= 60

.PHONY: deps configure build run test bench ci fuzz install clean web web-test campaign campaign-check analytics-kill-test dist

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-game $(BUILD)

test: build
	@bash scripts/run-tests $(BUILD)

# Every benchmark (the window ones under a private Xvfb when no display is set), their JSON in
# $(BUILD)/bench-results/, and a summary of the goals' figures at the end.
bench: build
	@bash scripts/bench $(BUILD)

# The campaign's pipeline: the game's generator proposes levels, its route solver keeps those in
# each slot's difficulty band, and tools/level_gen writes them (minutes; tools/level_gen/campaign.py).
campaign: build
	@python3 tools/level_gen/campaign.py --exe $(BUILD)/app/guardline --jobs $(JOBS)

# Every shipped level played in process: its solution wins, doing nothing loses, and the measured
# difficulty and naive plan of every campaign level hold their records (`make test` checks a sample).
campaign-check: build
	@GUARDLINE_CAMPAIGN_FULL=1 $(BUILD)/tests/integration/integration_campaign_check_test

# The CI run: format check, the tests with warnings as errors and checks compiled in, sanitizer
# passes (address and undefined behaviour; threads), a clang build, the web build.
ci:
	@JOBS=$(JOBS) bash scripts/ci

# Runs every fuzz target (clang, libFuzzer) for FUZZ_TIME seconds, starting from its corpus.
fuzz: deps
	@JOBS=$(JOBS) FUZZ_TIME=$(FUZZ_TIME) bash scripts/fuzz

# The analytics kill test (part of `make test` with 40 kills) as a longer series: KILL_RUNS kills.
KILL_RUNS ?= 300
analytics-kill-test: build
	@GUARDLINE_KILL_RUNS=$(KILL_RUNS) $(BUILD)/tests/analytics/providers/analytics_firehose_kill_test

# The browser version: build-web/guardline.html (+ .js, .wasm, .data); see scripts/web-build.
web:
	@JOBS=$(JOBS) bash scripts/web-build

# The web build's unit tests under node and the browser test in headless chromium.
web-test:
	@JOBS=$(JOBS) bash scripts/web-test

# What players download, in $(BUILD)/dist: the Debian package and the web archive (scripts/dist).
dist: build
	@BUILD=$(BUILD) JOBS=$(JOBS) bash scripts/dist

clean:
	rm -rf $(BUILD) build-ci build-fuzz build-web
