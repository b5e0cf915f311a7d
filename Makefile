# make        builds build/zal
# make run    installs what is missing, builds and starts ZAL
# make test   installs what is missing, builds and runs every test

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
# CI builds treat warnings as errors; a desktop build with a newer
# compiler only warns.
WERROR   := $(if $(CI),ON,OFF)

.PHONY: all deps run test clean sanitize fuzz fuzz-build fuzz-smoke soak

all: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAL_WERROR=$(WERROR)

deps:
	@scripts/setup-deps.sh

# Without a DOOM.WAD, ZAL itself falls back to Freedoom's IWAD.
run: deps all
	$(BUILD)/zal

test: deps all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz-smoke

# The whole suite under AddressSanitizer and UBSan, in its own build folder.
sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZAL_SANITIZE=ON -DZAL_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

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
