# The two everyday commands; both install missing Debian packages first.
#   make run    build and open the simulator window
#   make test   build everything and run every test
PRESET ?= dev
BUILD_DIR := build/$(PRESET)

.PHONY: run test build clean

run:
	scripts/install-deps.sh run
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --target brellix
	$(BUILD_DIR)/host/brellix

test:
	scripts/install-deps.sh test
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)
	ctest --preset $(PRESET)

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

clean:
	rm -rf build
