# The engine for distributed testing (OpenBench runs `make -j EXE=... CXX=...
# EVALFILE=...`): a Release build through CMake, no tests, whose plain
# `bench` measures the strong search (KESTROVA_BENCH_SEARCH=strong). The
# usual build is the CMake one the README shows.
#
#   make [-j] [EXE=kestrova] [CXX=g++] [EVALFILE=network file to embed]
#
# The CMake build lives in build-make/<compiler> (BUILD_DIR= puts it
# elsewhere); `make clean` removes build-make.

ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
EXE ?= kestrova
CXX ?= g++
EVALFILE ?=
BUILD_DIR ?= $(ROOT)/build-make/$(notdir $(CXX))

CMAKE_FLAGS := -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF \
	-DKESTROVA_BENCH_SEARCH=strong -DCMAKE_CXX_COMPILER=$(CXX)
# The network file as an absolute path, spaces and all: make's own abspath
# would split it at a space.
ifneq ($(strip $(EVALFILE)),)
EVALFILE_PATH := $(if $(filter /%,$(firstword $(EVALFILE))),$(EVALFILE),$(CURDIR)/$(EVALFILE))
CMAKE_FLAGS += -DKESTROVA_EVALFILE="$(EVALFILE_PATH)"
endif

.PHONY: all clean FORCE

all: $(EXE)

# Always handed to CMake's own make, which knows what is up to date; the
# sub-make shares this make's -j.
$(EXE): FORCE
	cmake -S "$(ROOT)" -B "$(BUILD_DIR)" $(CMAKE_FLAGS) >/dev/null
	+$(MAKE) -C $(BUILD_DIR) kestrova
	cp $(BUILD_DIR)/kestrova $(EXE)

FORCE:

clean:
	rm -rf $(ROOT)/build-make
