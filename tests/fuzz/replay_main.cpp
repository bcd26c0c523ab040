// Runs a fuzz target over the files of its seed folders, for builds without
// libFuzzer: every seed goes through the same entry point the fuzzer uses.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path dir(argv[i]);
    // A seed folder that is not there would make the replay test nothing.
    if (!std::filesystem::is_directory(dir)) {
      std::fprintf(stderr, "%s: no seed folder '%s'\n", argv[0], argv[i]);
      return 1;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "%s: cannot read '%s'\n", argv[0], entry.path().c_str());
        return 1;
      }
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++inputs;
    }
  }
  // The empty input is always tried.
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("replayed %d inputs\n", inputs + 1);
  return 0;
}
