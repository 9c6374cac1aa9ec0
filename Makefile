# The two everyday commands; both install missing Debian packages first.
#   make run    build and open the simulator window
#   make test   build everything and run every test
#   make web    build the simulator as one web page, build/dev/web/brellix.html
#   make deb    build the Debian packages (brellix, brellix-chip) in build/deb and print their paths
PRESET ?= dev
BUILD_DIR := build/$(PRESET)

.PHONY: run test web check bench build deb clean

run:
	scripts/install-deps.sh run
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --target brellix
	$(BUILD_DIR)/host/brellix

web:
	scripts/install-deps.sh run
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --target brellix-page
	@echo "$(BUILD_DIR)/web/brellix.html"

# Everything CI checks: the suite, formatting and tidiness, the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and short fuzz runs.
test:
	scripts/install-deps.sh test
	scripts/test-all.sh

check:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)
	ctest --preset $(PRESET)

build:
	scripts/install-deps.sh run
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

# A release build of what the package installs, without the test suites;
# each commit's package has a newer version than the last.
deb:
	scripts/install-deps.sh deb
	cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DBRELLIX_BUILD_TESTS=OFF
	rm -f build/deb/brellix_*.deb build/deb/brellix-chip_*.deb
	cmake --build build/deb -j$$(nproc) --target package
	@ls build/deb/brellix_*.deb build/deb/brellix-chip_*.deb

clean:
	rm -rf build

bench: build
	scripts/bench.sh $(BUILD_DIR)
