#!/usr/bin/env bash
# Times the test command (scripts/test.sh, what CI runs) from a clean clone
# of the current commit, restricted to two cores as the smallest CI machine
# has, with the compiler cache off. Prints the wall time and the CPU minutes.
# Usage: scripts/ci-time.sh [cores]   (default 0,1)
set -euo pipefail
cd "$(dirname "$0")/.."
cores=${1:-0,1}
scratch=$(mktemp -d /tmp/zarvik-ci-time.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
git clone -q --no-hardlinks . "$scratch/zarvik"
# The tests read the reference files beside the checkout.
[ -e ../shared ] && ln -s "$(cd ../shared && pwd)" "$scratch/shared"
cd "$scratch/zarvik"
start=$(date +%s)
CCACHE_DISABLE=1 /usr/bin/time -f '%U %S' -o "$scratch/cpu" taskset -c "$cores" scripts/test.sh > "$scratch/log" 2>&1 \
  || { tail -40 "$scratch/log"; echo "scripts/test.sh failed"; exit 1; }
end=$(date +%s)
read -r user sys < "$scratch/cpu"
echo "cores: $cores ($(taskset -c "$cores" nproc) usable)"
echo "wall: $(( (end - start) / 60 )) min $(( (end - start) % 60 )) s"
awk -v u="$user" -v s="$sys" 'BEGIN { printf "CPU: %.1f min (user %.1f, system %.1f)\n", (u + s) / 60, u / 60, s / 60 }'
