/*
 * Packs finished pictures into PNG, JPEG or WebP bytes and puts files on disk. The PNG and JPEG
 * writers flatten the pixels into one 8-bit buffer, build a table of row pointers into it, open
 * the target and pass both to an encoder that reports failure as false, which the writer turns
 * into an exception. WebP is encoded in memory and returned as a string, so saving it is left to
 * the caller.
 */
#include "tools/artgen/image_files.hpp"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <jpeglib.h>
#include <memory>
#include <png.h>
#include <stdexcept>
#include <vector>
#include <webp/encode.h>

namespace belvane::artgen {

namespace {

// unique_ptr runs its deleter only on a non-null pointer, so the null of a failed fopen never
// reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen does not create folders, so they are made first. A bare file name has an empty parent
// path, which is skipped because there is nothing to create.
FilePtr openForWrite(const std::filesystem::path& file) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  FilePtr f(std::fopen(file.c_str(), "wb"));
  if (!f) throw std::runtime_error("cannot write " + file.string());
  return f;
}

// mgr must stay the first member: libjpeg hands back only a pointer to it, and onJpegError casts
// that pointer to the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, and its default one ends the process. This one jumps
// back to the setjmp in encodeJpeg instead.
void onJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}

// The two encoders keep their setjmp frames free of C++ objects; they report failure by result.
bool encodePng(std::FILE* f, png_uint_32 w, png_uint_32 h, int colorType, int level,
               png_bytepp rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in the calls below lands here again with a non-zero value and leaves through
  // the clean-up. png and info do not change after setjmp, so both are still valid to read after
  // the jump.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // libpng keeps just the pointer, and png_write_png takes its pixels from there, so the rows must
  // be set first and outlive that call.
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool encodeJpeg(std::FILE* f, JDIMENSION w, JDIMENSION h, int quality, JSAMPARRAY rows) {
  // Zeroed so that jpeg_destroy_compress finds nothing to free if creation itself fails.
  jpeg_compress_struct cinfo{};
  JpegError err{};
  // The error handler goes in before jpeg_create_compress, which can already report errors.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onJpegError;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space and reset the quality, so this call belongs after the
  // one and before the other.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines may take fewer rows than offered; it advances next_scanline, and the loop
  // goes on from there.
  while (cinfo.next_scanline < cinfo.image_height)
    jpeg_write_scanlines(&cinfo, rows + cinfo.next_scanline,
                         cinfo.image_height - cinfo.next_scanline);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

} // namespace

void writePng(const std::filesystem::path& file, const Image& img, bool alpha, int level) {
  int channels = alpha ? 4 : 3;
  std::vector<png_byte> bytes(static_cast<std::size_t>(img.width() * img.height() * channels));
  std::size_t i = 0;
  for (const Rgba& p : img.pixels()) {
    bytes[i++] = p.r;
    bytes[i++] = p.g;
    bytes[i++] = p.b;
    if (alpha) bytes[i++] = p.a;
  }
  // Relies on pixels() running row by row. With width 2 and RGB a row is 6 bytes, so row 1 starts
  // at byte 6.
  std::vector<png_bytep> rows(static_cast<std::size_t>(img.height()));
  for (int y = 0; y < img.height(); ++y)
    rows[static_cast<std::size_t>(y)] =
        bytes.data() + static_cast<std::size_t>(y * img.width() * channels);
  FilePtr f = openForWrite(file);
  if (!encodePng(f.get(), static_cast<png_uint_32>(img.width()),
                 static_cast<png_uint_32>(img.height()),
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, level, rows.data()))
    throw std::runtime_error("libpng: cannot write " + file.string());
}

// JPEG has no alpha channel: p.a is dropped without mixing, so a see-through pixel is stored in
// its plain colour.
void writeJpeg(const std::filesystem::path& file, const Image& img, int quality) {
  std::vector<JSAMPLE> bytes(static_cast<std::size_t>(img.width() * img.height() * 3));
  std::size_t i = 0;
  for (const Rgba& p : img.pixels()) {
    bytes[i++] = p.r;
    bytes[i++] = p.g;
    bytes[i++] = p.b;
  }
  std::vector<JSAMPROW> rows(static_cast<std::size_t>(img.height()));
  for (int y = 0; y < img.height(); ++y)
    rows[static_cast<std::size_t>(y)] =
        bytes.data() + static_cast<std::size_t>(y * img.width() * 3);
  FilePtr f = openForWrite(file);
  if (!encodeJpeg(f.get(), static_cast<JDIMENSION>(img.width()),
                  static_cast<JDIMENSION>(img.height()), quality, rows.data()))
    throw std::runtime_error("libjpeg: cannot write " + file.string());
}

std::string encodeWebpLossless(const Image& img) {
  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 9)) {
    throw std::runtime_error("libwebp: bad configuration");
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) throw std::runtime_error("libwebp: bad version");
  // Selects the ARGB buffer for the import below; the YUV one would lose colour detail. The size
  // must also be set before importing.
  picture.use_argb = 1;
  picture.width = img.width();
  picture.height = img.height();
  std::vector<std::uint8_t> rgb;
  rgb.reserve(img.pixels().size() * 3);
  for (const Rgba& p : img.pixels()) rgb.insert(rgb.end(), {p.r, p.g, p.b});
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok =
      WebPPictureImportRGB(&picture, rgb.data(), img.width() * 3) && WebPEncode(&config, &picture);
  // The bytes are copied out before the writer's memory is released, and the failure check waits
  // until both libwebp objects are freed, so throwing leaks neither.
  std::string bytes(reinterpret_cast<const char*>(writer.mem), writer.size);
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  if (!ok) throw std::runtime_error("libwebp: cannot encode a picture");
  return bytes;
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state and the write does nothing, so this check
  // catches that case too.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

} // namespace belvane::artgen
