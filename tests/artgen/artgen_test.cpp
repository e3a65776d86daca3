// Runs the art generator into two fresh folders and checks what a browser will load: every file
// present in its format and size, sprite sheets laid out as 2 × 2 frames on transparency, a
// well-formed kill sample, and identical bytes from both runs.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <jpeglib.h>
#include <map>
#include <png.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <webp/decode.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so callers notice it through their checks
// on size or content.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command line goes through a shell, where the quotes keep a path with spaces in one argument.
std::string quoted(const std::string& text) {
  std::string q;
  q.reserve(text.size() + 2);
  q.push_back('"');
  q.append(text);
  q.push_back('"');
  return q;
}

// Runs the generator with the given (already quoted) arguments; returns its exit status.
int runArtgen(const std::string& args) {
  std::string cmd = quoted(ARTGEN_BINARY);
  cmd.push_back(' ');
  cmd.append(args);
  cmd.append(" > /dev/null 2>&1");
  int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code itself. -1 stands for a command that did
  // not exit normally and cannot be mistaken for an exit code, which lies between 0 and 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A decoded picture; ok stays false until the pixels have been read in full, and the other fields
// count only when it is true.
struct Png {
  bool ok = false;
  int width = 0, height = 0;
  bool hasAlpha = false;
  std::vector<std::uint8_t> rgba; // decoded to RGBA8
  std::uint8_t alpha(int x, int y) const {
    // Rows are packed without padding, four bytes a pixel with alpha last: in a picture 256 wide,
    // (1, 1) is at (256 + 1) * 4 + 3 = 1031. The coordinates are not checked, so callers must keep
    // them inside the picture.
    return rgba[static_cast<std::size_t>((y * width + x) * 4 + 3)];
  }
};

// Uses libpng's simplified interface in its two steps: the first reads the header into img, the
// second decodes into a buffer whose layout is chosen in between.
Png readPng(const fs::path& p) {
  Png out;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, p.c_str())) return out;
  // Has to be read before the next line, because the format requested there has an alpha channel
  // whatever the file holds.
  out.hasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  img.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  // PNG_IMAGE_SIZE depends on the format, so the buffer is sized only after RGBA has been chosen.
  out.rgba.resize(PNG_IMAGE_SIZE(img));
  out.ok = png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return out;
}

// mgr must stay the first member: libjpeg hands back a pointer to it, which onJpegError casts to
// the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// libjpeg requires error_exit not to return, and its default one ends the process. Jumping back
// into decodeJpeg turns a bad file into an ordinary failure.
void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

struct JpegInfo {
  bool ok = false;
  int width = 0, height = 0, components = 0;
};

// Decodes the whole file so a truncated or corrupt stream fails too.
bool decodeJpeg(const std::string& bytes, JpegInfo* info) {
  // Zeroed so that the error branch can destroy it even if creation itself fails.
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  // jpeg_std_error fills in the whole table, so the handler on the next line must be set after it.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onJpegError;
  // setjmp returns 0 at first and 1 when onJpegError jumps here. It must precede the first libjpeg
  // call that can fail, or jump would be used unset.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // The output size and component count are settled by jpeg_start_decompress, so they are read
  // only after it.
  info->width = static_cast<int>(cinfo.output_width);
  info->height = static_cast<int>(cinfo.output_height);
  info->components = cinfo.output_components;
  // A jump out of the read loop would skip the destructor of an ordinary local vector; this one
  // outlives the call and is reused by the next.
  static thread_local std::vector<JSAMPLE> row;
  row.resize(static_cast<std::size_t>(cinfo.output_width * cinfo.output_components));
  // jpeg_read_scanlines advances output_scanline itself, which is what ends the loop. Each line
  // overwrites the last, as only the decoding matters here.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

JpegInfo readJpeg(const fs::path& p) {
  JpegInfo info;
  info.ok = decodeJpeg(readFile(p), &info);
  return info;
}

// Little-endian read at a byte offset. Going through unsigned char keeps bytes from 0x80 up from
// being sign-extended over the higher ones. The caller makes sure that at + 3 lies inside the
// string.
std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint32_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// Names without folder or extension; the sheet test completes them to "sprites/<name>.png". A
// sheet added or removed here also changes the file total in TwoRunsWriteIdenticalBytes.
const char* const Sheets[] = {"p1-idle",      "p1-run",       "p1-jump",    "p1-shoot",
                              "slime",        "bat",          "skeleton",   "imp",
                              "golem",        "arrow-bolt",   "arrow-bomb", "arrow-frost",
                              "arrow-pierce", "arrow-seeker", "impact",     "explode"};
const char* const Maps[] = {"crypt", "ember", "moss", "crystal", "storm", "night", "title"};

// An expected picture: its path relative to the output folder and its exact size in pixels.
struct PictureCase {
  const char* path;
  int width;
  int height;
};
const PictureCase PngPictures[] = {
    {"__norvik/icon-180.png", 180, 180},
    {"__norvik/install/assets/homescreen/ob-ipad.png", 1902, 882},
    {"__norvik/install/assets/homescreen/ob-phone.png", 1014, 882},
};
const PictureCase JpegPictures[] = {{"og.jpg", 1200, 630}, {"x-banner.jpg", 1200, 264}};
const char* const SvgFiles[] = {"favicon.svg",
                                "__norvik/install/assets/homescreen/glass-puzzle.svg",
                                "__norvik/install/assets/homescreen/glass-share.svg",
                                "__norvik/install/assets/homescreen/logo-norvik.svg",
                                "__norvik/install/assets/homescreen/plus.svg"};

// Both outputs are made once: by CTest's setup test, or here when they are missing.
class ArtgenOutput : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    for (const fs::path& dir : {first_, second_}) {
      // The presence of kill.wav counts as finished output. A folder without it is emptied first,
      // so that leftovers of a broken run do not mix with the new files.
      if (fs::exists(dir / "sfx" / "kill.wav")) continue;
      fs::remove_all(dir);
      // Only recorded here and reported by BothRunsSucceed; the other tests still run on whatever
      // was written.
      if (runArtgen(quoted(dir.string())) != 0) failedRun_ = true;
    }
  }

  static inline const fs::path first_ = fs::path(ARTGEN_FIRST);
  static inline const fs::path second_ = fs::path(ARTGEN_SECOND);
  static inline bool failedRun_ = false;
};

