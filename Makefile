# The two everyday commands; both install missing Debian packages first.
#   make run    build and open the simulator window
#   make test   build everything and run every test
#   make web    build the simulator as one web page, build/dev/web/brellix.html
PRESET ?= dev
BUILD_DIR := build/$(PRESET)

.PHONY: run test web check bench build clean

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
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

clean:
	rm -rf build

bench: build
	scripts/bench.sh $(BUILD_DIR)
