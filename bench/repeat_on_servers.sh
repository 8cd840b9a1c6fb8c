#!/usr/bin/env bash
# repeat_bench on every sound server installed, one after the other, each a
# private headless one (PulseAudio; PipeWire at a desktop's 2048-frame
# period unless PARLAVO_PIPEWIRE_QUANTUM says otherwise).
#
#   bench/repeat_on_servers.sh [repeat_bench arguments]
set -uo pipefail
cd "$(dirname "$0")/.."
[[ -x build/bench/repeat_bench ]] || { echo "no build/bench/repeat_bench: build first" >&2; exit 2; }
status=0
for server in $(scripts/sound-server available); do
    eval "$(scripts/sound-server start "$server")" || { status=1; continue; }
    echo "== $server (load: $(cut -d' ' -f1-3 /proc/loadavg))"
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build/bench/repeat_bench "$@" || status=1
    scripts/sound-server stop
    unset PARLAVO_SOUND_DIR
done
exit $status