TEST_F(ArtgenOutput, BothRunsSucceed) {
  EXPECT_FALSE(failedRun_);
}

TEST_F(ArtgenOutput, SpriteSheetsAreFourFramesOnTransparency) {
  for (const char* name : Sheets) {
    SCOPED_TRACE(name);
    Png png = readPng(first_ / "sprites" / (std::string(name) + ".png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 256);
    EXPECT_EQ(png.height, 256);
    EXPECT_TRUE(png.hasAlpha);
    // The expectations above do not stop the test, and the loops below would index outside rgba if
    // the sheet were smaller.
    if (png.width != 256 || png.height != 256) continue;
    for (int frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(frame);
      // Frames run left to right, then down: frame 1 starts at (128, 0), frame 2 at (0, 128) and
      // frame 3 at (128, 128).
      int fx = (frame % 2) * 128, fy = (frame / 2) * 128;
      int opaque = 0, clear = 0;
      for (int y = fy; y < fy + 128; ++y)
        for (int x = fx; x < fx + 128; ++x) {
          std::uint8_t a = png.alpha(x, y);
          // Each comparison adds 0 or 1. Partly transparent edge pixels count in neither total, so
          // the two need not add up to the frame's 16384 pixels.
          opaque += a == 255;
          clear += a == 0;
        }
      EXPECT_GT(opaque, 200) << "the frame draws something";
      EXPECT_GT(clear, 128 * 128 / 4) << "the figure sits on transparency";
      for (auto [cx, cy] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}})
        EXPECT_EQ(png.alpha(fx + cx, fy + cy), 0) << "corner " << cx << "," << cy;
    }
  }
}

// Lossless ("VP8L") WebP, opaque, decoding whole: the pixels are the painting's own.
TEST_F(ArtgenOutput, BackgroundsAreFullSizeLosslessWebps) {
  for (const char* name : Maps) {
    SCOPED_TRACE(name);
    const std::string bytes = readFile(first_ / "maps" / (std::string(name) + ".webp"));
    // Covers the 16 tag bytes compared below. Bytes 4 to 7 hold the RIFF size and are left out of
    // the comparison.
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WEBPVP8L");
    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                              &features),
              VP8_STATUS_OK);
    EXPECT_EQ(features.width, 1792);
    EXPECT_EQ(features.height, 1008);
    EXPECT_FALSE(features.has_alpha);
    int w = 0, h = 0;
    // The returned buffer belongs to the caller, and is null when decoding fails. The check on it
    // is an EXPECT, so WebPFree is reached either way.
    std::uint8_t* pixels =
        WebPDecodeRGB(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &w, &h);
    EXPECT_NE(pixels, nullptr);
    WebPFree(pixels);
  }
}

