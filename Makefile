# `make demo` and `make test` are all a new machine needs: both install what is missing first.
#   make build            the program alone, in build/ (Release)
#   make demo             build it and render the example layouts into build/demo/
#   make test             build everything twice (normal, sanitizer) and run the whole suite in both
#   make bench            time whole runs of the program (RUNS=n CASES=a,b COMPARE=other-build)
#   make package          build the Debian package build/package/wendalore_VERSION_ARCH.deb
#   make install          install build/ into PREFIX (default /usr/local; PREFIX=~/.local for yourself)
#   make uninstall        remove what the last install put there (a DESTDIR stage too), keeping
#                         your settings, calendar and any installed file you changed
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
MAKEFLAGS += --no-print-directory

.PHONY: all setup configure configure-asan build demo test test-normal test-asan bench \
        readme-pictures package install uninstall clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B "$(BUILD)" -DCMAKE_BUILD_TYPE=Release >/dev/null

configure-asan: setup
	@cmake -S . -B "$(ASAN_BUILD)" -DCMAKE_BUILD_TYPE=Debug -DWENDALORE_SANITIZE=ON >/dev/null

build: configure
	@cmake --build "$(BUILD)" -j $(JOBS) --target wendalore

demo: build
	@bash scripts/demo.sh "$(BUILD)"

test-normal: configure
	@echo "== Normal build ($(BUILD)/): building the program and the tests"
	@cmake --build "$(BUILD)" -j $(JOBS)
	@echo "== Normal build ($(BUILD)/): running the tests"
	@cd "$(BUILD)" && ctest --output-on-failure -j $(JOBS)

test-asan: configure-asan
	@echo "== Sanitizer build, address and undefined behaviour ($(ASAN_BUILD)/): building the program and the tests"
	@cmake --build "$(ASAN_BUILD)" -j $(JOBS)
	@echo "== Sanitizer build, address and undefined behaviour ($(ASAN_BUILD)/): running the tests"
	@cd "$(ASAN_BUILD)" && ctest --output-on-failure -j $(JOBS)

test: test-normal test-asan

bench: configure
	@cmake --build "$(BUILD)" -j $(JOBS) --target benchmarks
	@bash scripts/bench.sh "$(BUILD)" "$(or $(RUNS),30)" \
	  "$(or $(CASES),empty,1000,10000,files10000,100000,1000000,heavy)" "$(COMPARE)"

# The package is made from build/ as it is: the program, its manual and the examples.
package: build
	@cd $(BUILD) && { cpack --config CPackConfig.cmake -B "$$(pwd)/package" >package.log 2>&1 || { cat package.log; exit 1; }; }
	@echo "Built: $$(ls "$(BUILD)"/package/*.deb)"
	@if grep -q '^WENDALORE_LINK_ARCHIVES:BOOL=ON' "$(BUILD)/CMakeCache.txt"; then \
	  echo "Note: $(BUILD)/ links the library archives into the program (WENDALORE_LINK_ARCHIVES=ON):"; \
	  echo "      the package gets none of their security updates. cmake -S . -B $(BUILD) -DWENDALORE_LINK_ARCHIVES=OFF"; \
	  echo "      links Debian's shared libraries again."; \
	fi
	@echo "Install it with: sudo apt install ./$$(ls "$(BUILD)"/package/*.deb)"

readme-pictures: build
	@bash scripts/readme_pictures.sh "$(BUILD)"

# Installing does not reconfigure or rebuild an existing build, so that `sudo make install`
# leaves no files of root's in build/ beyond the record of what was installed. PREFIX and
# DESTDIR may hold spaces.
install:
	@[ -x "$(BUILD)/wendalore" ] || $(MAKE) build
	@cmake --install "$(BUILD)" --prefix "$(PREFIX)"

# Removes what the last install from $(BUILD)/ put in place, where it went (DESTDIR included).
uninstall:
	@if [ ! -f "$(BUILD)/uninstall.cmake" ]; then \
	  echo "make uninstall: nothing to uninstall: $(BUILD)/ holds no build, and so no record of an install (make install keeps one there)" >&2; \
	  exit 1; \
	fi
	@cmake -P "$(BUILD)/uninstall.cmake"

clean:
	rm -rf "$(BUILD)" "$(ASAN_BUILD)"
