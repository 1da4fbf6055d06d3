#pragma once
#include <string>
#include <string_view>

namespace util {

// A compound document (the container of legacy office files, 512-byte
// sectors) holding one stream under the root storage. Streams shorter than
// the 4096-byte small-stream limit are padded with zero bytes up to it, so
// every stream lives in ordinary sectors and no small-stream table is needed.
std::string compoundFile(std::u16string_view streamName, std::string_view stream);

}  // namespace util
