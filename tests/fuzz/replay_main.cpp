// SPDX-License-Identifier: GPL-3.0-or-later
// Replays every input of the fuzz corpus through the receive path, so the suite keeps
// covering what the fuzzer once found.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FuzzCorpus, EveryInputPassesTheReceivePath) {
    std::size_t replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HORALITH_FUZZ_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0U) << "the corpus is empty";
}
