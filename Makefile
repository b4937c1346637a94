# setup / build / demo / test / bench. Python always runs through scripts/python.
VENV ?= $(or $(TESSAN_VENV),$(HOME)/.cache/tessan_ts_libs/venv)
export TESSAN_VENV := $(VENV)
PY := scripts/python
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: setup build demo test test-cpp test-py bench lint clean

setup:
	scripts/setup-deps

build: setup
	$(VENV)/bin/cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_MAKE_PROGRAM=$(VENV)/bin/ninja \
		-DPython_EXECUTABLE=$(VENV)/bin/python \
		-Dpybind11_DIR=$$($(PY) -m pybind11 --cmakedir) > /dev/null
	$(VENV)/bin/cmake --build $(BUILD) -j $(JOBS)

demo: build
	$(PY) examples/forecast_demo.py

test: test-cpp test-py

test-cpp: build
	cd $(BUILD) && $(VENV)/bin/ctest --output-on-failure -j $(JOBS)

test-py: build
	$(PY) -m pytest -q -n $(JOBS) tests

lint: setup
	$(VENV)/bin/ruff check tessan_ts_libs tests benchmarks examples
	$(VENV)/bin/ruff format --check tessan_ts_libs tests benchmarks examples
	find engine kernels -name '*.cc' -o -name '*.h' | xargs clang-format --dry-run -Werror

bench: build
	@for b in benchmarks/*.py; do echo "== $$b"; $(PY) $$b || exit 1; done

clean:
	rm -rf $(BUILD)
	find tessan_ts_libs -name '*.so' -delete