TEST_F(ArtgenOutput, IconsAndSocialPicturesHaveTheirSizes) {
  for (const PictureCase& c : PngPictures) {
    SCOPED_TRACE(c.path);
    Png png = readPng(first_ / c.path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
  }
  for (const PictureCase& c : JpegPictures) {
    SCOPED_TRACE(c.path);
    JpegInfo j = readJpeg(first_ / c.path);
    ASSERT_TRUE(j.ok);
    EXPECT_EQ(j.width, c.width);
    EXPECT_EQ(j.height, c.height);
  }
}

TEST_F(ArtgenOutput, SvgAndStyleFilesAreWellStarted) {
  for (const char* path : SvgFiles) {
    SCOPED_TRACE(path);
    std::string svg = readFile(first_ / path);
    // With position 0 rfind can match only at the very start, so this tests a prefix; a missing
    // file reads as empty and fails too.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
  }
  std::string fav = readFile(first_ / "favicon.svg");
  for (const char* part : {"width=\"32\"", "height=\"32\"", "#08090c", "#c96b56", "#7ec8c4"})
    EXPECT_NE(fav.find(part), std::string::npos) << part;
  std::string css = readFile(first_ / "__norvik/install/styles.css");
  EXPECT_FALSE(css.empty());
  // Equal counts catch a sheet cut off inside a block, though not braces in the wrong order.
  EXPECT_EQ(std::count(css.begin(), css.end(), '{'), std::count(css.begin(), css.end(), '}'));
}

TEST_F(ArtgenOutput, KillSampleIsMonoPcmAtTheServedSize) {
  std::string wav = readFile(first_ / "sfx" / "kill.wav");
  // 44 header bytes and 31314 of samples: 15657 samples of two bytes, about 0.71 seconds at 22050
  // Hz. An ASSERT, since the fixed offsets below rely on the size.
  ASSERT_EQ(wav.size(), 31358u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own tag and size field, so it is 31350 here.
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(wav, 16), 16u);    // fmt chunk size
  EXPECT_EQ(le16(wav, 20), 1u);     // PCM
  EXPECT_EQ(le16(wav, 22), 1u);     // mono
  EXPECT_EQ(le32(wav, 24), 22050u); // sample rate
  EXPECT_EQ(le32(wav, 28), 44100u); // byte rate
  EXPECT_EQ(le16(wav, 32), 2u);     // block align
  EXPECT_EQ(le16(wav, 34), 16u);    // bits
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(wav, 40), wav.size() - 44);
  // Loud, with headroom for the page's kill-call chain, which lifts the peak by about 1.4.
  int peak = 0;
  // Samples start behind the 44-byte header; testing i + 1 keeps the two-byte read inside the
  // string.
  for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
    // The cast restores the sign: 0xC000 reads as 49152 and becomes -16384.
    auto s = static_cast<std::int16_t>(le16(wav, i));
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  // At the upper limit a lift of 1.4 gives 22000 * 1.4 = 30800, still below the 16-bit maximum of
  // 32767.
  EXPECT_GT(peak, 16000);
  EXPECT_LT(peak, 22000);
}

TEST_F(ArtgenOutput, TwoRunsWriteIdenticalBytes) {
  // What a run drew, by path; the build's mark that it drew the web root's folder is not art.
  const auto drawn = [](const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      // Names are relative to the run's own folder, otherwise the two maps would share no key.
      const std::string name = fs::relative(e.path(), dir).string();
      if (e.is_regular_file() && name != ".stamp") files[name] = readFile(e.path());
    }
    return files;
  };
  const std::map<std::string, std::string> a = drawn(first_), b = drawn(second_);
  // With equal counts, finding each name of a in b below proves that both runs wrote the same set
  // of files.
  ASSERT_EQ(a.size(), b.size());
  // 16 sheets, 7 maps, favicon, og, banner, kill sample, icon, css, 4 svgs, 2 guide pictures,
  // and the hidden contact sheet.
  EXPECT_EQ(a.size(), 36u);
  EXPECT_TRUE(a.count(".contact.png"));
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    ASSERT_NE(it, b.end()) << name;
    // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the binary
    // contents of both files.
    EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
  }
}

// Tells two failures apart by exit status: 2 when no output folder is given, 1 when the folder
// cannot be made.
TEST(ArtgenCommandLine, RejectsMissingOrUnwritableOutput) {
  EXPECT_EQ(runArtgen(""), 2);
  // The process id keeps test processes running at the same time from sharing the file.
  fs::path blocker = fs::temp_directory_path() / ("artgen-blocker-" + std::to_string(::getpid()));
  // The unnamed stream is closed at the end of the statement, so the file is on disk before the
  // generator starts.
  std::ofstream(blocker) << "a file where the folder should be";
  // A path below a regular file cannot be created by any user, while a folder protected by
  // permissions would not stop root.
  EXPECT_EQ(runArtgen(quoted((blocker / "out").string())), 1);
  fs::remove(blocker);
}

} // namespace
