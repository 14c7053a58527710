#pragma once
// Turns the chunks read from a service's output pipe into UTF-8 texts. A
// character split between two reads is kept for the next chunk; bytes that
// are not UTF-8 become U+FFFD, so nothing the service wrote is lost.

#include <string>
#include <string_view>

namespace zk {

class ServiceOutputDecoder {
public:
    // The text of the chunk, without a character still incomplete at its end.
    std::string decode(std::string_view chunk);
    // What is left at the end of the stream.
    std::string finish();

private:
    std::string pending_;
};

} // namespace zk
