// The pack file is pulled in whole with .incbin, so embedding costs no generated source and no
// compile time however large the web root grows. BELVANE_WEB_PACK_PATH comes from the build.
#include "host/web_pack_blob.hpp"

#ifndef BELVANE_WEB_PACK_PATH
#error "BELVANE_WEB_PACK_PATH must name the packed web root"
#endif

// COFF assemblers know no .previous: the Windows build returns to .text, where the compiler
// expects to be between top-level statements.
#if defined(_WIN32)
#define BELVANE_RODATA ".section .rdata,\"dr\"\n"
#define BELVANE_BACK ".text\n"
#else
#define BELVANE_RODATA ".section .rodata\n"
#define BELVANE_BACK ".previous\n"
#endif

// clang-format off
asm(BELVANE_RODATA
    ".balign 16\n"
    ".global belvaneWebPackBegin\n"
    "belvaneWebPackBegin:\n"
    ".incbin \"" BELVANE_WEB_PACK_PATH "\"\n"
    ".global belvaneWebPackEnd\n"
    "belvaneWebPackEnd:\n"
    ".byte 0\n"
    BELVANE_BACK);
// clang-format on

extern "C" const char belvaneWebPackBegin[];
extern "C" const char belvaneWebPackEnd[];

namespace belvane {

std::string_view embeddedWebPack() {
  return {belvaneWebPackBegin, static_cast<std::size_t>(belvaneWebPackEnd - belvaneWebPackBegin)};
}

} // namespace belvane
