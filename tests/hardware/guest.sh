#!/bin/bash
# Runs as the lab guest's first program on the host's own tree: starts udev (for
# /dev/serial/by-id), runs /run/lab/command and leaves its output and exit code in /run/lab.
mkdir -p /dev/pts /dev/shm
mount -t devpts -o mode=620,ptmxmode=666 devpts /dev/pts
mount -t tmpfs -o mode=1777 shm /dev/shm
ln -sf /proc/self/fd /dev/fd
hostname lab
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
/lib/systemd/systemd-udevd --daemon
udevadm trigger --action=add --type=subsystems
udevadm trigger --action=add --type=devices
udevadm settle --timeout=20
echo "lab: up $(cut -d' ' -f1 /proc/uptime) s"
cd /run/lab
set -o pipefail
bash /run/lab/command 2>&1 | tee /run/lab/output
echo $? > /run/lab/rc.new && mv /run/lab/rc.new /run/lab/rc
sync
# Nothing is read from the shared root while the machine powers off: the wait is bash's own.
mkfifo /run/halt
echo o > /proc/sysrq-trigger
read -rt 30 <> /run/halt
