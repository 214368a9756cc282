#pragma once
// Line speeds in bit/s on a Linux terminal, including speeds that have no B-constant
// (the kernel's BOTHER interface, kept apart because its headers clash with <termios.h>).

namespace lumtor::linux_platform {

// Sets both directions of `fd` to `bitsPerSecond`, leaving every other setting as it is.
// Returns false with errno set on failure.
bool setLineSpeed(int fd, int bitsPerSecond);

// The output speed of `fd` in bit/s, or -1 with errno set. On a pseudo-terminal's master this is
// the speed its slave was set to.
int lineSpeedOf(int fd);

}  // namespace lumtor::linux_platform
