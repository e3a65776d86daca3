// artgen OUTDIR: draws every picture of the web root and synthesises the kill sample into OUTDIR,
// the same bytes on every run. Also leaves OUTDIR/.contact.png for reviewing the art by eye.
#include "tools/artgen/web_art.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen OUTDIR\n");
    return 2;
  }
  try {
    belvane::artgen::writeWebArt(std::filesystem::path(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
