// The system's errors as a technician reads them: the Linux name and number, and the Windows
// code, the same on both builds (the Windows C library numbers some errors otherwise).
#include <gtest/gtest.h>

#include <cerrno>

#include "core/platform/system_errors.h"

namespace lumtor {
namespace {

TEST(SystemErrors, EachKnownErrorIsToldWithLinuxsOwnNumberAndItsWindowsCode) {
  struct Case {
    int error;
    const char* note;
    int windowsCode;
  };
  const Case cases[] = {
      {ENOENT, "(Linux: ENOENT, erro 2)", 2},
      {EIO, "(Linux: EIO, erro 5)", 1167},
      {EBUSY, "(Linux: EBUSY, erro 16)", 5},
      {EINVAL, "(Linux: EINVAL, erro 22)", 87},
      {ELOOP, "(Linux: ELOOP, erro 40)", 1921},
      {ENETUNREACH, "(Linux: ENETUNREACH, erro 101)", 1231},
      {ECONNRESET, "(Linux: ECONNRESET, erro 104)", 1167},
      {ETIMEDOUT, "(Linux: ETIMEDOUT, erro 110)", 1460},
      {ECONNREFUSED, "(Linux: ECONNREFUSED, erro 111)", 1225},
      {EHOSTUNREACH, "(Linux: EHOSTUNREACH, erro 113)", 1232},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(linuxErrorNote(c.error), c.note);
    EXPECT_EQ(windowsErrorCode(c.error), c.windowsCode);
  }
}

TEST(SystemErrors, AnErrorWithoutANameKeepsItsNumberAndCountsAsADeviceThatDoesNotWork) {
  EXPECT_EQ(linuxErrorNote(9999), "(Linux: erro 9999)");
  EXPECT_EQ(windowsErrorCode(9999), 31);
  EXPECT_EQ(linuxErrorName(9999), "");
}

}  // namespace
}  // namespace lumtor
