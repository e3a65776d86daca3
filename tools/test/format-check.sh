#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted by its .clang-format.
cd "$(dirname "$0")/../.."
git ls-files -co --exclude-standard '*.cpp' '*.hpp' | xargs -r clang-format --dry-run --Werror
