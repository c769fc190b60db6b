#!/usr/bin/env bash
# run-under-avx512-emulator.sh PROGRAM [ARG...]: runs a statically linked x86-64 Linux
# program on an emulated processor that has AVX-512 (F, CD, BW, DQ, VL), prints what it
# prints, and exits with its exit status; 125 when the guest never reported one.
#
# The emulator is Debian's Bochs, a whole PC, so the program runs in a guest: Debian's
# kernel for virtual machines (fetched once with apt-get download, unpacked into the cache below, nothing
# installed), booted from a CD image by ISOLINUX, with an initramfs that holds the program
# and tools/avx512-emulator/init.c as its first process. The guest has no disk and no
# network; its working folder is an empty tmpfs and files that it writes are lost. The
# arguments reach the program as given; its environment is empty but for PATH, HOME and
# TMPDIR. Booting takes under half a minute, and the program runs some fifty times slower
# than on the machine itself.
#
# Debian packages: bochs bochs-term bochsbios vgabios isolinux syslinux-common xorriso cpio,
# and a C compiler with the static C library (gcc, libc6-dev) for the first process.
#
# Environment:
#   BLOCKDCT_EMULATOR_CACHE    where the kernel is kept
#                              (default ${XDG_CACHE_HOME:-$HOME/.cache}/blockdct-avx512-emulator)
#   BLOCKDCT_EMULATOR_MEGS     the guest's memory in MiB (default 1024)
#   BLOCKDCT_EMULATOR_TIMEOUT  seconds before the emulator is stopped (default 3600)
#   BLOCKDCT_EMULATOR_KEEP     a folder to keep the guest's files in (the CD image, Bochs's
#                              configuration, log and serial output), for a look afterwards
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [ARG...]" >&2
  exit 2
fi
program=$1
shift

fail() {
  echo "run-under-avx512-emulator: $*" >&2
  exit 2
}

[ -f "$program" ] && [ -x "$program" ] || fail "$program is not an executable file"
# The guest has no loader and no shared libraries.
if ! readelf -h "$program" 2>/dev/null | grep -q 'Machine:.*X86-64'; then
  fail "$program is not an x86-64 ELF program"
fi
if readelf -l "$program" | grep -q 'INTERP'; then
  fail "$program is linked dynamically; the guest runs only statically linked programs"
fi

