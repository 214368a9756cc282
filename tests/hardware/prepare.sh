#!/usr/bin/env bash
# Puts Debian's kernel and a small initramfs for the hardware lab into a cache folder (the first
# argument, default build/hardware-lab), once: the kernel package is unpacked there, never
# installed. Prints the folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="$(mkdir -p "${1:-$here/../../build/hardware-lab}" && cd "${1:-$here/../../build/hardware-lab}" && pwd)"
if [ -s "$cache/initrd.gz" ] && [ -s "$cache/vmlinuz" ] && [ "$cache/initrd.gz" -nt "$here/init" ] && [ "$cache/initrd.gz" -nt "$here/prepare.sh" ]; then
  echo "$cache"
  exit 0
fi

cd "$cache"
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-6\.1\.0-[0-9]+-amd64/ {print $2; exit}'
}
package="$(kernel_package)"
# A machine whose package lists were cleared (a fresh container) reads them first.
if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
  apt-get update >&2
  package="$(kernel_package)"
fi
[ -n "$package" ] || { echo "prepare.sh: no linux-image-6.1.0-*-amd64 in the package lists (apt-get update?)" >&2; exit 1; }
if ! ls "$package"_*.deb >/dev/null 2>&1; then
  apt-get download "$package" 2>&1 | grep -v '^W: Download is performed unsandboxed' >&2 || true
fi
deb="$(ls "$package"_*.deb | head -1)"
rm -rf kernel initramfs
dpkg-deb -x "$deb" kernel
version="$(ls kernel/lib/modules | head -1)"
depmod -b kernel "$version"
cp "kernel/boot/vmlinuz-$version" vmlinuz

mkdir -p initramfs/bin initramfs/modules
cp /bin/busybox initramfs/bin/busybox
if ldd initramfs/bin/busybox >/dev/null 2>&1; then echo "prepare.sh: /bin/busybox is not static (busybox-static)" >&2; exit 1; fi
# The modules in the order modprobe would load them; built-in ones (8250 and its PCI part) have none.
modules="$(for m in virtio_pci virtio_console 9pnet_virtio 9p overlay xhci_pci usbserial ftdi_sio 8250_pci; do
  modprobe -d kernel -S "$version" --show-depends "$m"
done | awk '$1 == "insmod" && !seen[$2]++ {print $2}')"
: > initramfs/modules/order
for path in $modules; do
  cp "$path" initramfs/modules/
  basename "$path" >> initramfs/modules/order
done
cp "$here/init" initramfs/init
chmod +x initramfs/init
(cd initramfs && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1) > initrd.gz.new
mv initrd.gz.new initrd.gz
rm -rf kernel initramfs
echo "$cache"
