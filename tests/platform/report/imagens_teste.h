// Small pictures for report tests: a PNG and a JPEG of one colour.
#pragma once

#include <string>

namespace orv::report::test {

std::string PngBytes(int w, int h);
std::string JpegBytes(int w, int h);

}  // namespace orv::report::test
