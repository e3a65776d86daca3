// Belvane.exe as Windows sees it before running it: a 64-bit console program that loads only
// DLLs every Windows has, so it runs alone, with nothing copied beside it.
#include "host_process.hpp"
#include "pe_image.hpp"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace belvane {
namespace {

using namespace belvane::test;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

TEST(WindowsHost, IsAStandalone64BitConsoleProgram) {
  const std::string bytes = readFile(BELVANE_WINDOWS_EXE);
  ASSERT_FALSE(bytes.empty()) << BELVANE_WINDOWS_EXE;
  const PeImage image = PeReader(bytes).read();
  EXPECT_EQ(image.machine, 0x8664);             // x86-64
  EXPECT_EQ(image.magic, 0x20b);                // PE32+
  EXPECT_EQ(image.subsystem, 3);                // Windows console
  EXPECT_NE(image.characteristics & 0x0002, 0); // an executable image ...
  EXPECT_EQ(image.characteristics & 0x2000, 0); // ... not a DLL

  // The C runtime, threads and C++ library are linked in: no libstdc++, libgcc or winpthread
  // DLL may be asked for.
  const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll",   "ws2_32.dll", "mswsock.dll",
                                        "iphlpapi.dll", "advapi32.dll", "user32.dll", "shell32.dll",
                                        "bcrypt.dll",   "ntdll.dll"};
  std::set<std::string> imported;
  for (const std::string& name : image.imports) imported.insert(lower(name));
  // What the host itself calls, so the list is read and not merely empty.
  for (const char* needed : {"kernel32.dll", "ws2_32.dll", "iphlpapi.dll"}) {
    EXPECT_TRUE(imported.contains(needed)) << needed;
  }
  for (const std::string& name : imported) {
    EXPECT_TRUE(system.contains(name) || name.starts_with("api-ms-win-"))
        << "Belvane.exe needs " << name << " beside it";
  }
}

} // namespace
} // namespace belvane
