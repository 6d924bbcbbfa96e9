#!/usr/bin/env bash
# Runs the network trainer's tests with a Python that has torch (Debian's
# python3-torch is for the system's /usr/bin/python3; tools/install-deps.sh
# test and train install it), and exits 77, which ctest reports as skipped,
# when there is none; in CI, where the install step put it there, that fails.
#
#     tests/nnue/run_tests.sh [PYTHON]
python="${1:-/usr/bin/python3}"
if ! "$python" -c 'import numpy, torch' 2>/dev/null; then
    echo "skipped: $python cannot import torch and numpy (tools/install-deps.sh train installs them)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi
cd "$(dirname "$0")" && exec "$python" -m unittest -v nnue_test
