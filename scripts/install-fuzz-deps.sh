#!/bin/sh
# What `make fuzz` needs besides the ordinary build: clang and its libFuzzer and sanitizer
# runtimes.
exec sh "$(dirname "$0")/install-packages.sh" clang libclang-rt-14-dev
