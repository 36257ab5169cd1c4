#include "cli/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <string>

namespace vmb::cli {
namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng's complaint, kept for the message; the encoding then ends through its longjmp.
void KeepError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void NoWarning(png_structp, png_const_charp) {}

// Encodes the rows into `out`; false with `error` set when libpng fails. Nothing here owns
// memory that libpng's longjmp would pass over.
bool WriteImage(png_bytep* rows, int size, std::vector<std::uint8_t>* out, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, KeepError, NoWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    *error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> EncodePng(const PixelCanvas& canvas) {
  const int size = canvas.Pixels();
  const std::vector<std::uint32_t>& bits = canvas.Bits();
  // The rows as red, green, blue bytes.
  std::vector<std::uint8_t> rgb(std::size_t(size) * std::size_t(size) * 3);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    rgb[3 * i] = std::uint8_t(bits[i] >> 16);
    rgb[3 * i + 1] = std::uint8_t(bits[i] >> 8);
    rgb[3 * i + 2] = std::uint8_t(bits[i]);
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) rows[std::size_t(y)] = rgb.data() + std::size_t(y) * size * 3;
  std::vector<std::uint8_t> out;
  std::string error;
  if (!WriteImage(rows.data(), size, &out, &error))
    return Failure{"cannot encode the image as PNG: " + error};
  return out;
}

}  // namespace vmb::cli
