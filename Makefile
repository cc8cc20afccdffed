# make play | make test | make bench | make asan | make tsan | make package | make screenshots
# make crash-test | make fuzz | make soak | make web | make web-test | make balance
# make server | make server-stop | make server-test | make server-load
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
WEB_BUILD ?= build-web

KILLS ?= 200
COPIES ?= 100
TIME ?= 600
FUZZ_BUILD ?= build-fuzz

SERVER_DIR ?= $(BUILD)/server-run

.PHONY: server server-stop server-test server-load setup configure build play test bench asan tsan package screenshots crash-test fuzz soak web web-test clean

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game and the files it reads: the tests' targets are built by `make test`.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target arcflip arcflip_desktop_files
	$(BUILD)/arcflip $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@tools/run-bench.sh $(BUILD)

asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DARCFLIP_SANITIZE=ON -DARCFLIP_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The .deb, then Debian's checker on it: an error or a warning fails the target.
package: build
	cd $(BUILD) && cpack -G DEB
	@tools/check-package.sh $$(ls -t $(BUILD)/arcflip_*.deb | head -1)

screenshots: build
	tools/make-screenshots.sh $(BUILD)/arcflip

# Only the test of the clients that answer from their own threads, under ThreadSanitizer.
tsan: setup
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DARCFLIP_TSAN=ON -DARCFLIP_BENCH=OFF >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target arcflip_tsan_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN_BUILD)/tests/arcflip_tsan_tests

# The save under SIGKILL at random moments (KILLS times) and power cuts copied mid-write.
crash-test: build
	@python3 tools/crash-test.py $(BUILD)/arcflip --kills $(KILLS) --copies $(COPIES)

# An hour of game time headless through every scene; memory must stay flat.
soak: build
	@python3 tools/soak.py $(BUILD)/arcflip --minutes 60

# Bots play every arc over SEEDS seeds: a table, survival curves and the targets' verdicts
# in $(BUILD)/balance/.
SEEDS ?= 30
balance: build
	@tools/setup.sh balance
	@/usr/bin/python3 tools/balance.py $(BUILD)/arcflip --seeds $(SEEDS) --jobs $(JOBS) --out $(BUILD)/balance

# Each libFuzzer target for TIME seconds: make fuzz TIME=30
fuzz: setup
	@FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) tools/fuzz.sh $(TIME)

# The game for the browser: the libraries are built once into a cache outside the tree
# (tools/web-libs.sh), the game from the same sources into $(WEB_BUILD)/web/.
web: export NODE_PATH := /usr/share/nodejs
web:
	@tools/setup.sh web
	@prefix=$$(JOBS=$(JOBS) tools/web-libs.sh) && \
	  emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DARCFLIP_WEB_PREFIX="$$prefix" -DARCFLIP_TESTS=OFF -DARCFLIP_BENCH=OFF >/dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: web
	@tools/web-test.sh $(WEB_BUILD)/web

# The online services on this machine: a PostgreSQL primary and hot standby in
# $(SERVER_DIR), arcflip-server on 127.0.0.1; its URL is printed. `make server-stop` ends them.
server: build
	@tools/server.sh start $(SERVER_DIR) $(BUILD)

server-stop:
	@tools/server.sh stop $(SERVER_DIR)

server-test: build
	@tools/server-test.sh $(BUILD)

server-load: build
	@tools/server-load.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