bios=/usr/share/bochs/BIOS-bochs-latest
vgabios=/usr/share/vgabios/vgabios.bin
isolinux=/usr/lib/ISOLINUX/isolinux.bin
ldlinux=/usr/lib/syslinux/modules/bios/ldlinux.c32
termgui=$(ls /usr/lib/*/bochs/plugins/libbx_term_gui.so 2>/dev/null | head -n 1 || true)
for f in "$bios" "$vgabios" "$isolinux" "$ldlinux" "$termgui"; do
  [ -n "$f" ] && [ -f "$f" ] ||
    fail "missing ${f:-the terminal display of Bochs}: install bochs bochs-term bochsbios vgabios isolinux syslinux-common xorriso cpio"
done
for tool in bochs-bin xorriso cpio script cc readelf; do
  command -v "$tool" >/dev/null || fail "missing $tool: install bochs bochs-term bochsbios vgabios isolinux syslinux-common xorriso cpio gcc"
done

megs=${BLOCKDCT_EMULATOR_MEGS:-1024}
limit=${BLOCKDCT_EMULATOR_TIMEOUT:-3600}
cache=${BLOCKDCT_EMULATOR_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/blockdct-avx512-emulator}
mkdir -p "$cache"

# Debian's kernel for virtual machines, once: the package that linux-image-cloud-amd64
# names, unpacked for its vmlinuz. It has few drivers and is compressed with LZ4, which
# the emulator unpacks in seconds; the generic kernel's XZ takes it over a minute.
if [ ! -s "$cache/vmlinuz" ]; then
  package=$(apt-cache depends linux-image-cloud-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -n 1)
  [ -n "$package" ] || fail "apt-cache does not know linux-image-cloud-amd64: run apt-get update"
  fetch=$(mktemp -d)
  (cd "$fetch" && apt-get -q -o APT::Sandbox::User=root download "$package" >/dev/null) ||
    { rm -rf "$fetch"; fail "apt-get download $package failed"; }
  dpkg-deb --fsys-tarfile "$fetch"/*.deb | tar -x -C "$fetch" --wildcards './boot/vmlinuz-*'
  # Guests started side by side may each fetch it: each renames its own copy into place,
  # which is atomic, so none ever boots a partly written kernel or loses the file.
  mv "$fetch"/boot/vmlinuz-* "$cache/vmlinuz.$$"
  echo "$package" >"$cache/kernel-package.$$"
  mv -f "$cache/kernel-package.$$" "$cache/kernel-package"
  mv -f "$cache/vmlinuz.$$" "$cache/vmlinuz"
  rm -rf "$fetch"
fi

work=$(mktemp -d)
bochs_pid=
cleanup() {
  if [ -n "$bochs_pid" ] && kill -0 "$bochs_pid" 2>/dev/null; then kill "$bochs_pid" 2>/dev/null || true; fi
  if [ -n "${BLOCKDCT_EMULATOR_KEEP:-}" ]; then
    mkdir -p "$BLOCKDCT_EMULATOR_KEEP"
    cp "$work"/boot.iso "$work"/bochsrc "$work"/bochs.log "$work"/serial.out "$work"/bochs.out \
      "$BLOCKDCT_EMULATOR_KEEP"/ 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The initramfs: the first process, the program and its arguments.
mkdir -p "$work"/root/proc "$work"/root/dev "$work"/root/tmp "$work"/cd/isolinux
cc -O2 -static -o "$work"/root/init "$here"/avx512-emulator/init.c
cp "$program" "$work"/root/prog
: >"$work"/root/args
[ $# -eq 0 ] || printf '%s\0' "$@" >"$work"/root/args
(cd "$work"/root && find . | LC_ALL=C sort | cpio -o -H newc --quiet) >"$work"/cd/initrd

# Bochs 2.7 gives, in CPUID leaf 0xD, sub-leaf 1, the standard layout's size where the
# compacted one belongs; Linux then finds its compacted layout inconsistent and turns
# XSAVE, and so AVX and AVX-512, off. Without XSAVES and XSAVEC it takes the standard layout.
cp "$cache"/vmlinuz "$work"/cd/vmlinuz
cp "$isolinux" "$ldlinux" "$work"/cd/isolinux/
cat >"$work"/cd/isolinux/isolinux.cfg <<EOF
default guest
prompt 0
timeout 0
label guest
  kernel /vmlinuz
  initrd /initrd
  append console=ttyS0,115200 quiet clearcpuid=xsaves,xsavec
EOF
xorriso -as mkisofs -quiet -o "$work"/boot.iso -b isolinux/isolinux.bin -c isolinux/boot.cat \
  -no-emul-boot -boot-load-size 4 -boot-info-table "$work"/cd 2>/dev/null

# Time in the guest follows the count of instructions (sync=none), so the run is the same
# however busy the machine is; a low rate keeps the kernel's busy waits short.
cat >"$work"/bochsrc <<EOF
megs: $megs
cpu: model=corei7_skylake_x, count=1, ips=20000000
romimage: file=$bios
vgaromimage: file=$vgabios
ata0-master: type=cdrom, path=boot.iso, status=inserted
ata0-slave: type=none
ata1: enabled=0
boot: cdrom
display_library: term
com1: enabled=1, mode=file, dev=serial.out
log: bochs.log
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
clock: sync=none, time0=local
EOF
# Debian's Bochs has its debugger built in, which stops before the first instruction.
printf 'continue\nquit\n' >"$work"/debugger.rc
: >"$work"/serial.out

# The terminal display needs a terminal: script(1) gives it one. The guest powering off
# ends Bochs (its ACPI soft power off).
(cd "$work" && TERM=xterm exec script -qfec "exec bochs-bin -q -f bochsrc -rc debugger.rc" /dev/null \
  </dev/null >"$work"/bochs.out 2>&1) &
bochs_pid=$!

waited=0
while kill -0 "$bochs_pid" 2>/dev/null; do
  if [ "$waited" -ge "$limit" ]; then
    echo "run-under-avx512-emulator: stopped after ${limit}s" >&2
    kill "$bochs_pid" 2>/dev/null || true
    break
  fi
  sleep 1
  waited=$((waited + 1))
done
wait "$bochs_pid" 2>/dev/null || true
bochs_pid=

# The program's output: Bochs writes the serial line to its file in large pieces, so it is
# shown once the guest has stopped.
awk '/@@guest-exit [0-9]+@@/ { exit } on { print } /@@guest-start@@/ { on = 1 }' "$work"/serial.out
status=$(sed -n 's/.*@@guest-exit \([0-9][0-9]*\)@@.*/\1/p' "$work"/serial.out | tail -n 1)
if [ -z "$status" ]; then
  echo "run-under-avx512-emulator: the guest reported no exit status; its console's last lines:" >&2
  tail -n 30 "$work"/serial.out >&2
  grep -a -E '>>PANIC<<|\]e\[' "$work"/bochs.log 2>/dev/null | grep -v 'MSR: Unknown register' | tail -n 10 >&2 || true
  exit 125
fi
exit "$status"
