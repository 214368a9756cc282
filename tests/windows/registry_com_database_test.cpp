// The COM port database written into the registry, then read back from it.
#include <gtest/gtest.h>

#include "core/ports/com_db.h"
#include "tests/windows/registry_fixture.h"
#include "windows/registry_com_database.h"

namespace lumtor::windows_tests {
namespace {

using windows_platform::kComNameArbiterKey;
using windows_platform::RegistryComDatabase;

TEST(RegistryComDatabase, TheResetReplacesTheWholeValueWithComOneToFourTaken) {
  // Windows has the arbiter's key; Wine has not: made here as Windows has it.
  MachineKey arbiter(kComNameArbiterKey, true);
  ASSERT_TRUE(arbiter.exists());
  arbiter.setBytes(L"ComDB", REG_BINARY, std::string(64, '\xFF'));  // a database of 512 numbers
  RegistryComDatabase database;
  ResetComDb(database);
  const auto [type, bytes] = arbiter.value(L"ComDB");
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(bytes, std::string("\x0F", 1) + std::string(31, '\0'));
  arbiter.removeValue(L"ComDB");
}

TEST(RegistryComDatabase, AMissingKeyIsNeverCreatedAndTheWriteIsTold) {
  ASSERT_FALSE(MachineKey(kComNameArbiterKey, false).exists()) << "another test left the key";
  RegistryComDatabase database;
  try {
    ResetComDb(database);
    FAIL() << "wrote into a key that does not exist";
  } catch (const ComDbWriteError& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'ComDB'");
    EXPECT_NE(error.advice().find("(Windows: erro 2)"), std::string::npos) << error.advice();
  }
  EXPECT_FALSE(MachineKey(kComNameArbiterKey, false).exists());
}

// Wine lets every program write the key; Windows refuses one that is not started as an
// administrator. What the code tells for each refusal:
TEST(RegistryComDatabase, TheCodesHandlingOfARefusalAdvisesStartingAsAdministrator) {
  const struct {
    unsigned long error;
    const char* reason;
    bool administrator;
  } cases[] = {
      {ERROR_ACCESS_DENIED, "não foi iniciado como administrador", true},
      {ERROR_FILE_NOT_FOUND, "a chave COM Name Arbiter não existe", false},
      {ERROR_OUTOFMEMORY, "falha do registro do Windows", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ComDbWriteError error = windows_platform::comDbRefusal(c.error);
    EXPECT_STREQ(error.what(), "Failed to set data for 'ComDB'");
    const std::string advice = cp1252ToUtf8(error.advice());
    EXPECT_NE(advice.find(c.reason), std::string::npos) << advice;
    EXPECT_NE(advice.find("(Windows: erro " + std::to_string(c.error) + ")"), std::string::npos) << advice;
    EXPECT_EQ(advice.find("Executar como administrador") != std::string::npos, c.administrator) << advice;
  }
}

}  // namespace
}  // namespace lumtor::windows_tests
