#include "utilities/md5.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t rotateLeft(uint32_t value, int count) {
    return (value << count) | (value >> (32 - count));
}

uint32_t readLE(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void writeLE(unsigned char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

void md5Transform(md5_context* context, const unsigned char* block) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = readLE(block + 4 * static_cast<size_t>(i));
    uint32_t a = context->A, b = context->B, c = context->C, d = context->D;
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int index;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            index = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            index = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            index = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            index = (7 * i) % 16;
            break;
        }
        uint32_t next = b + rotateLeft(a + f + kSines[i] + words[index], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    context->A += a;
    context->B += b;
    context->C += c;
    context->D += d;
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

} // namespace

void md5_init(md5_context* context) {
    context->A = 0x67452301;
    context->B = 0xefcdab89;
    context->C = 0x98badcfe;
    context->D = 0x10325476;
    context->total[0] = context->total[1] = 0;
    context->buf_len = 0;
}

void md5_process(md5_context* context, const void* bytes, size_t length) {
    auto input = static_cast<const unsigned char*>(bytes);
    uint64_t total = (static_cast<uint64_t>(context->total[1]) << 32 | context->total[0]) + length;
    context->total[0] = static_cast<uint32_t>(total);
    context->total[1] = static_cast<uint32_t>(total >> 32);

    if (context->buf_len > 0) {
        size_t take = std::min<size_t>(64 - context->buf_len, length);
        std::memcpy(context->buffer + context->buf_len, input, take);
        context->buf_len += static_cast<uint32_t>(take);
        input += take;
        length -= take;
        if (context->buf_len < 64)
            return;
        md5Transform(context, context->buffer);
        context->buf_len = 0;
    }
    for (; length >= 64; input += 64, length -= 64)
        md5Transform(context, input);
    if (length > 0) {
        std::memcpy(context->buffer, input, length);
        context->buf_len = static_cast<uint32_t>(length);
    }
}

void md5_finish(md5_context* context, void* signature) {
    uint64_t bits = ((static_cast<uint64_t>(context->total[1]) << 32) | context->total[0]) * 8;
    size_t length = context->buf_len;
    context->buffer[length++] = 0x80;
    size_t padded = length <= 56 ? 64 : 128;
    std::memset(context->buffer + length, 0, padded - 8 - length);
    writeLE(context->buffer + padded - 8, static_cast<uint32_t>(bits));
    writeLE(context->buffer + padded - 4, static_cast<uint32_t>(bits >> 32));
    md5Transform(context, context->buffer);
    if (padded == 128)
        md5Transform(context, context->buffer + 64);

    auto out = static_cast<unsigned char*>(signature);
    writeLE(out, context->A);
    writeLE(out + 4, context->B);
    writeLE(out + 8, context->C);
    writeLE(out + 12, context->D);
}

void md5_buffer(const void* bytes, size_t length, void* signature) {
    md5_context context;
    md5_init(&context);
    md5_process(&context, bytes, length);
    md5_finish(&context, signature);
}

void md5_sig_to_string(const void* signature, char* text, int text_length) {
    static const char digits[] = "0123456789abcdef";
    auto bytes = static_cast<const unsigned char*>(signature);
    int position = 0;
    for (size_t i = 0; i < MD5_SIZE && position + 2 <= text_length; ++i) {
        text[position++] = digits[bytes[i] >> 4];
        text[position++] = digits[bytes[i] & 0x0F];
    }
    if (position < text_length)
        text[position] = '\0';
}

bool md5_sig_from_string(void* signature, const char* text) {
    auto bytes = static_cast<unsigned char*>(signature);
    for (size_t i = 0; i < MD5_SIZE; ++i) {
        int high = hexValue(text[2 * i]);
        int low = high < 0 ? -1 : hexValue(text[2 * i + 1]);
        if (low < 0) {
            std::memset(signature, 0, MD5_SIZE);
            return false;
        }
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}
