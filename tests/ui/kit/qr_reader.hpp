#pragma once

#include <optional>
#include <string>

#include <QImage>

namespace velmora::test {

// Reads the text of a QR code from a picture of it, as a camera would: the code's extent and
// module size are found from the dark pixels (everything dark in the picture belongs to the
// code), each module is sampled at its centre, and the format, mask, block layout and byte-mode
// data are read as the QR standard lays them out. Written apart from the encoder so that it
// checks it. Only level M and versions 1 to 10 (up to 213 bytes); no error correction, so a
// single wrong module gives nothing or another text.
std::optional<std::string> readQr(const QImage& picture);

} // namespace velmora::test
