# Talvero: `make` builds build/talvero, `make run` starts it, `make check`
# runs every test, `make bench` the benchmarks, `make fuzz` the fuzzers.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
RELEASE_BUILD ?= build-release
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 180
CHECK_FUZZ_SECONDS ?= 30
BENCH_JSON ?=
BENCH_ARGS ?= --benchmark_repetitions=3

PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all run check test asan tsan fuzz fuzz-check bench setup clean install uninstall release package package-check

all: setup
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null
	@cmake --build $(BUILD) --target talvero

run: all
	./$(BUILD)/talvero

# An optimised build of the program alone, for install and package.
release: setup
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVERO_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_BUILD)

# The stripped program, its manual page and its completion for bash and zsh,
# below $(DESTDIR)$(PREFIX): bin/talvero, share/man/man1/talvero.1.gz,
# share/bash-completion/completions/talvero and share/zsh/site-functions/_talvero
# (vendor-completions below /usr).  What was installed is listed in
# $(RELEASE_BUILD)/install_manifest.txt, which uninstall (with the same
# DESTDIR) takes back.
install: release
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	DESTDIR=$(DESTDIR) cmake --install $(RELEASE_BUILD) --strip

uninstall:
	@scripts/uninstall.sh $(RELEASE_BUILD)/install_manifest.txt "$(DESTDIR)"

# A Debian package of the same below /usr,
# $(RELEASE_BUILD)/package/talvero_VERSION_ARCH.deb, for
# `apt install ./talvero_*.deb`; package-check lists what it holds and tries
# its program and manual page, then installs into a staging DESTDIR and
# uninstalls.
package: release
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	rm -f $(RELEASE_BUILD)/package/*.deb
	cd $(RELEASE_BUILD) && cpack -G DEB >/dev/null
	@ls $(RELEASE_BUILD)/package/*.deb

package-check: package
	tests/package/contents.sh $(RELEASE_BUILD)/package/talvero_*.deb
	tests/package/install.sh $(RELEASE_BUILD)

setup:
	@scripts/setup.sh

# The whole suite, then again under AddressSanitizer and UndefinedBehaviorSanitizer,
# the threaded tests under ThreadSanitizer, a short fuzzing run, and the package.
check: test asan tsan fuzz-check package-check

test: setup
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null
	@cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DTALVERO_SANITIZE=address,undefined >/dev/null
	@cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE tmux

tsan: setup
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DTALVERO_SANITIZE=thread >/dev/null
	@cmake --build $(TSAN_BUILD) --target tsan_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) -L "$$(cat tsan-labels)"

fuzz-build: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTALVERO_TESTS=OFF \
	  -DTALVERO_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz_profile fuzz_textform

# Each fuzzer grows its corpus in $(FUZZ_BUILD) from the seeds in fuzz/:
# fuzz_profile on profile files, fuzz_textform on text forms (with the
# form's words in fuzz/textform.dict).
FUZZ_PROFILE  = ./$(FUZZ_BUILD)/fuzz/fuzz_profile -max_len=65536 $(FUZZ_BUILD)/corpus fuzz/corpus
FUZZ_TEXTFORM = ./$(FUZZ_BUILD)/fuzz/fuzz_textform -max_len=65536 -dict=fuzz/textform.dict \
  $(FUZZ_BUILD)/corpus-text fuzz/corpus-text

fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/corpus-text
	$(FUZZ_PROFILE) -max_total_time=$(FUZZ_SECONDS)
	$(FUZZ_TEXTFORM) -max_total_time=$(FUZZ_SECONDS)

fuzz-check: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/corpus-text
	$(FUZZ_PROFILE) -max_total_time=$(CHECK_FUZZ_SECONDS)
	$(FUZZ_TEXTFORM) -max_total_time=$(CHECK_FUZZ_SECONDS)

# The benchmarks at full width, then held to two cores, then the peak memory
# of a backup and of the command line's commands; the fixtures (a directory
# of a million entries among them) are kept in $(BENCH_BUILD)/fixtures from
# run to run.
bench: setup
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTALVERO_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) --target talvero_bench talvero
	TALVERO_BENCH_FIXTURES=$(abspath $(BENCH_BUILD))/fixtures ./$(BENCH_BUILD)/bench/talvero_bench $(BENCH_ARGS) \
	  $(if $(BENCH_JSON),--benchmark_out=$(BENCH_JSON) --benchmark_out_format=json)
	TALVERO_BENCH_FIXTURES=$(abspath $(BENCH_BUILD))/fixtures taskset -c 0,1 ./$(BENCH_BUILD)/bench/talvero_bench $(BENCH_ARGS) \
	  $(if $(BENCH_JSON),--benchmark_out=$(basename $(BENCH_JSON))-2cores.json --benchmark_out_format=json)
	bench/peak_memory.sh $(BENCH_BUILD)/talvero
	bench/command_memory.sh $(BENCH_BUILD)/talvero

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(RELEASE_BUILD)
