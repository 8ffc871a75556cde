// Seeds for the WAVE target: 8- and 16-bit sounds, mono and stereo, with a chunk to skip and an odd size.
#include <cstdio>
#include <string>

#include "../wave_bytes.h"

using namespace wave_bytes;

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    Write(folder + "/mono16.wav", Wave16({0, 1000, -1000, 32767, -32768}));
    Write(folder + "/stereo16.wav", Wave16({1, 2, 3, 4, 5, 6}, 44100, 2));
    std::vector<uint8_t> chunks;
    Format f;
    f.bits = 8;
    f.rate = 11025;
    PutChunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});
    PutChunk(chunks, "fmt ", FormatBody(f));
    PutChunk(chunks, "data", {0, 128, 255});
    Write(folder + "/mono8-odd.wav", Riff(chunks));
    return 0;
}
