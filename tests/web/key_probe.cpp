// The key decoder on its own, for the browser ring's key table: each argument is the bytes one
// key press gave (in hex), read by a decoder of its own as the program reads a key, and each
// line printed is the argument and the key codes it made (in hex, none for a dropped key).
// The ring builds it with em++ too and runs it on Node: the decoder as the page runs it.
#include <cstdio>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

int main(int argc, char** argv)
{
    for (int a = 1; a < argc; ++a) {
        const std::string hex = argv[a];
        std::string bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        kestora::KeyDecoder decoder;
        std::vector<kestora::KeyCode> keys;
        decoder.feed(bytes, keys);
        decoder.expire(keys);
        std::printf("%s", hex.c_str());
        for (kestora::KeyCode key : keys) std::printf(" %x", static_cast<unsigned>(kestora::codeOf(key)));
        std::printf("\n");
    }
    return 0;
}
