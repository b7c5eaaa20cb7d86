# The two commands of the README: `make run` builds and runs the game, `make test` builds and
# passes the tests. Both install what the project needs first.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: deps configure build run test bench clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-game $(BUILD)

test: build
	@bash scripts/run-tests $(BUILD)

bench: build
	@find $(BUILD)/bench -type f -executable -name "*_bench" | sort | while read b; do echo "== $$b"; "$$b"; done

clean:
	rm -rf $(BUILD)
