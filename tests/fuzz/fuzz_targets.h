#pragma once

#include <string_view>

namespace plomvex::fuzz {

// Each target takes any bytes and must neither crash nor break its own promises; a
// broken promise aborts, so both the mutation loop and libFuzzer report it.

// The data-file decoder: a text it accepts encodes again, and that encoding decodes
// to the same record.
void dataFileDecoder(std::string_view bytes);

// The focus host's lease decoder: whatever it accepts gives a body the browser can read.
void leaseDecoder(std::string_view bytes);

// The phone link's message decoder: a message it accepts encodes again, and that encoding
// decodes to the same message.
void linkMessageDecoder(std::string_view bytes);

// The companion packet decoder (the phone's wellness log, the work summary): a packet it
// accepts encodes again, and that encoding decodes to the same packet.
void companionPacketDecoder(std::string_view bytes);

// The focus host's reading of the browser's input: it takes every byte and returns at
// the end of the input.
void nativeMessagingInput(std::string_view bytes);

// The picture reader's walk of a file's structure: it ends on any bytes, with one of its
// verdicts, having read no more than the file holds.
void pictureStructure(std::string_view bytes);

} // namespace plomvex::fuzz
