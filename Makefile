# make            builds build/zal
# make run        installs what is missing, builds and starts ZAL
# make test       installs what is missing, builds, runs the static check
#                 and every test
# make sanitize   the suite under ASan and UBSan
# make swap-test  the suite with every allocation swapping the level out

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
# CI builds treat warnings as errors; a desktop build with a newer
# compiler only warns.  Every configure is given the choice, so a build
# folder follows CI whichever way it was first made.
WERROR   := $(if $(CI),ON,OFF)

.PHONY: all deps run test swap-test cppcheck clean sanitize fuzz fuzz-build \
        fuzz-smoke soak play-nodes

# Configures again only when the folder is new or its warning choice is
# not this run's.
all:
	@grep -q -x 'ZAL_WERROR:BOOL=$(WERROR)' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	    cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAL_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/setup-deps.sh

# Without a DOOM.WAD, ZAL itself falls back to Freedoom's IWAD.
run: deps all
	$(BUILD)/zal

test: deps all cppcheck
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(MAKE) fuzz-smoke

# The suite again with ZAL_SWAP_ALWAYS=1: every allocation first swaps the
# level's arrays out, so a read without ObjectsNeeded shows.
swap-test: deps all
	cd $(BUILD) && ZAL_SWAP_ALWAYS=1 ctest --output-on-failure --no-tests=error -j $(JOBS)

# cppcheck on the sources; a finding fails unless suppressed with a reason
# (scripts/cppcheck.sh says how).
cppcheck: deps
	scripts/cppcheck.sh $(JOBS)

# The whole suite under AddressSanitizer and UBSan, in its own build folder.
sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZAL_SANITIZE=ON -DZAL_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Fuzzing with libFuzzer under AddressSanitizer and UBSan, in a clang build
# of its own: make fuzz runs every target FUZZ_SECONDS; make test runs each
# for a short smoke time from its seed corpus in fuzz/corpus.
FUZZ_SECONDS  ?= 600
SMOKE_SECONDS ?= 15

fuzz-build: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAL_FUZZ=ON \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DZAL_WERROR=$(WERROR)
	cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	scripts/fuzz.sh --smoke $(SMOKE_SECONDS)

# The long soak: SOAK_COMMANDS random editor commands on each level, the
# session checked before every key, each level saved and played (make test
# runs a short one).
SOAK_COMMANDS ?= 20000
SOAK_LEVELS   ?= E1M1 E1M2 E1M3 E1M4 E1M5 E1M6 E1M7 E1M8 E1M9 \
                 E2M1 E2M2 E3M1 E3M2 E4M1 E4M2
soak: all
	cd $(BUILD) && ZAL_DISPLAY=headless ZAL_SOAK_COMMANDS=$(SOAK_COMMANDS) \
	    ZAL_SOAK_LEVELS="$(SOAK_LEVELS)" ./test_soak

clean:
	rm -rf $(BUILD) build-asan build-fuzz

# Every level of both Freedoom IWADs rebuilt by zal --nodes and played in
# Chocolate Doom (make test plays a few), one after the other: a few minutes.
play-nodes: all
	cd $(BUILD) && ZAL_PLAY_ALL=1 ZAL_DISPLAY=headless \
	    ./test_nodecmd --gtest_filter='*NodesCommandPlays*' --gtest_brief=1

