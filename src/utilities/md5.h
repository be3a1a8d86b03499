#pragma once

#include <cstddef>
#include <cstdint>

// MD5 message digest (RFC 1321) with a streaming interface.

constexpr size_t MD5_SIZE = 16;

struct md5_context {
    uint32_t A, B, C, D;       // chaining values
    uint32_t total[2];         // bytes processed: low and high halves
    uint32_t buf_len;          // bytes waiting in buffer
    unsigned char buffer[128]; // input short of a whole 64-byte block, and room for the final padding
};

void md5_init(md5_context* context);
void md5_process(md5_context* context, const void* bytes, size_t length);
// Pads, transforms the last block or blocks and writes the 16-byte digest.
void md5_finish(md5_context* context, void* signature);
void md5_buffer(const void* bytes, size_t length, void* signature);

// Lower-case hexadecimal digits, two per digest byte, as many bytes as fit whole in the buffer, then a
// terminating zero when room remains: 33 bytes take the whole text.
void md5_sig_to_string(const void* signature, char* text, int text_length);
// Reads 32 hexadecimal digits, high digit first. False, with a zeroed digest, for text that is shorter or
// holds anything else.
bool md5_sig_from_string(void* signature, const char* text);
