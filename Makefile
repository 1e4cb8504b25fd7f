# Kestravine: `make run` runs the application, `make demo` runs it on a replayed sensor feed,
# `make test` runs every test.
# Both install what they need first (scripts/setup).
JOBS ?= $(shell nproc)

.PHONY: all setup build build-optimised run test bench sanitize fuzz demo clean

all: build

setup:
	@bash scripts/setup

# Deleting the autogen stamps makes moc rescan for files that gained Q_OBJECT or a .moc include
# since the last build (CMake 3.25 with Ninja misses those); moc still only reruns where needed.
AUTOGEN_RESCAN = find $(1) -path '*_autogen/timestamp' -delete 2>/dev/null || true

build: setup
	@cmake --preset debug >/dev/null
	@$(call AUTOGEN_RESCAN,build)
	@cmake --build --preset debug -j $(JOBS)

# What users run is built optimised (release flags) in build-run/ (the application, its log
# tool and the demo build); the tests keep the debug build in build/.
build-optimised: setup
	@cmake --preset run >/dev/null
	@$(call AUTOGEN_RESCAN,build-run)
	@cmake --build --preset run -j $(JOBS)

run: build-optimised
	./build-run/kestravine

# The application with the stand-in sensor feed replaying tools/log/demo.scenario; its defaults and
# history live in build-run/demo-home, away from the user's own.
DEMO_HOME = $(CURDIR)/build-run/demo-home
demo: build-optimised
	@mkdir -p $(DEMO_HOME) && chmod 700 $(DEMO_HOME)
	HOME=$(DEMO_HOME) XDG_CONFIG_HOME=$(DEMO_HOME)/.config XDG_DATA_HOME=$(DEMO_HOME)/.local/share \
	  KESTRAVINE_LOG_SCENARIO=$(CURDIR)/tools/log/demo.scenario ./build-run/kestravine-demo

test: build
	ctest --preset debug -j $(JOBS)

bench: setup
	@cmake --preset release >/dev/null
	@$(call AUTOGEN_RESCAN,build-release)
	@cmake --build --preset release -j $(JOBS)
	@for b in build-release/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; "$$b" || exit 1; done

sanitize: setup
	@cmake --preset sanitize >/dev/null
	@$(call AUTOGEN_RESCAN,build-sanitize)
	@cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# libFuzzer under ASan + UBSan: a million inputs per target (FUZZ_RUNS=... for more).
FUZZ_RUNS ?= 1000000
fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzz_attribution fuzz_framing fuzz_history fuzz_lsof
	@mkdir -p build-fuzz/corpus/line build-fuzz/corpus/framing build-fuzz/corpus/history build-fuzz/corpus/lsof
	./build-fuzz/fuzz/fuzz_attribution -runs=$(FUZZ_RUNS) -max_len=4096 -dict=fuzz/line.dict build-fuzz/corpus/line fuzz/seeds/line
	./build-fuzz/fuzz/fuzz_framing -runs=$(FUZZ_RUNS) -max_len=512 build-fuzz/corpus/framing
	./build-fuzz/fuzz/fuzz_history -runs=$(FUZZ_RUNS) -max_len=2048 -dict=fuzz/history.dict build-fuzz/corpus/history fuzz/seeds/history
	./build-fuzz/fuzz/fuzz_lsof -runs=$(FUZZ_RUNS) -max_len=2048 -dict=fuzz/lsof.dict build-fuzz/corpus/lsof fuzz/seeds/lsof

clean:
	rm -rf build build-run build-release build-sanitize build-fuzz
