#!/usr/bin/env bash
# The layer check on a copy of the sources with one misplaced include planted at a time: each
# must make it fail, naming the file.
set -euo pipefail
ROOT="$1"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
status=0
while IFS='|' read -r file include; do
  rm -rf "${copy:?}"/*
  cp -r "$ROOT"/{base,ilda,show,output,app,cli} "$copy"/
  echo "#include $include" >>"$copy/$file"
  if output="$(bash "$ROOT/scripts/check-layers" "$copy" 2>&1)"; then
    echo "not caught: $include in $file" >&2
    status=1
  elif [[ "$output" != *"$file:"* ]]; then
    echo "caught without naming $file: $output" >&2
    status=1
  fi
done <<'CASES'
base/Text.cpp|<ieee1284.h>
show/EditList.cpp|<sys/socket.h>
ilda/Palette.cpp|<QString>
output/DacSettings.cpp|<libusb.h>
show/track/Waveform.cpp|<sndfile.h>
show/track/sndfile/SndfileDecoder.cpp|<aubio/aubio.h>
output/OutputChoice.cpp|<sndfile.h>
base/Text.h|"ilda/IldaRecords.h"
app/Browser.cpp|"app/ui/MainForm.h"
CASES
exit "$status"
