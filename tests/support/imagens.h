// Small real pictures for the tests: a plain-coloured PNG (cairo) and JPEG (libjpeg) of a given size.
#pragma once

#include <string>

namespace orv::test {

std::string PngBytes(int w, int h);
std::string JpegBytes(int w, int h);

}  // namespace orv::test
